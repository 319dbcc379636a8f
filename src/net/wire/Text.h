#pragma once
// Text that comes from peers: what a name may hold, and how any text is written into a log line.

#include <string>
#include <string_view>

namespace Net::Text {

/// Whether `name` is valid UTF-8 without control characters (C0, DEL, C1): what names on the wire may hold
/// (versions, nicknames, rooms, levels, methods, templates).
bool IsCleanName(std::string_view name);

/// `text` for a log line: printable UTF-8 stays as it is; control characters, the line and paragraph
/// separators, bytes that are not UTF-8, backslashes and single quotes are escaped (\n, \t, \x1b, \u0085,
/// \\, \'), so one line of a log is always one event and a quoted name ends at its own quote.
std::string Escaped(std::string_view text);

/// Escaped(text) between single quotes.
std::string Quoted(std::string_view text);

}  // namespace Net::Text
