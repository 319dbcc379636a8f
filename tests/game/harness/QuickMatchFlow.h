#pragma once
// Peers that take the player's own way into a match: the real main menu connects, quick match puts them in one
// room in turn, the master's Connector tops the room up with bots and loads the match scene for everyone.
// Every combatant carries a probe that numbers the state packets its controller writes, so each reader can tell
// whether an older packet was applied after a newer one. Works on any set of peers with a bounded stepping
// function (the loopback harness, or ENet in real time).
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "game/session/GameApplication.h"
#include "game/session/StateStream.h"

namespace Orvane {
class Connector;
}

namespace Orvane::Testing {

/// One peer's record of the probe's state packets, kept outside the scenes.
struct StreamLog {
  struct Read {
    int32_t viewId;
    int32_t writer;  ///< actor number of the controller that wrote it
    int32_t number;  ///< that writer's count of packets written for the view
    double timestamp;
    double readAt;  ///< the reader's synchronised clock when it applied the packet
  };
  /// Packets written by this peer, per (view id, own actor number).
  std::map<std::pair<int32_t, int32_t>, int32_t> written;
  std::vector<Read> read;
};

/// Written after the combatant's own state: the writer's actor number and its running count for the view.
class StreamOrderProbe : public Engine::Component, public StateObserver {
 public:
  explicit StreamOrderProbe(StreamLog& log) : log_(log) {}
  void OnSerializeState(StateStream& stream) override;

 private:
  StreamLog& log_;
};

class QuickMatchFlow {
 public:
  using StepUntilFn = std::function<bool(const std::function<bool()>& done, int maxFrames)>;

  /// The game's content with the probe on every combatant template, the main menu loaded, the name set and
  /// quick-match rooms of `requiredPlayers` places. Call from the peer's setup.
  static void SetUpPeer(GameApplication& app, const std::string& name, int requiredPlayers, StreamLog& log);

  QuickMatchFlow(std::vector<GameApplication*> peers, StepUntilFn stepUntil);

  GameApplication& peer(size_t index) { return *peers_.at(index); }
  /// The Connector of the peer's menu scene; null once another scene replaced it.
  Connector* connector(size_t index);
  bool StepUntil(const std::function<bool()>& done, int maxFrames) { return stepUntil_(done, maxFrames); }

  /// Steps until every peer is connected and in the lobby.
  bool AllInLobby(int maxFrames);
  /// Each peer presses Match once the one before it is in its room (so none makes a room of its own); true
  /// once all are in the first peer's room.
  ::testing::AssertionResult SearchInTurn(int maxFramesEach);
  /// Steps until every peer is in the match scene with its match manager.
  bool AllInMatch(int maxFrames);

 private:
  std::vector<GameApplication*> peers_;
  StepUntilFn stepUntil_;
};

/// Every reader applied each writer's packets of a view in the order written, never an older after a newer,
/// with timestamps that never run back.
::testing::AssertionResult StreamsInOrder(const std::vector<const StreamLog*>& logs);

/// How many of the packets `writer` wrote for `viewId` with numbers in (after, upTo] `log` applied.
int CountRead(const StreamLog& log, int32_t viewId, int32_t writer, int32_t after, int32_t upTo);

}  // namespace Orvane::Testing
