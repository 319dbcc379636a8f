#pragma once
// A value or an error (an error code, or a message), for the seams where no exception may cross.

#include <utility>
#include <variant>

namespace Base {

template <class T, class E>
class Result {
 public:
  Result(T value) : storage_(std::in_place_index<0>, std::move(value)) {}
  Result(E error) : storage_(std::in_place_index<1>, std::move(error)) {}

  /// True when the result holds a value.
  bool Ok() const { return storage_.index() == 0; }
  explicit operator bool() const { return Ok(); }

  /// The value; only valid when Ok().
  T& Value() { return std::get<0>(storage_); }
  const T& Value() const { return std::get<0>(storage_); }
  /// The error; only valid when !Ok().
  const E& Error() const { return std::get<1>(storage_); }

 private:
  std::variant<T, E> storage_;
};

}  // namespace Base
