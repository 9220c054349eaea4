// Values that threads write while others read nearby data get a cache line of their own: a counter the
// main thread bumps at every node, or a lock word, must not share a line with the evaluation's weights or
// the table masks that every thread reads at every node.
#pragma once

#include <cstddef>

namespace tolvak {

inline constexpr std::size_t kCacheLineBytes = 64;

// An object of T alone on its line. T is a class (a std::atomic, say) whose operations stay as they are.
template <class T>
struct alignas(kCacheLineBytes) OwnCacheLine : T {
  using T::T;
  using T::operator=;
};

// A plain value alone on its line; reached through a reference bound to `value`.
template <class T>
struct alignas(kCacheLineBytes) OwnCacheLineOf {
  T value;
};

}  // namespace tolvak
