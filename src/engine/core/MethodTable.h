#pragma once
// Methods of one component by name, with typed arguments. Delayed calls and remote calls share it.
#include <functional>
#include <span>
#include <string>
#include <tuple>
#include <unordered_map>

#include "engine/core/Value.h"

namespace Engine {

enum class CallStatus { Ok, NoSuchMethod, WrongArgumentCount, WrongArgumentType };
const char* CallStatusName(CallStatus status);

class MethodTable {
 public:
  using Method = std::function<CallStatus(std::span<const Value>)>;

  void Register(const std::string& name, Method method) { methods_[name] = std::move(method); }
  bool Has(const std::string& name) const { return methods_.count(name) != 0; }
  CallStatus Call(const std::string& name, std::span<const Value> args) const;

  /// Wraps a member function so that the call checks the count and types of its arguments.
  template <class C, class... A>
  static Method Bind(C* self, void (C::*fn)(A...)) {
    return [self, fn](std::span<const Value> args) -> CallStatus {
      if (args.size() != sizeof...(A)) return CallStatus::WrongArgumentCount;
      std::tuple<std::decay_t<A>...> unpacked;
      if (!Unpack(args, unpacked, std::index_sequence_for<A...>{})) return CallStatus::WrongArgumentType;
      std::apply([&](auto&... a) { (self->*fn)(a...); }, unpacked);
      return CallStatus::Ok;
    };
  }

 private:
  template <class Tuple, size_t... I>
  static bool Unpack([[maybe_unused]] std::span<const Value> args, [[maybe_unused]] Tuple& out,
                     std::index_sequence<I...>) {
    return (ValueAs(args[I], std::get<I>(out)) && ...);
  }

  std::unordered_map<std::string, Method> methods_;
};

}  // namespace Engine
