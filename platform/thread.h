// Helper threads of the parallel search: detached, with a stack of our own size (a waiting split owner
// searches other split points on top of its own search, so stacks nest), and processor binding.
#pragma once

#include <sched.h>

#include <cstddef>

namespace tolvak {

inline constexpr std::size_t kHelperStackBytes = 64u << 20;

// Starts body(argument) on a new detached thread; false when the system refuses a thread.
bool StartDetachedThread(void (*body)(int), int argument, std::size_t stack_bytes, const cpu_set_t* cpus);
// Tests replace it to make thread creation fail: returns false to refuse the thread of that number.
inline bool (*ThreadCreationAllowed)(int argument) = nullptr;

// The calling thread's processor set.
bool GetThreadCpus(cpu_set_t* cpus);
bool SetThreadCpus(const cpu_set_t& cpus);
// The processor the calling thread runs on now, -1 when unknown.
int CurrentCpu();

}  // namespace tolvak
