/*
 * Turns script text into timed lines of held keys, stick positions and aim points. Load reads a
 * file and hands its text to Parse, which strips comments, numbers the lines and gives each to
 * ParseWords; that reads the two times, then sorts each further word into a point field or a key.
 * The first bad line ends the parse, so a caller gets a whole script or none. Errors gain their
 * place on the way up: the helpers say why, and Parse puts the line number in front.
 */
#include "game/combat/InputScript.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>

#include "game/combat/KeyNames.h"
#include "game/session/JsonData.h"

namespace Orvane {

namespace {

using Engine::Key;

struct Action {
  const char* name;
  Key key;
};

// Each stands for a key of the engine's button or axis it names.
constexpr Action kActions[] = {
    {"jump", Key::Space},     {"fire", Key::Mouse0}, {"melee", Key::Mouse1},
    {"grenade", Key::Mouse2}, {"scoreboard", Key::Tab}, {"pause", Key::Escape},
};

// The whole text must be one number: "1.5x" fails because characters are left over, and an empty
// text fails in from_chars. That function also accepts "inf" and "nan", hence the finite check.
std::optional<double> Number(std::string_view text) {
  double value = 0.0;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (status != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Splits at the first comma, so "1,2,3" leaves "2,3" for y, which Number refuses.
std::optional<Engine::Vec2> Point(std::string_view text) {
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const auto x = Number(text.substr(0, comma));
  const auto y = Number(text.substr(comma + 1));
  if (!x || !y) return std::nullopt;
  const Engine::Vec2 point(static_cast<float>(*x), static_cast<float>(*y));
  // A value can be finite as a double and yet too large for a float, such as 1e300.
  if (!std::isfinite(point.x) || !std::isfinite(point.y)) return std::nullopt;
  return point;
}

// Ties a prefix to the Line field it fills through a member pointer, so one reader serves aim,
// move and look; a new point word needs only a new row in the table.
struct PointWord {
  const char* prefix;
  std::optional<Engine::Vec2> InputScript::Line::*field;
  /// Each coordinate within [-limit, limit]; 0 for no limit.
  float limit;
  const char* wants;
};

constexpr PointWord kPointWords[] = {
    {"aim=", &InputScript::Line::aim, 0.0f, "aim=X,Y wants two numbers (world units)"},
    {"move=", &InputScript::Line::move, 1.0f, "move=X,Y wants two numbers from -1 to 1"},
    {"look=", &InputScript::Line::look, 1.0f, "look=X,Y wants two numbers from -1 to 1"},
};

// A word of the form prefix=X,Y into its field of `line`; false with `error` when it is malformed.
bool ReadPointWord(const std::string& word, const PointWord& kind, InputScript::Line& line, std::string& error) {
  std::optional<Engine::Vec2>& field = line.*kind.field;
  // The field doubles as the mark that this word was already seen on the line.
  if (field) {
    error = std::string("a line gives ") + kind.prefix + " once";
    return false;
  }
  field = Point(std::string_view(word).substr(std::string_view(kind.prefix).size()));
  // The limits are inclusive: move=1,-1 passes and move=1.1,0 does not. A refused point may stay
  // in the field, which does no harm as Parse then drops the script.
  if (!field || (kind.limit > 0.0f && (std::abs(field->x) > kind.limit || std::abs(field->y) > kind.limit))) {
    error = "\"" + word + "\": " + kind.wants;
    return false;
  }
  return true;
}

const PointWord* PointWordOf(const std::string& word) {
  for (const PointWord& kind : kPointWords) {
    // rfind from position 0 can match only at the start, so this is a prefix test. It is
    // case-sensitive, unlike the key words.
    if (word.rfind(kind.prefix, 0) == 0) return &kind;
  }
  return nullptr;
}

// Reads one line's words into `line`; false with `error` (without the line number) for a bad one.
bool ParseWords(std::istringstream& words, InputScript::Line& line, std::string& error) {
  std::string from, to;
  if (!(words >> from >> to)) {
    error = "expected: FROM TO WHAT... (seconds of the match clock, then what is held)";
    return false;
  }
  const auto start = Number(from);
  const auto end = Number(to);
  if (!start || !end || *start < 0.0 || *end < 0.0) {
    error = "FROM and TO must be seconds of 0 or more, not \"" + from + "\" and \"" + to + "\"";
    return false;
  }
  // Equal times are allowed: "2 2 jump" is a tap.
  if (*end < *start) {
    error = "TO (" + to + ") comes before FROM (" + from + ")";
    return false;
  }
  line.from = *start;
  line.to = *end;
  std::string word;
  while (words >> word) {
    if (const PointWord* kind = PointWordOf(word)) {
      if (!ReadPointWord(word, *kind, line, error)) return false;
      continue;
    }
    const Key key = InputScript::KeyNamed(word);
    if (key == Key::None) {
      error = "\"" + word + "\" is not a key (a-z, 0-9, left, right, up, down, space, tab, ..., pad-a, ...), an "
              "action (jump, fire, melee, grenade, scoreboard, pause), aim=X,Y, move=X,Y or look=X,Y";
      return false;
    }
    // Two words can mean one key, as "jump space" does; kept twice, it would be pressed twice in a
    // tap.
    if (std::find(line.keys.begin(), line.keys.end(), key) == line.keys.end()) line.keys.push_back(key);
  }
  if (line.keys.empty() && !line.aim && !line.move && !line.look) {
    error = "nothing is held: name keys, actions, aim=X,Y, move=X,Y or look=X,Y after FROM and TO";
    return false;
  }
  return true;
}

}  // namespace

Key InputScript::KeyNamed(const std::string& word) {
  std::string lower = word;
  // The unsigned char matters: tolower is undefined for the negative values a plain char can hold.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const Action& action : kActions) {
    if (lower == action.name) return action.key;
  }
  return KeyNames::Parse(lower);
}

std::optional<InputScript> InputScript::Parse(const std::string& text, std::string& error, const std::string& where) {
  InputScript script;
  std::istringstream lines(text);
  std::string raw;
  for (int number = 1; std::getline(lines, raw); ++number) {
    // Without a '#', find gives npos and substr keeps the whole line. Blank and comment lines
    // still advance the number, so it matches what an editor shows.
    raw = raw.substr(0, raw.find('#'));
    if (raw.find_first_not_of(" \t\r") == std::string::npos) continue;  // blank, or a comment only
    std::istringstream words(raw);
    Line line;
    line.number = number;
    if (!ParseWords(words, line, error)) {
      error = where + std::to_string(number) + ": " + error;
      return std::nullopt;
    }
    script.lines.push_back(std::move(line));
  }
  // A text with no lines to read gives an empty script, not an error.
  return script;
}

std::optional<InputScript> InputScript::Load(const std::filesystem::path& file, std::string& error) {
  const std::optional<std::string> text = JsonData::ReadFile(file, error);
  if (!text) return std::nullopt;
  // "FILE:N: why", as compilers put it, so editors can jump to the line.
  return Parse(*text, error, file.string() + ":");
}

}  // namespace Orvane
