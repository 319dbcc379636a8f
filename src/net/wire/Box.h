#pragma once

#include <memory>

namespace Net {

/// A heap cell with value semantics (deep copy), so a variant can hold a type that contains itself.
/// A moved-from box reads as an empty T.
template <class T>
class Box {
 public:
  Box() = default;
  Box(T value) : cell_(std::make_unique<T>(std::move(value))) {}
  Box(const Box& other) : cell_(other.cell_ ? std::make_unique<T>(*other.cell_) : nullptr) {}
  Box(Box&& other) noexcept = default;
  Box& operator=(const Box& other) {
    if (this != &other) cell_ = other.cell_ ? std::make_unique<T>(*other.cell_) : nullptr;
    return *this;
  }
  Box& operator=(Box&& other) noexcept = default;
  ~Box() = default;

  const T& Get() const { return cell_ ? *cell_ : Empty(); }
  T& Mutable() {
    if (!cell_) cell_ = std::make_unique<T>();
    return *cell_;
  }
  bool operator==(const Box& other) const { return Get() == other.Get(); }

 private:
  static const T& Empty() {
    static const T empty{};
    return empty;
  }
  std::unique_ptr<T> cell_;
};

}  // namespace Net
