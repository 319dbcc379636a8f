/*
 * Finds a method by name and runs its stored wrapper, whose own status is passed through; an
 * unknown name yields NoSuchMethod and runs nothing.
 */
#include "engine/core/MethodTable.h"

namespace Engine {

const char* CallStatusName(CallStatus status) {
  switch (status) {
    case CallStatus::Ok: return "ok";
    case CallStatus::NoSuchMethod: return "no such method";
    case CallStatus::WrongArgumentCount: return "wrong argument count";
    case CallStatus::WrongArgumentType: return "wrong argument type";
  }
  return "?";
}

CallStatus MethodTable::Call(const std::string& name, std::span<const Value> args) const {
  auto it = methods_.find(name);
  if (it == methods_.end()) return CallStatus::NoSuchMethod;
  return it->second(args);
}

}  // namespace Engine
