#pragma once
// The headless player: presses Match once the menu is in the lobby, then tells in lines of text how the
// connection goes, who joins the room (with the count), when the match scene is up, the countdown steps and
// "Fight!".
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

  explicit MatchNarrator(Output output) : output_(std::move(output)) {}

  /// Looks at the application once per frame, with it current and its network serviced.
  void Poll(GameApplication& app);
  /// True once "Fight!" was told for the current match scene.
  bool fought() const { return fought_; }

 private:
  struct Entry {
    std::string key;    ///< participant actor or bot slot and name
    std::string label;  ///< what the line calls it
  };
  void ReportConnection(GameApplication& app);
  void ReportRoom(GameApplication& app, const Connector& connector);
  void ReportCountdown(const GameManager& manager);

  Output output_;
  bool pressed_ = false;
  bool connected_ = false;
  bool toldUnreachable_ = false;
  bool connecting_ = false;
  std::string scene_;
  std::vector<Entry> present_;
  int lastStep_ = 0;
  bool fought_ = false;
};

}  // namespace Orvane
