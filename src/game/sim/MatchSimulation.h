#pragma once
// One whole quick match with every peer in this process: H humans playing by themselves (bot brains on their
// own combatants) and N bots that the first human's menu adds as the room's master, on the simulated clock of an
// in-process room service, frame after frame with a fixed frame time and as fast as the machine allows. Every
// random draw comes from seeds derived from one seed, so a seed always plays the same match.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/frontend/MatchReporter.h"

namespace Orvane {

class ClientSession;
class SimulatedService;

struct SimulationOptions {
  uint64_t seed = 0;
  int humans = 1;
  int bots = 5;
  /// Index of the map in data/match.json; none: one drawn from the seed.
  std::optional<int> map;
  /// Seconds of one frame: one physics step each.
  double frameTime = 0.02;
  /// The run gives up after this many game seconds, menu included.
  double maxSeconds = 1800.0;
};

class MatchSimulation {
 public:
  using Output = std::function<void(const std::string& line)>;

  /// The display names of the maps in data/match.json, in order (the index is the stored "Map").
  static std::vector<std::string> MapNames();

  /// The peers in the main menu; `output` hears the first human's lines.
  MatchSimulation(SimulationOptions options, Output output);
  ~MatchSimulation();

  /// Runs until every peer has told the rankings, or the time runs out; true when the match ended.
  bool Run();

  int map() const { return map_; }
  /// Game seconds run so far, menu included.
  double seconds() const { return seconds_; }
  size_t peerCount() const { return peers_.size(); }
  ClientSession& peer(size_t index) { return *peers_.at(index); }
  /// Every peer holds the same rankings and draw flag as the first.
  bool PeersAgree() const;
  /// A fingerprint of the end as the first human's peer sees it: the rankings with each participant's kills and
  /// deaths, the draw flag, the match's length, and every combatant left with its position in the last frame.
  uint64_t Hash() const;
  /// Every participant of the match by display name, the humans first.
  std::vector<std::string> Participants() const;
  /// The bot template that played the participant named `name` (a human plays by the autoplay template); empty
  /// when it is no participant.
  std::string TemplateOf(const std::string& name) const;

 private:
  /// Humans after the first join its room by name once it has one, one after the other.
  void JoinTheFirst();
  bool AllRanked() const;

  SimulationOptions options_;
  int map_ = 0;
  double seconds_ = 0.0;
  std::vector<std::string> humans_;
  std::unique_ptr<SimulatedService> service_;
  std::vector<std::unique_ptr<ClientSession>> peers_;
};

}  // namespace Orvane
