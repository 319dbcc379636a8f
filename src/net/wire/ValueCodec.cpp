/*
 * Converts values to tagged bytes and back by mutual recursion. WriteValue and ReadValue deal with
 * one value and pass tables and lists to helpers, which call back for their elements with the
 * depth raised by one. Neither direction returns a status: a failure is recorded in the Writer or
 * Reader, so a caller checks Ok() there before it uses the bytes or the value. The public
 * functions at the end start the recursion at depth 0.
 */
#include "net/wire/ValueCodec.h"

#include "net/wire/Limits.h"
#include "net/wire/Text.h"

namespace Net::ValueCodec {

namespace {

void WriteValue(Writer& w, const Value& v, size_t depth);

void WriteTable(Writer& w, const Hashtable& table, size_t depth) {
  // Checked ahead of Count, which would report the same excess as ArrayTooLong instead of
  // TooManyProperties.
  if (table.size() > Limits::kMaxProperties) {
    w.Fail(WireFailure::TooManyProperties, std::to_string(table.size()) + " entries");
    return;
  }
  w.Count(table.size(), Limits::kMaxProperties, "hashtable");
  // The map iterates in ascending key order, which is the order ReadTable insists on.
  for (const auto& [key, value] : table) {
    w.Str(key, Limits::kMaxNameBytes, "key");
    WriteValue(w, value, depth + 1);
  }
}

void WriteList(Writer& w, const ValueArray& array, size_t depth) {
  w.Count(array.size(), Limits::kMaxArrayLength, "array");
  for (const Value& v : array) WriteValue(w, v, depth + 1);
}

void WriteValue(Writer& w, const Value& v, size_t depth) {
  // The outermost value has depth 0, so a value at exactly kMaxDepth is still written and the next
  // level is refused before its tag. This also bounds the recursion.
  if (depth > Limits::kMaxDepth) {
    w.Fail(WireFailure::TooDeep, "value nested " + std::to_string(depth) + " deep");
    return;
  }
  // The tag is the index of the variant alternative, so ValueType and Value::Storage must list
  // their types in the same order. The unchecked dereferences of Get below rely on that match.
  w.U8(static_cast<uint8_t>(v.Type()));
  switch (v.Type()) {
    case ValueType::Null: return;
    case ValueType::Bool: w.Bool(*v.Get<bool>()); return;
    case ValueType::Byte: w.U8(*v.Get<uint8_t>()); return;
    case ValueType::Int: w.I32(*v.Get<int32_t>()); return;
    case ValueType::Double: w.F64(*v.Get<double>()); return;
    case ValueType::String: w.Str(*v.Get<std::string>(), Limits::kMaxStringBytes, "string"); return;
    case ValueType::StringArray: {
      const auto& list = *v.Get<std::vector<std::string>>();
      w.Count(list.size(), Limits::kMaxArrayLength, "string[]");
      for (const auto& s : list) w.Str(s, Limits::kMaxStringBytes, "string[] element");
      return;
    }
    case ValueType::IntArray: {
      const auto& list = *v.Get<std::vector<int32_t>>();
      w.Count(list.size(), Limits::kMaxArrayLength, "int[]");
      for (int32_t i : list) w.I32(i);
      return;
    }
    case ValueType::Vec2: w.F32(v.Get<Base::Vec2>()->x); w.F32(v.Get<Base::Vec2>()->y); return;
    case ValueType::Vec3: {
      const Base::Vec3& p = *v.Get<Base::Vec3>();
      w.F32(p.x); w.F32(p.y); w.F32(p.z);
      return;
    }
    case ValueType::Vec3Array: {
      const auto& list = *v.Get<std::vector<Base::Vec3>>();
      w.Count(list.size(), Limits::kMaxArrayLength, "vec3[]");
      for (const Base::Vec3& p : list) { w.F32(p.x); w.F32(p.y); w.F32(p.z); }
      return;
    }
    // The depth goes on unchanged, because the helper adds the one level for its elements.
    case ValueType::Hashtable: WriteTable(w, *v.Get<Hashtable>(), depth); return;
    case ValueType::Array: WriteList(w, *v.Get<ValueArray>(), depth); return;
  }
}

Value ReadValue(Reader& r, size_t depth);

// On failure the entries decoded so far are returned, so the result means something only while
// r.Ok() holds.
Hashtable ReadTable(Reader& r, size_t depth) {
  Hashtable table;
  size_t n = r.U16();
  if (!r.Ok()) return table;
  if (n > Limits::kMaxProperties) {
    r.Fail(WireFailure::TooManyProperties, std::to_string(n) + " entries, limit " +
                                               std::to_string(Limits::kMaxProperties));
    return table;
  }
  for (size_t i = 0; i < n && r.Ok(); ++i) {
    std::string key = r.Str(Limits::kMaxNameBytes, "key");
    Value value = ReadValue(r, depth + 1);
    // Leaves before the order check, so a half-read entry is neither compared nor stored.
    if (!r.Ok()) break;
    // Keys come in the table's own (ascending) order, so every table has exactly one encoding.
    if (!table.empty() && !(table.rbegin()->first < key)) {
      r.Fail(WireFailure::KeyOrder, "key " + Text::Quoted(key) + " after " + Text::Quoted(table.rbegin()->first));
      break;
    }
    // The key is now known to be greater than the stored ones, so end() is the exact position and
    // the insertion needs no search.
    table.emplace_hint(table.end(), std::move(key), std::move(value));
  }
  return table;
}

ValueArray ReadList(Reader& r, size_t depth) {
  ValueArray list;
  // The 1 is the fewest bytes an element can take: a null is its tag alone. The other counts below
  // pass their own minimum.
  size_t n = r.Count(Limits::kMaxArrayLength, 1, "array");
  list.reserve(n);
  for (size_t i = 0; i < n && r.Ok(); ++i) list.push_back(ReadValue(r, depth + 1));
  return list;
}

// Separate statements fix the order in which the three floats leave the stream.
Base::Vec3 ReadVec3(Reader& r) {
  Base::Vec3 p;
  p.x = r.F32();
  p.y = r.F32();
  p.z = r.F32();
  return p;
}

Value ReadValue(Reader& r, size_t depth) {
  if (depth > Limits::kMaxDepth) {
    r.Fail(WireFailure::TooDeep, "value nested " + std::to_string(depth) + " deep");
    return {};
  }
  uint8_t tag = r.U8();
  if (!r.Ok()) return {};
  switch (static_cast<ValueType>(tag)) {
    case ValueType::Null: return {};
    case ValueType::Bool: return r.Bool();
    case ValueType::Byte: return r.U8();
    case ValueType::Int: return r.I32();
    case ValueType::Double: return r.F64();
    case ValueType::String: return r.Str(Limits::kMaxStringBytes, "string");
    case ValueType::StringArray: {
      // An element takes at least 2 bytes, the length of an empty string.
      std::vector<std::string> list(r.Count(Limits::kMaxArrayLength, 2, "string[]"));
      for (auto& s : list) s = r.Str(Limits::kMaxStringBytes, "string[] element");
      return list;
    }
    case ValueType::IntArray: {
      std::vector<int32_t> list(r.Count(Limits::kMaxArrayLength, 4, "int[]"));
      for (auto& i : list) i = r.I32();
      return list;
    }
    case ValueType::Vec2: {
      Base::Vec2 p;
      p.x = r.F32();
      p.y = r.F32();
      return p;
    }
    case ValueType::Vec3: return ReadVec3(r);
    case ValueType::Vec3Array: {
      // Three floats of 4 bytes make the 12.
      std::vector<Base::Vec3> list(r.Count(Limits::kMaxArrayLength, 12, "vec3[]"));
      for (auto& p : list) p = ReadVec3(r);
      return list;
    }
    case ValueType::Hashtable: return ReadTable(r, depth);
    case ValueType::Array: return ReadList(r, depth);
  }
  // Reached by tags 13 to 255. The enum has a fixed underlying type, so casting such a byte is
  // well defined and simply matches no case.
  r.Fail(WireFailure::UnknownType, "value tag " + std::to_string(tag));
  return {};
}

}  // namespace

// Example: the table {a: int(1)} becomes 0B, 01 00, 01 00 61, 03, 01 00 00 00: tag, entry count,
// key, value tag, value.
void Write(Writer& w, const Value& value) { WriteValue(w, value, 0); }
// Writes no leading tag, so the bytes must be read with ReadHashtable, not Read. The same holds
// for WriteArray and ReadArray.
void WriteHashtable(Writer& w, const Hashtable& table) { WriteTable(w, table, 0); }
void WriteArray(Writer& w, const ValueArray& array) { WriteList(w, array, 0); }

Value Read(Reader& r) { return ReadValue(r, 0); }
Hashtable ReadHashtable(Reader& r) { return ReadTable(r, 0); }
ValueArray ReadArray(Reader& r) { return ReadList(r, 0); }

}  // namespace Net::ValueCodec
