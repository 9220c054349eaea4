// Spin locks: an atomic exchange loop until the old value is 0, released by storing 0. No thread sleeps.
#pragma once

#include <atomic>

namespace tolvak {

inline void AcquireSpinLock(std::atomic<int>& lock) {
  while (lock.exchange(1, std::memory_order_acquire)) {
    while (lock.load(std::memory_order_relaxed)) {
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
  }
}

inline void ReleaseSpinLock(std::atomic<int>& lock) { lock.store(0, std::memory_order_release); }

}  // namespace tolvak
