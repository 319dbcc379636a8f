#pragma once
// Text as one line of output: control characters (line breaks, tabs, escape sequences, NUL) are written as
// visible escapes (\n, \r, \t, \xHH), so text that comes from elsewhere can never start a line of its own.
#include <string>
#include <string_view>

namespace Base {

/// `text` with every byte below 0x20 and 0x7f escaped; everything else (UTF-8 included) as it is.
std::string OneLine(std::string_view text);

}  // namespace Base
