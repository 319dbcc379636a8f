// Names from peers and text in log lines.

#include <gtest/gtest.h>

#include "net/wire/Text.h"

using namespace Net;

TEST(Text, ANameIsUtf8WithoutControlCharacters) {
  // Well-formed UTF-8 is not enough: newline, 7f and c2 85 (U+0085) are valid encodings but
  // control characters. The last rows are malformed, such as f4 90 80 80, which would decode to
  // U+110000. The "nul" text passes its length, since a plain literal would end at the zero byte.
  struct Case {
    const char* name;
    std::string text;
    bool clean;
  } cases[] = {
      {"ascii", "Ann", true},
      {"empty", "", true},
      {"two-byte letter", "Zo\xc3\xab", true},
      {"three-byte letters", "\xe6\x97\xa5\xe6\x9c\xac", true},
      {"four-byte emoji", "\xf0\x9f\x98\x80", true},
      {"newline", "Eve\n[info] room 'x' closed", false},
      {"terminal escape", "\x1b[31mEve", false},
      {"nul", std::string("E\0e", 3), false},
      {"delete", "Eve\x7f", false},
      {"C1 next line", "Eve\xc2\x85", false},
      {"C1 control sequence introducer", "\xc2\x9b" "31m", false},
      {"stray continuation byte", "\x80", false},
      {"not UTF-8 at all", "\xff\xfe", false},
      {"overlong slash", "\xc0\xaf", false},
      {"surrogate", "\xed\xa0\x80", false},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", false},
      {"truncated sequence", "\xe6\x97", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Text::IsCleanName(c.text), c.clean);
  }
}

TEST(Text, EscapedTextKeepsALogLineOneLine) {
  // A backslash is itself doubled, so a typed backslash and n cannot be confused with an escaped
  // newline. Literals such as "\xa8" "b" are split because a hex escape would otherwise take the b
  // as another digit.
  struct Case {
    const char* name;
    std::string text;
    const char* escaped;
  } cases[] = {
      {"plain", "Ann", "Ann"},
      {"letters beyond ascii", "Zo\xc3\xab", "Zo\xc3\xab"},
      {"newline and a forged line", "Eve\n[info] room 'x' closed", "Eve\\n[info] room \\'x\\' closed"},
      {"carriage return and tab", "a\rb\tc", "a\\rb\\tc"},
      {"terminal escape", "\x1b[2J", "\\x1b[2J"},
      {"backslash", "a\\n", "a\\\\n"},
      {"C1 control", "\xc2\x85", "\\u0085"},
      {"line separator", "a\xe2\x80\xa8" "b", "a\\u2028b"},
      {"bytes that are not UTF-8", "\xff" "a\xc3", "\\xffa\\xc3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Text::Escaped(c.text), c.escaped);
  }
  // The inner quote is escaped, so quoted text cannot end its own quotes early.
  EXPECT_EQ(Text::Quoted("it's"), "'it\\'s'");
}
