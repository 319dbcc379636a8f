#pragma once
// The values that cross the wire in properties, remote-call arguments, instantiation data and state streams.

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "base/math/Vectors.h"
#include "net/wire/Box.h"

namespace Net {

/// The wire type of a value; the number is also its tag byte in the encoding.
enum class ValueType : uint8_t {
  Null = 0,
  Bool = 1,
  Byte = 2,
  Int = 3,
  Double = 4,
  String = 5,
  StringArray = 6,
  IntArray = 7,
  Vec2 = 8,
  Vec3 = 9,
  Vec3Array = 10,
  Hashtable = 11,
  Array = 12,
};
inline constexpr uint8_t kValueTypeCount = 13;
const char* ValueTypeName(ValueType type);

class Value;
/// String-keyed table (properties). Keys are case-sensitive; iteration is in key order.
using Hashtable = std::map<std::string, Value, std::less<>>;
/// An ordered list of values of any types (remote-call arguments, instantiation data, state packets).
using ValueArray = std::vector<Value>;

/// One wire value: null, or one of the types of ValueType.
class Value {
 public:
  Value();
  Value(bool v);
  Value(uint8_t v);
  Value(int32_t v);
  Value(double v);
  Value(const char* v);
  Value(std::string v);
  Value(std::vector<std::string> v);
  Value(std::vector<int32_t> v);
  Value(Base::Vec2 v);
  Value(Base::Vec3 v);
  Value(std::vector<Base::Vec3> v);
  Value(Hashtable v);
  Value(ValueArray v);
  Value(const Value&);
  Value(Value&&) noexcept;
  Value& operator=(const Value&);
  Value& operator=(Value&&) noexcept;
  ~Value();

  ValueType Type() const { return static_cast<ValueType>(storage_.index()); }
  bool IsNull() const { return Type() == ValueType::Null; }

  /// The held value if it has type T (bool, uint8_t, int32_t, double, std::string, std::vector<std::string>,
  /// std::vector<int32_t>, Vec2, Vec3, std::vector<Vec3>, Hashtable, ValueArray), else nullptr.
  /// The pointer lives as long as this value is neither changed nor destroyed.
  template <class T>
  const T* Get() const {
    if constexpr (std::is_same_v<T, Hashtable>) {
      const auto* box = std::get_if<Box<Hashtable>>(&storage_);
      return box ? &box->Get() : nullptr;
    } else {
      return std::get_if<T>(&storage_);
    }
  }

  bool operator==(const Value& other) const;

  /// A short human-readable form for logs and test messages, e.g. `int(3)` or `{map: int(1)}`.
  std::string ToString() const;

 private:
  using Storage = std::variant<std::monostate, bool, uint8_t, int32_t, double, std::string, std::vector<std::string>,
                               std::vector<int32_t>, Base::Vec2, Base::Vec3, std::vector<Base::Vec3>, Box<Hashtable>,
                               ValueArray>;
  Storage storage_;
};

/// Merges `changes` into `target` key by key (last writer wins). A null value removes the key.
void MergeProperties(Hashtable& target, const Hashtable& changes);

/// The value under `key` if it is present with type T, else nullptr.
template <class T>
const T* FindAs(const Hashtable& table, std::string_view key) {
  auto it = table.find(key);
  return it == table.end() ? nullptr : it->second.Get<T>();
}

}  // namespace Net
