/*
 * Implements the dynamically typed value that messages carry: construction from each supported
 * type, a readable rendering, and the merge rule for property tables. ToString hands over to
 * Print, which recurses through PrintList for arrays and calls itself for hashtable entries, so
 * nested values come out in one string.
 */
#include "net/wire/Value.h"

#include <sstream>

namespace Net {

const char* ValueTypeName(ValueType type) {
  switch (type) {
    case ValueType::Null: return "null";
    case ValueType::Bool: return "bool";
    case ValueType::Byte: return "byte";
    case ValueType::Int: return "int";
    case ValueType::Double: return "double";
    case ValueType::String: return "string";
    case ValueType::StringArray: return "string[]";
    case ValueType::IntArray: return "int[]";
    case ValueType::Vec2: return "vec2";
    case ValueType::Vec3: return "vec3";
    case ValueType::Vec3Array: return "vec3[]";
    case ValueType::Hashtable: return "hashtable";
    case ValueType::Array: return "array";
  }
  return "?";
}

Value::Value() = default;
Value::Value(bool v) : storage_(v) {}
Value::Value(uint8_t v) : storage_(v) {}
Value::Value(int32_t v) : storage_(v) {}
Value::Value(double v) : storage_(v) {}
// Without this overload a string literal would pick the bool constructor, because pointer to bool
// is a built-in conversion and beats one to std::string. The pointer must not be null.
Value::Value(const char* v) : storage_(std::string(v)) {}
Value::Value(std::string v) : storage_(std::move(v)) {}
Value::Value(std::vector<std::string> v) : storage_(std::move(v)) {}
Value::Value(std::vector<int32_t> v) : storage_(std::move(v)) {}
Value::Value(Base::Vec2 v) : storage_(v) {}
Value::Value(Base::Vec3 v) : storage_(v) {}
Value::Value(std::vector<Base::Vec3> v) : storage_(std::move(v)) {}
Value::Value(Hashtable v) : storage_(Box<Hashtable>(std::move(v))) {}
Value::Value(ValueArray v) : storage_(std::move(v)) {}
Value::Value(const Value&) = default;
Value::Value(Value&&) noexcept = default;
Value& Value::operator=(const Value&) = default;
Value& Value::operator=(Value&&) noexcept = default;
Value::~Value() = default;

bool Value::operator==(const Value& other) const { return storage_ == other.storage_; }

namespace {

// Declared ahead because PrintList and Print call each other.
void Print(std::ostringstream& out, const Value& v);

// The element type selects the branch at compile time, and the discarded branches are not
// instantiated; list[i].x would not compile for an int. An empty list prints as [].
template <class T>
void PrintList(std::ostringstream& out, const std::vector<T>& list) {
  out << '[';
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) out << ", ";
    if constexpr (std::is_same_v<T, std::string>) {
      out << '"' << list[i] << '"';
    } else if constexpr (std::is_same_v<T, Base::Vec3>) {
      out << '(' << list[i].x << ' ' << list[i].y << ' ' << list[i].z << ')';
    } else if constexpr (std::is_same_v<T, Value>) {
      Print(out, list[i]);
    } else {
      out << list[i];
    }
  }
  out << ']';
}

// Writes the type name first, so values that look alike stay apart: a Byte 5 gives byte(5) and an
// Int 5 gives int(5). An array of Int 1 and Null gives array[int(1), null].
void Print(std::ostringstream& out, const Value& v) {
  out << ValueTypeName(v.Type());
  switch (v.Type()) {
    case ValueType::Null: return;
    case ValueType::Bool: out << '(' << (*v.Get<bool>() ? "true" : "false") << ')'; return;
    // Without the cast the stream would treat the uint8_t as a character and print 65 as A.
    case ValueType::Byte: out << '(' << int(*v.Get<uint8_t>()) << ')'; return;
    case ValueType::Int: out << '(' << *v.Get<int32_t>() << ')'; return;
    // Uses the stream's default of six significant digits, so 1234567.0 shows as 1.23457e+06; the
    // text is not an exact copy.
    case ValueType::Double: out << '(' << *v.Get<double>() << ')'; return;
    case ValueType::String: out << "(\"" << *v.Get<std::string>() << "\")"; return;
    case ValueType::StringArray: PrintList(out, *v.Get<std::vector<std::string>>()); return;
    case ValueType::IntArray: PrintList(out, *v.Get<std::vector<int32_t>>()); return;
    case ValueType::Vec2: out << '(' << v.Get<Base::Vec2>()->x << ' ' << v.Get<Base::Vec2>()->y << ')'; return;
    case ValueType::Vec3: {
      const Base::Vec3& p = *v.Get<Base::Vec3>();
      out << '(' << p.x << ' ' << p.y << ' ' << p.z << ')';
      return;
    }
    case ValueType::Vec3Array: PrintList(out, *v.Get<std::vector<Base::Vec3>>()); return;
    case ValueType::Hashtable: {
      out << '{';
      bool first = true;
      for (const auto& [key, value] : *v.Get<Hashtable>()) {
        if (!first) out << ", ";
        first = false;
        out << key << ": ";
        Print(out, value);
      }
      out << '}';
      return;
    }
    case ValueType::Array: PrintList(out, *v.Get<ValueArray>()); return;
  }
}

}  // namespace

std::string Value::ToString() const {
  std::ostringstream out;
  Print(out, *this);
  return out.str();
}

// Applies changes key by key. Merging {a: null, c: 3} into {a: 1, b: 2} leaves {b: 2, c: 3}.
// Nested hashtables are replaced whole, not merged. The two arguments must be different tables, as
// target is modified while changes is being iterated.
void MergeProperties(Hashtable& target, const Hashtable& changes) {
  for (const auto& [key, value] : changes) {
    // Null means removal, so a merge never stores a null at the top level; erasing an absent key
    // does nothing.
    if (value.IsNull()) {
      target.erase(key);
    } else {
      target.insert_or_assign(key, value);
    }
  }
}

}  // namespace Net
