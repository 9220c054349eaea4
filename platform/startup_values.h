// The values a room's program-wide variables have when the program is loaded, kept so that one call puts
// them all back. A room defines one StartupValues at namespace scope in its own source, naming each of its
// variables once; the defaults themselves stay in the declarations. It is built during static
// initialisation, after the constant initialisers have run and before main() changes anything.
#pragma once

#include <atomic>
#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

namespace tolvak {

class StartupValues {
 public:
  template <class... T>
  explicit StartupValues(T&... variables) {
    (Keep(variables), ...);
  }
  void Restore() const {
    for (const auto& restore : restore_) restore();
  }

 private:
  template <class T>
  void Keep(T& variable) {
    if constexpr (requires { variable.load(); }) {
      const auto value = variable.load();
      restore_.push_back([&variable, value] { variable.store(value); });
    } else {
      static_assert(std::is_trivially_copyable_v<T>, "a start-up value is kept as its bytes");
      std::vector<unsigned char> bytes(sizeof(T));
      std::memcpy(bytes.data(), &variable, sizeof(T));
      restore_.push_back([&variable, bytes] { std::memcpy(&variable, bytes.data(), sizeof(T)); });
    }
  }
  std::vector<std::function<void()>> restore_;
};

}  // namespace tolvak
