#pragma once
// The client's account of the way into a match: presses Match (by itself once the menu is in the lobby, or when
// asked), then tells in lines of text how the connection goes, when Match can be pressed (when the player
// presses it), the session's message for the player, who joins the room (with the count), when the match scene
// is up, the countdown steps and "Fight!".
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Orvane {

class Connector;
class GameApplication;
class GameManager;

class MatchNarrator {
 public:
  using Output = std::function<void(const std::string& line)>;
  static constexpr const char* kFight = "Fight!";
  static constexpr const char* kReady = "In the lobby: press Match to search";

  /// The countdown's sounds by the step told: entry 0 goes with "Fight!", entry n with n (steps beyond the
  /// list are silent).
  std::vector<std::string> countDownSFX = {"fight", "countdown-1", "countdown-2", "countdown-3"};

  /// With `autoPress` the narrator presses Match itself whenever it can.
  explicit MatchNarrator(Output output, bool autoPress = true) : output_(std::move(output)), autoPress_(autoPress) {}

  /// Looks at the application once per frame, with it current and its network serviced.
  void Poll(GameApplication& app);
  /// Searches for a match if the menu is in the lobby and no search is under way.
  void Press(GameApplication& app);
  bool autoPress() const { return autoPress_; }
  /// Whether Press would search (as of the last Poll).
  bool canPress() const { return canPress_; }
  /// The countdown step or "Fight!" last told in this scene; empty before.
  const std::string& headline() const { return headline_; }
  /// True once "Fight!" was told for the current match scene.
  bool fought() const { return fought_; }

 private:
  struct Entry {
    std::string key;    ///< participant actor or bot slot and name
    std::string label;  ///< what the line calls it
  };
  void Tell(const std::string& line);
  void ReportConnection(GameApplication& app);
  void ReportRoom(GameApplication& app, const Connector& connector);
  void ReportCountdown(GameApplication& app, const GameManager& manager);
  /// The countdown's sound for `step` (0 is "Fight!").
  void PlayCountdownSound(GameApplication& app, int step) const;

  Output output_;
  bool autoPress_;
  bool pressed_ = false;
  bool canPress_ = false;
  bool inRoom_ = false;
  std::string headline_;
  std::string message_;
  bool connected_ = false;
  bool toldUnreachable_ = false;
  bool connecting_ = false;
  std::string scene_;
  std::vector<Entry> present_;
  int lastStep_ = 0;
  bool fought_ = false;
};

}  // namespace Orvane
