#pragma once
// What reading one shared value (a room or participant property) found: nothing, something this peer refuses
// (another type, not finite, out of range; with the reason), or a checked value. A handler that meets a refused
// value abandons the current handling; the next change or frame handles it afresh.
#include <string>
#include <utility>

namespace Orvane {

template <class T>
class SharedValue {
 public:
  static SharedValue Missing() { return SharedValue(State::Missing, {}); }
  static SharedValue Refused(std::string reason) { return SharedValue(State::Refused, std::move(reason)); }
  static SharedValue Of(T value) { return SharedValue(std::move(value)); }

  bool missing() const { return state_ == State::Missing; }
  bool refused() const { return state_ == State::Refused; }
  /// Present and passed every check.
  bool ok() const { return state_ == State::Ok; }
  explicit operator bool() const { return ok(); }

  /// The checked value; only when ok().
  const T& operator*() const { return value_; }
  const T* operator->() const { return &value_; }
  /// The checked value, or `fallback` when missing or refused.
  T value_or(T fallback) const { return ok() ? value_ : std::move(fallback); }
  /// Why a refused value was refused (key, what it held, which check failed); empty otherwise.
  const std::string& reason() const { return reason_; }

 private:
  enum class State { Missing, Refused, Ok };
  SharedValue(State state, std::string reason) : state_(state), reason_(std::move(reason)) {}
  explicit SharedValue(T value) : state_(State::Ok), value_(std::move(value)) {}

  State state_;
  T value_{};
  std::string reason_;
};

}  // namespace Orvane
