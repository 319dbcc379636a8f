#pragma once
// Timed control input for the local combatant, read from a small text file (`orvane --input-script FILE`).
// Each line holds keys (and with them the named buttons and axes), gamepad stick positions and an aim point
// from one moment of the match clock to another:
//
//   # seconds of the match clock: from, to; then what is held
//   0    2     right              # the arrow key: "Horizontal" goes right
//   2    2     jump               # from = to: a tap, pressed and released between two frames
//   2.5  4     left fire aim=10,3 # "Fire1" held, the mouse on the world point (10, 3)
//   4    5     move=0.5,0         # the left stick half right
//
// A line holds from <= clock < to; a line that begins and ends between two frames is a tap there, which the
// engine reads as one frame's press. Keys of overlapping lines add up; of several aims (or stick positions)
// the line listed last wins. Words: key names as KeyNames reads them (a-z, 0-9, f1-f12, left, space, mouse0,
// pad-a, pad-rt, ...), the actions jump (space), fire (mouse0), melee (mouse1), grenade (mouse2), scoreboard
// (tab) and pause (escape), in any case; aim=X,Y (world units), move=X,Y and look=X,Y (the left and right
// sticks, each -1 to 1, y up). '#' starts a comment.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/InputState.h"

namespace Orvane {

struct InputScript {
  struct Line {
    int number = 0;  ///< in the file, from 1
    double from = 0.0;
    double to = 0.0;
    std::vector<Engine::Key> keys;
    /// World units; the pointer is put on it through the match camera.
    std::optional<Engine::Vec2> aim;
    /// The gamepad's left and right sticks, each -1..1.
    std::optional<Engine::Vec2> move;
    std::optional<Engine::Vec2> look;
  };

  std::vector<Line> lines;

  /// The script of `text`; nothing, with `error` = `where` + "N: why", for the first bad line.
  static std::optional<InputScript> Parse(const std::string& text, std::string& error,
                                          const std::string& where = "line ");
  /// Parse of the file's text; `error` = "FILE:N: why", or "cannot read FILE".
  static std::optional<InputScript> Load(const std::filesystem::path& file, std::string& error);
  /// The key of a word (an action, or a key's name as KeyNames reads it), or Key::None.
  static Engine::Key KeyNamed(const std::string& word);
};

}  // namespace Orvane
