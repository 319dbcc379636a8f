/*
 * Exercises Result in both states, with an enum and a string as the error type and with a value
 * that can only be moved.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/Result.h"

namespace Base {
namespace {

enum class ParseError { Empty, TooLong };

Result<int, ParseError> Digits(const std::string& text) {
  if (text.empty()) return ParseError::Empty;
  // Three characters at most also keep std::stoi within the range of int.
  if (text.size() > 3) return ParseError::TooLong;
  return std::stoi(text);
}

TEST(ResultTest, HoldsAValueOrAnErrorCode) {
  const auto ok = Digits("42");
  ASSERT_TRUE(ok.Ok());
  EXPECT_TRUE(static_cast<bool>(ok));
  EXPECT_EQ(ok.Value(), 42);

  const auto empty = Digits("");
  ASSERT_FALSE(empty.Ok());
  EXPECT_FALSE(static_cast<bool>(empty));
  EXPECT_EQ(empty.Error(), ParseError::Empty);
  EXPECT_EQ(Digits("12345").Error(), ParseError::TooLong);
}

TEST(ResultTest, CarriesMoveOnlyValuesAndMessageErrors) {
  Result<std::unique_ptr<int>, std::string> made(std::make_unique<int>(7));
  ASSERT_TRUE(made.Ok());
  // Moving the pointer out needs a mutable Value(), so made is not const, unlike the results
  // above.
  std::unique_ptr<int> taken = std::move(made.Value());
  EXPECT_EQ(*taken, 7);

  // The argument's type selects the state: a std::string is the error here, a unique_ptr the
  // value.
  Result<std::unique_ptr<int>, std::string> failed(std::string("port in use"));
  ASSERT_FALSE(failed.Ok());
  EXPECT_EQ(failed.Error(), "port in use");
}

}  // namespace
}  // namespace Base
