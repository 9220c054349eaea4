// Spin locks: an atomic exchange loop until the old value was 0, released by storing 0. Nobody sleeps;
// the pause only tells the processor that this is a wait loop (kinder to a sibling hyper-thread).
#pragma once

#include <atomic>

namespace tolvak {

inline void CpuPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

struct SpinLock {
  std::atomic<int> word{0};

  void Acquire() {
    while (word.exchange(1, std::memory_order_acquire) != 0) CpuPause();
  }
  // 1 when the lock was free and is now held.
  bool TryAcquire() { return word.exchange(1, std::memory_order_acquire) == 0; }
  void Release() { word.store(0, std::memory_order_release); }
  // Set-up only, while no thread can hold it.
  void Reset() { word.store(0, std::memory_order_relaxed); }
  bool Held() const { return word.load(std::memory_order_relaxed) != 0; }
};

// Holds a lock for a scope.
class SpinLockGuard {
 public:
  explicit SpinLockGuard(SpinLock& lock) : lock_(lock) { lock_.Acquire(); }
  ~SpinLockGuard() { lock_.Release(); }
  SpinLockGuard(const SpinLockGuard&) = delete;
  SpinLockGuard& operator=(const SpinLockGuard&) = delete;

 private:
  SpinLock& lock_;
};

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
