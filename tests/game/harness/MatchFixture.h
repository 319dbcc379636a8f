#pragma once
// Brings peers into the match scene the way the matchmaking does: connect, create or join a quick-match room,
// the master writes the bot arrays, everyone reports "score" -1, and the master loads "Game" for all.
// Works on any set of peers with a bounded stepping function (the loopback harness, or ENet in real time).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "game/session/GameApplication.h"

namespace Orvane {
class GameManager;
class PlayerController;
}

namespace Orvane::Testing {

class MultiPeerHarness;

struct MatchRoomSetup {
  /// Display names; the first creates the room and is its master.
  std::vector<std::string> humans;
  std::vector<std::string> botNames;
  std::vector<int32_t> botCharacters;
  /// Room maximum; 0 means humans + bots.
  uint8_t maxPlayers = 0;
  int32_t roomMap = 0;

  /// Humans only, or humans and bots whose characters are 0, 1, 2, ... (starting again after the last one).
  static MatchRoomSetup Of(std::vector<std::string> humans, std::vector<std::string> bots = {});
};

class MatchFixture {
 public:
  using StepUntilFn = std::function<bool(const std::function<bool()>& done, int maxFrames)>;

  /// The game's content, the character list the main menu hands over, and a stand-in main menu for peers to
  /// return to.
  static void RegisterContent(GameApplication& app);

  MatchFixture(std::vector<GameApplication*> peers, StepUntilFn stepUntil);
  /// Adds one harness peer per human of `humanCount`, each with the game's content.
  MatchFixture(MultiPeerHarness& harness, size_t humanCount);

  /// Connects every peer under its name, puts them all in one room and announces the bots.
  bool JoinRoom(const MatchRoomSetup& setup);
  /// The master closes the room and loads the match scene; true once every peer has its match manager.
  bool LoadMatch();
  /// JoinRoom, LoadMatch, then steps until every peer has read "started".
  bool StartMatch(const MatchRoomSetup& setup);

  GameApplication& peer(size_t index) { return *peers_.at(index); }
  size_t peerCount() const { return peers_.size(); }
  /// The match manager of a peer, or null.
  GameManager* gm(size_t index);
  bool StepUntil(const std::function<bool()>& done, int maxFrames) { return stepUntil_(done, maxFrames); }
  void Step(int frames) { stepUntil_([] { return false; }, frames); }

  /// Runs `f` with the peer current, as its own frame would.
  template <class F>
  decltype(auto) On(size_t index, F&& f) {
    Engine::Application::Scope scope(peer(index));
    return f();
  }
  /// Destroys a combatant over the network from whichever peer controls it; false when no peer does.
  bool DestroyFromController(int32_t viewId);
  /// The view id of the combatant of the participant named `name`, as peer `index` sees it; 0 when none.
  int32_t CombatantViewOf(size_t index, const std::string& name);
  /// Adds `deaths` to the participant named `name` on the peer that owns its score (itself, or the master for a
  /// bot, which then republishes "botScores").
  void AddDeaths(const std::string& name, int deaths);
  /// The "deaths" of the participant named `name` in peer `index`'s match list; -1 when it is not listed.
  int DeathsOf(size_t index, const std::string& name);

  // The stages of a whole match, shared by the scenarios on every kind of network.

  /// Steps until every peer has read "started", sees `combatants` combatants and has a match clock origin.
  bool StepUntilRunning(size_t combatants);
  /// Every peer saw the master's countdown and the same clock origin, which lies before the countdown's end;
  /// only the first peer (the master) wrote "started".
  ::testing::AssertionResult OneCountdownAndClock();
  /// Every peer's match clock within `tolerance` seconds of the first peer's.
  ::testing::AssertionResult ClocksAgree(float tolerance);
  /// For each name in turn: the match still runs, a death is added to its participant and reaches every peer,
  /// then its combatant (as peer `observer` finds it) is destroyed by its controller and leaves every peer.
  ::testing::AssertionResult DefeatInTurn(const std::vector<std::string>& names, size_t observer);
  /// Steps until every peer's match is over and holds the rankings.
  bool StepUntilAllRanked();
  /// Every peer holds the master's rankings, which name each of `participants` once, `winner` first, and no
  /// peer ends in a draw.
  ::testing::AssertionResult RankedAlike(const std::string& winner, const std::vector<std::string>& participants);

 private:
  std::vector<GameApplication*> peers_;
  StepUntilFn stepUntil_;
  std::vector<std::string> names_;
};

}  // namespace Orvane::Testing
