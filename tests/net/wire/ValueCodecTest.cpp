/*
 * Checks how single property values are written and read back, apart from any message. Golden rows
 * fix the bytes of each listed type and are decoded again to the same value and type; a nested
 * value makes the same trip without fixed bytes. Values just past a limit must be refused by the
 * writer, which keeps the error for the caller to query after the write. The last test covers
 * merging one property table into another.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "net/wire/Limits.h"
#include "net/wire/ValueCodec.h"

using namespace Net;

namespace {

std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string out;
  char buf[4];
  for (uint8_t b : bytes) {
    std::snprintf(buf, sizeof buf, "%02x", b);
    out += buf;
  }
  return out;
}

std::vector<uint8_t> Encode(const Value& v) {
  std::vector<uint8_t> out;
  Writer w(out);
  ValueCodec::Write(w, v);
  // Write's outcome is read from the writer, so a refused value is reported here and not by a
  // return value.
  EXPECT_TRUE(w.Ok());
  return out;
}

struct GoldenValue {
  const char* name;
  Value value;
  const char* hex;
};

// One line per wire type: tag byte, then the little-endian payload.
const GoldenValue kGolden[] = {
    {"null", Value(), "00"},
    {"bool", Value(true), "0101"},
    {"byte", Value(uint8_t{7}), "0207"},
    {"int", Value(int32_t{-2}), "03feffffff"},
    {"double", Value(1.0), "04000000000000f03f"},
    {"string", Value("ab"), "0502006162"},
    {"string[]", Value(std::vector<std::string>{"a", ""}), "060200010061 0000"},
    {"int[]", Value(std::vector<int32_t>{1, 256}), "0702000100000000010000"},
    {"vec2", Value(Base::Vec2{1, -2}), "080000803f000000c0"},
    {"vec3", Value(Base::Vec3{0, 1, 0}), "09000000000000803f00000000"},
    {"vec3[]", Value(std::vector<Base::Vec3>{{1, 0, 0}}), "0a01000000803f0000000000000000"},
    {"hashtable", Value(Hashtable{{"k", Value(int32_t{1})}}), "0b0100 01006b 0301000000"},
    {"array", Value(ValueArray{Value(), Value(true)}), "0c0200000101"},
};

// Drops the spaces that separate fields in the golden rows, since Hex produces none.
std::string Squeeze(const char* hex) {
  std::string s;
  for (const char* p = hex; *p; ++p) {
    if (*p != ' ') s += *p;
  }
  return s;
}

}  // namespace

TEST(ValueCodec, GoldenBytes) {
  for (const auto& c : kGolden) {
    SCOPED_TRACE(c.name);
    const auto bytes = Encode(c.value);
    EXPECT_EQ(Hex(bytes), Squeeze(c.hex));
    Reader r(bytes);
    const Value back = ValueCodec::Read(r);
    ASSERT_TRUE(r.Ok()) << r.Error()->ToString();
    // Nothing may be left over: a read that stopped early could still return a plausible value.
    EXPECT_EQ(r.Remaining(), 0u);
    EXPECT_EQ(back, c.value) << back.ToString();
    // Checked separately so that a byte 7 coming back as an int 7 fails here, however equality
    // treats the two.
    EXPECT_EQ(back.Type(), c.value.Type());
  }
}

TEST(ValueCodec, NestedValuesRoundTripWithTheirTypes) {
  const Value nested(Hashtable{
      {"botNames", Value(std::vector<std::string>{"Bot 1", "Bot 2"})},
      {"botScores", Value(std::vector<Base::Vec3>{{1, 0, 2}, {0, 3, 0}})},
      {"inner", Value(ValueArray{Value(uint8_t{1}), Value(Hashtable{{"x", Value(2.5)}}), Value(Base::Vec2{3, 4})})},
  });
  const auto bytes = Encode(nested);
  Reader r(bytes);
  EXPECT_EQ(ValueCodec::Read(r), nested);
  EXPECT_TRUE(r.Ok());
}

TEST(ValueCodec, EncoderRefusesWhatTheDecoderWouldRefuse) {
  Value deep(int32_t{0});
  // The inclusive bound wraps the int in kMaxDepth + 1 arrays, one more than allowed.
  for (size_t i = 0; i <= Limits::kMaxDepth; ++i) deep = Value(ValueArray{deep});
  Hashtable tooMany;
  // Numbered keys keep the entries distinct, so the table really holds kMaxProperties + 1 of them.
  for (size_t i = 0; i <= Limits::kMaxProperties; ++i) tooMany.emplace("k" + std::to_string(i), Value(true));

  struct Case {
    const char* name;
    Value value;
    WireFailure reason;
  } cases[] = {
      {"long string", Value(std::string(Limits::kMaxStringBytes + 1, 'x')), WireFailure::StringTooLong},
      {"long array", Value(std::vector<int32_t>(Limits::kMaxArrayLength + 1)), WireFailure::ArrayTooLong},
      {"deep nesting", deep, WireFailure::TooDeep},
      {"many properties", Value(tooMany), WireFailure::TooManyProperties},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> out;
    Writer w(out);
    ValueCodec::Write(w, c.value);
    ASSERT_FALSE(w.Ok());
    EXPECT_EQ(w.Error()->reason, c.reason);
  }
}

TEST(ValueCodec, MergeIsPerKeyAndNullRemoves) {
  Hashtable target{{"a", Value(int32_t{1})}, {"b", Value(int32_t{2})}};
  // Key b changes from int 2 to the string "two", a is removed by its null value, and c is new,
  // which leaves b and c.
  MergeProperties(target, Hashtable{{"b", Value("two")}, {"a", Value()}, {"c", Value(true)}});
  EXPECT_EQ(target, (Hashtable{{"b", Value("two")}, {"c", Value(true)}}));
  // Tests the pointer before following it, so a missing key fails the comparison instead of
  // crashing the test.
  EXPECT_EQ(FindAs<std::string>(target, "b") ? *FindAs<std::string>(target, "b") : "", "two");
  EXPECT_EQ(FindAs<int32_t>(target, "b"), nullptr);  // present with another type
}
