/*
 * Compares Values recursively: the Value overload switches on the type and hands nested tables and
 * arrays to the container overloads, which call it back per element. Floating-point payloads go
 * through SameBits, the others through operator==.
 */
#pragma once
// Values compared bit for bit, so a NaN equals itself and -0 differs from 0: what the encoding would tell,
// without encoding.

#include <cstring>

#include "net/wire/Value.h"

namespace ServerFuzz {

// Declared ahead because the container overloads call it and it calls them.
bool Same(const Net::Value& a, const Net::Value& b);

inline bool Same(const Net::Hashtable& a, const Net::Hashtable& b) {
  if (a.size() != b.size()) return false;
  // Equal sizes keep j in range. Equal tables must iterate in the same order to match.
  for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
    if (i->first != j->first || !Same(i->second, j->second)) return false;
  }
  return true;
}

inline bool Same(const Net::ValueArray& a, const Net::ValueArray& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!Same(a[i], b[i])) return false;
  }
  return true;
}

template <class T>
bool SameBits(const T* a, const T* b, size_t count = 1) {
  // memcmp reads raw bytes, so T must be trivially copyable, and any padding would count.
  static_assert(std::is_trivially_copyable_v<T>);
  return std::memcmp(a, b, sizeof(T) * count) == 0;
}

inline bool Same(const Net::Value& a, const Net::Value& b) {
  using Net::ValueType;
  // Int 1 and Double 1.0 differ here, and past this line both Get calls ask for the type held.
  if (a.Type() != b.Type()) return false;
  switch (a.Type()) {
    case ValueType::Null: return true;
    case ValueType::Bool: return *a.Get<bool>() == *b.Get<bool>();
    case ValueType::Byte: return *a.Get<uint8_t>() == *b.Get<uint8_t>();
    case ValueType::Int: return *a.Get<int32_t>() == *b.Get<int32_t>();
    case ValueType::Double: return SameBits(a.Get<double>(), b.Get<double>());
    case ValueType::String: return *a.Get<std::string>() == *b.Get<std::string>();
    case ValueType::StringArray: return *a.Get<std::vector<std::string>>() == *b.Get<std::vector<std::string>>();
    case ValueType::IntArray: return *a.Get<std::vector<int32_t>>() == *b.Get<std::vector<int32_t>>();
    case ValueType::Vec2: return SameBits(a.Get<Base::Vec2>(), b.Get<Base::Vec2>());
    case ValueType::Vec3: return SameBits(a.Get<Base::Vec3>(), b.Get<Base::Vec3>());
    case ValueType::Vec3Array: {
      const auto& x = *a.Get<std::vector<Base::Vec3>>();
      const auto& y = *b.Get<std::vector<Base::Vec3>>();
      // An empty vector's data() may be null, which memcmp must not receive even for zero bytes.
      return x.size() == y.size() && (x.empty() || SameBits(x.data(), y.data(), x.size()));
    }
    case ValueType::Hashtable: return Same(*a.Get<Net::Hashtable>(), *b.Get<Net::Hashtable>());
    case ValueType::Array: return Same(*a.Get<Net::ValueArray>(), *b.Get<Net::ValueArray>());
  }
  return false;
}

}  // namespace ServerFuzz
