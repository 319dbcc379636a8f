#pragma once

#include <cstdint>
#include <string>

namespace Net {

/// Why an encoding or decoding was refused.
enum class WireFailure : uint8_t {
  Truncated,          ///< the input ended inside a field
  TrailingBytes,      ///< bytes left after a complete message
  UnknownMessage,     ///< message id not in the protocol table (or wrong direction)
  UnknownType,        ///< value tag not a ValueType
  BadBool,            ///< bool byte other than 0 or 1
  StringTooLong,      ///< string or name longer than its limit
  ArrayTooLong,       ///< array count beyond its limit or beyond what the input can hold
  TooDeep,            ///< nesting beyond Limits::kMaxDepth
  TooManyProperties,  ///< hashtable with more than Limits::kMaxProperties entries
  KeyOrder,           ///< hashtable keys not strictly ascending (repeated or unsorted): one canonical encoding
  MessageTooLarge,    ///< message beyond Limits::kMaxMessageBytes
  OutOfRange,         ///< a field outside its declared range
  BadName,            ///< a name with a control character or bytes that are not UTF-8
};

const char* WireFailureName(WireFailure failure);

/// A refused encoding or decoding: the reason and a detail naming the field.
struct WireError {
  WireFailure reason;
  std::string detail;
  /// "reason: detail", for log lines.
  std::string ToString() const;
};

}  // namespace Net
