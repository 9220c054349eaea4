/*
 * Starts detached threads and handles the calling thread's processor binding. The new thread gets
 * its function and number through a heap StartRecord, which ThreadEntry copies and frees before it
 * runs the body.
 */
#include "platform/thread.h"

#include <pthread.h>

namespace tolvak {

namespace {

struct StartRecord {
  void (*body)(int);
  int argument;
};

void* ThreadEntry(void* data) {
  StartRecord record = *static_cast<StartRecord*>(data);
  delete static_cast<StartRecord*>(data);
  record.body(record.argument);
  return nullptr;
}

}  // namespace

bool StartDetachedThread(void (*body)(int), int argument, std::size_t stack_bytes, const cpu_set_t* cpus) {
  if (ThreadCreationAllowed && !ThreadCreationAllowed(argument)) return false;
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_attr_setstacksize(&attr, stack_bytes);
  // Set in the attributes, so the thread is bound from its first instruction; with null it
  // inherits the creator's set.
  if (cpus) pthread_attr_setaffinity_np(&attr, sizeof(cpu_set_t), cpus);
  auto* record = new StartRecord{body, argument};
  pthread_t thread;
  const int rc = pthread_create(&thread, &attr, ThreadEntry, record);
  pthread_attr_destroy(&attr);
  // No thread exists to free the record, so it is still ours.
  if (rc != 0) {
    delete record;
    return false;
  }
  return true;
}

bool GetThreadCpus(cpu_set_t* cpus) {
  CPU_ZERO(cpus);
  return pthread_getaffinity_np(pthread_self(), sizeof(cpu_set_t), cpus) == 0;
}

bool SetThreadCpus(const cpu_set_t& cpus) {
  return pthread_setaffinity_np(pthread_self(), sizeof(cpu_set_t), &cpus) == 0;
}

int CurrentCpu() { return sched_getcpu(); }

}  // namespace tolvak
