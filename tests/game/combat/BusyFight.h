#pragma once
// A busy fight on one peer, for the pool test and the combat benchmark: a human and bots on the first map, each
// with a gun of its own (the weapons in turn), every one firing at the nearest other, striking whoever is in
// reach and throwing a grenade every few seconds while it runs to and fro. Nobody dies and nobody runs dry:
// health, rounds and grenades are topped up every frame, so the fight stays as busy as it starts.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/combat/CombatFixture.h"

namespace Orvane::Testing {

class BusyFight {
 public:
  /// One human ("Ann") and `combatants` - 1 bots. The peer controls them all, so it sends what a whole
  /// match's peers would: the service's request limit is lifted.
  explicit BusyFight(int combatants);

  /// Into the match with everyone armed; false when the match does not start.
  bool Start();
  /// Drives every combatant for one frame (Drive), then runs the frame (Frame).
  void Step();
  void Drive();
  void Frame();
  /// The copies (root objects) the scene made since the previous call (or Start), by name. Call it after every frame:
  /// an object freed at the end of one frame and a new one made at its address in a later frame look alike.
  std::map<std::string, int> TakeCreated();

  /// How many calls named `method` the live combatants have received so far.
  int CallsReceived(const std::string& method);

  GameApplication& peer() { return f_.peer(0); }
  GameManager& gm() { return f_.gm(0); }
  int frames() const { return frames_; }

 private:
  void Drive(PlayerController& combatant, size_t index);
  std::set<const Engine::Object*> Objects();

  CombatFixture f_;
  std::vector<std::string> names_;
  std::set<const Engine::Object*> known_;
  int frames_ = 0;
};

}  // namespace Orvane::Testing
