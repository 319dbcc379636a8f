/*
 * Turns a refused encoding or decoding into log text: a fixed phrase for the reason, then the
 * detail.
 */
#include "net/wire/WireError.h"

namespace Net {

const char* WireFailureName(WireFailure failure) {
  // There is no default case, so compilers can warn when a new enumerator has no phrase. The "?"
  // below serves values outside the enum.
  switch (failure) {
    case WireFailure::Truncated: return "truncated";
    case WireFailure::TrailingBytes: return "trailing bytes";
    case WireFailure::UnknownMessage: return "unknown message";
    case WireFailure::UnknownType: return "unknown value type";
    case WireFailure::BadBool: return "bad bool";
    case WireFailure::StringTooLong: return "string too long";
    case WireFailure::ArrayTooLong: return "array too long";
    case WireFailure::TooDeep: return "nesting too deep";
    case WireFailure::TooManyProperties: return "too many properties";
    case WireFailure::KeyOrder: return "key order";
    case WireFailure::MessageTooLarge: return "message too large";
    case WireFailure::OutOfRange: return "out of range";
    case WireFailure::BadName: return "bad name";
  }
  return "?";
}

// For example, TooDeep with "value nested 9 deep" gives "nesting too deep: value nested 9 deep".
std::string WireError::ToString() const { return std::string(WireFailureName(reason)) + ": " + detail; }

}  // namespace Net
