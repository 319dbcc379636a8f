#pragma once
// The client's account of the fight, as lines of text: each kill as it happens (who killed whom, with what), the
// count of combatants still standing each time it falls, and at the end the rankings with every participant's
// kills and deaths and the match's length. It watches the match from one peer; names from peers are escaped, so
// every line stays one line.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine {
class Object;
}

namespace Orvane {

class GameApplication;
class GameManager;

class MatchReporter {
 public:
  using Output = std::function<void(const std::string& line)>;

  struct Standing {
    std::string name;
    int kills = 0;
    int deaths = 0;
  };
  struct Outcome {
    /// Best first, as the master published them.
    std::vector<Standing> rankings;
    bool draw = false;
    /// Game seconds from the match clock's start to the end.
    double length = 0.0;
  };

  explicit MatchReporter(Output output) : output_(std::move(output)) {}

  /// Looks at the application once per frame, with it current and its network serviced.
  void Poll(GameApplication& app);
  /// The outcome of the match last seen, once its rankings were told.
  const std::optional<Outcome>& outcome() const { return outcome_; }

  /// The kill-feed line for a death as the match manager `gm` sees it: the weapon is the killer's melee when it
  /// is swinging, else the gun it holds.
  static std::string KillLine(GameManager& gm, const std::string& dying, const std::string& killer);

 private:
  void Tell(const std::string& line);
  void Watch(GameManager& gm);
  void TellRankings(GameManager& gm);

  Output output_;
  std::weak_ptr<Engine::Object> watched_;
  int survivors_ = 0;
  std::optional<Outcome> outcome_;
};

}  // namespace Orvane
