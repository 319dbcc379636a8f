// Grenades: the throw, the bounce-sound rules, one blast shown on every peer and damage by the owner alone, the
// copies' flight under a slow lossy link (close to the owner's grenade at every frame and where it blows up), and
// a grenade whose owner left, which the new controller still blows up on time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/audio/Audio.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/combat/CombatFixture.h"
#include "game/combat/GrenadeController.h"
#include "game/combat/GrenadeFlightSync.h"
#include "game/combat/PlayerController.h"
#include "game/match/GameManager.h"
#include "game/session/GameApplication.h"
#include "game/session/MatchProtocol.h"
#include "game/session/NetworkView.h"
#include "game/session/StoredKeys.h"

namespace Orvane {
namespace {

using Testing::CombatFixture;
using Testing::PositionOf;

constexpr float kStanding = -7.1f;

GrenadeController* OnlyGrenade(CombatFixture& f, size_t peer) {
  const auto grenades = f.peer(peer).scene().FindObjectsOfType<GrenadeController>();
  return grenades.size() == 1 ? grenades.front() : nullptr;
}

Engine::Vec2 Where(const GrenadeController& grenade) { return Engine::Vec2(grenade.transform().position()); }

// A grenade's object while it lives (a blown-up grenade is removed at the end of the frame that removes it).
GrenadeController* Alive(const std::weak_ptr<Engine::Object>& object) {
  const auto held = object.lock();
  return held && held->alive() ? held->GetComponent<GrenadeController>() : nullptr;
}

// Where the blasts shown on a peer are.
std::vector<Engine::Vec2> Blasts(CombatFixture& f, size_t peer) {
  std::vector<Engine::Vec2> at;
  for (Engine::Object* effect : f.peer(peer).scene().RootObjects()) {
    if (effect->name() == "GrenadeBlast" && effect->activeSelf()) at.emplace_back(effect->transform().position());
  }
  return at;
}

// Creates a grenade on `peer` as a throw does, with `impulse` and the thrower's name.
GrenadeController* Throw(CombatFixture& f, size_t peer, Engine::Vec2 at, Engine::Vec2 impulse,
                         const std::string& thrower) {
  return f.On(peer, [&]() -> GrenadeController* {
    Engine::Object* grenade = static_cast<GameApplication&>(f.peer(peer)).net().Instantiate(
        "Grenade", {at.x, at.y, 0.0f}, {1, 0, 0, 0}, {impulse, thrower});
    return grenade ? grenade->GetComponent<GrenadeController>() : nullptr;
  });
}

// The same, held still where it was made (its owner's body does not move, so it touches nothing by itself).
GrenadeController* Hang(CombatFixture& f, size_t peer, Engine::Vec2 at, const std::string& thrower) {
  GrenadeController* grenade = Throw(f, peer, at, Engine::Vec2(0.0f), thrower);
  if (grenade) grenade->rg->SetBodyType(Engine::RigidbodyType2D::Kinematic);
  return grenade;
}

class Grenades : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(f.Start({"Ann", "Bo"}, {"Rex"}));
    f.Place(0, "Ann", {-12.0f, kStanding});
    f.Place(1, "Bo", {12.0f, kStanding});
    f.Place(0, "Rex", {-20.0f, kStanding});
    f.Step(30);
  }
  // How many "CollisionSound" calls the owner's grenade sends for a contact with `collider`.
  int SoundsFor(size_t owner, GrenadeController& grenade, Engine::Collider2D* collider) {
    int sent = 0;
    const Net::ConnectionId link = f.harness.LinkOf(owner);
    f.harness.network().SetPacketHook([&](Net::LoopbackPacket& packet) {
      if (packet.toServer && packet.client == link) {
        const std::string bytes(packet.bytes.begin(), packet.bytes.end());
        if (bytes.find(MatchProtocol::kCollisionSound) != std::string::npos) ++sent;
      }
      return true;
    });
    f.On(owner, [&] {
      Engine::Collision2D contact;
      contact.collider = collider;
      grenade.OnCollisionEnter2D(contact);
    });
    f.Step(2);
    f.harness.network().SetPacketHook({});
    return sent;
  }
  Engine::Collider2D* BodyOf(size_t peer, const std::string& name) {
    return f.Combatant(peer, name)->object().GetComponent<Engine::Collider2D>();
  }

  CombatFixture f{2};
};

TEST_F(Grenades, ABounceSoundsUnlessItIsOnTheOwnersPeersOwnCombatant) {
  // Peer 0 is Ann's and the master: its grenades are hers and its bots'.
  GrenadeController* annsGrenade = Hang(f, 0, {0.0f, 10.0f}, "Ann");
  ASSERT_NE(annsGrenade, nullptr);
  EXPECT_EQ(SoundsFor(0, *annsGrenade, BodyOf(0, "Ann")), 0) << "on its own thrower";
  EXPECT_EQ(SoundsFor(0, *annsGrenade, BodyOf(0, "Rex")), 1);
  EXPECT_EQ(SoundsFor(0, *annsGrenade, BodyOf(0, "Bo")), 1);
  GrenadeController* rexsGrenade = Hang(f, 0, {5.0f, 10.0f}, "Rex");
  ASSERT_NE(rexsGrenade, nullptr);
  EXPECT_EQ(SoundsFor(0, *rexsGrenade, BodyOf(0, "Ann")), 0) << "a bot's grenade on the master's own human";
  EXPECT_EQ(SoundsFor(0, *rexsGrenade, BodyOf(0, "Rex")), 1) << "on the bot that threw it";
  // Bo's grenade, on his peer: silent only on Bo.
  GrenadeController* bosGrenade = Hang(f, 1, {10.0f, 10.0f}, "Bo");
  ASSERT_NE(bosGrenade, nullptr);
  EXPECT_EQ(SoundsFor(1, *bosGrenade, BodyOf(1, "Bo")), 0);
  EXPECT_EQ(SoundsFor(1, *bosGrenade, BodyOf(1, "Ann")), 1);
  // A copy never sends.
  f.Step(5);
  GrenadeController* bosOnAnn = nullptr;
  for (GrenadeController* grenade : f.peer(0).scene().FindObjectsOfType<GrenadeController>()) {
    if (grenade->throwerName() == "Bo") bosOnAnn = grenade;
  }
  ASSERT_NE(bosOnAnn, nullptr);
  EXPECT_EQ(SoundsFor(0, *bosOnAnn, BodyOf(0, "Rex")), 0);
}

TEST_F(Grenades, ABounceOnTheFloorIsHeardOnEveryPeerWithTheSoundOn) {
  for (size_t p = 0; p < 2; ++p) f.peer(p).prefs().SetInt(StoredKeys::kSound, 1);
  const int heard[2] = {f.peer(0).audio().playedCount(), f.peer(1).audio().playedCount()};
  ASSERT_NE(Throw(f, 0, {-4.0f, -6.0f}, {0.0f, 0.0f}, "Ann"), nullptr);
  f.Step(60);  // it falls 2 units and bounces
  for (size_t p = 0; p < 2; ++p) {
    EXPECT_GE(f.peer(p).audio().playedCount(), heard[p] + 1) << "peer " << p;
    f.peer(p).prefs().SetInt(StoredKeys::kSound, 0);
  }
}

TEST_F(Grenades, TheFuseEndsInOneBlastOnEveryPeerAndTheOwnerAloneHurtsAndRemovesIt) {
  const int ann = f.Combatant(0, "Ann")->health;
  const int rex = f.Combatant(0, "Rex")->health;
  // Bo's grenade at Ann's feet.
  GrenadeController* grenade = Throw(f, 1, {-12.5f, -7.5f}, {0.0f, 0.0f}, "Bo");
  ASSERT_NE(grenade, nullptr);
  const float delay = grenade->delay;
  const std::weak_ptr<Engine::Object> owners = grenade->object().weak_from_this();
  int blastAt[2] = {-1, -1};
  int removedAt = -1;
  for (int frame = 1; frame <= static_cast<int>(delay * 60.0f) + 60; ++frame) {
    f.Step(1);
    for (size_t p = 0; p < 2; ++p) {
      const size_t blasts = Blasts(f, p).size();
      EXPECT_LE(blasts, 1u) << "peer " << p;
      if (blastAt[p] < 0 && blasts == 1) blastAt[p] = frame;
    }
    if (removedAt < 0 && !Alive(owners)) removedAt = frame;
  }
  EXPECT_NEAR(blastAt[1], delay * 60.0f, 2.0f) << "the owner blows it up when the fuse ends";
  EXPECT_EQ(removedAt, blastAt[1]) << "and removes it in the same frame";
  EXPECT_GE(blastAt[0], blastAt[1]);
  for (size_t p = 0; p < 2; ++p) {
    EXPECT_EQ(OnlyGrenade(f, p), nullptr) << "removed on peer " << p;
    EXPECT_LT(f.Combatant(p, "Ann")->health, ann) << "peer " << p;
    EXPECT_EQ(f.Combatant(p, "Ann")->lastDamageDealer, "Bo");
    EXPECT_EQ(f.Combatant(p, "Rex")->health, rex) << "out of the blast";
    EXPECT_EQ(f.CallsOf(p, "Ann", MatchProtocol::kHurt), 1) << "peer " << p << ": one report, from Bo's peer";
  }
}

// Ann throws across the map; Bo's copy replays her throw against the map's blocks and takes up her reports.
// The link: 80 to 120 ms from peer to peer (two legs of 40 ms plus up to 20 ms), 5 % of state packets lost.
TEST(GrenadeFlight, ACopyStaysCloseToTheOwnersGrenadeAtEveryFrameAndBlowsUpWhereItDid) {
  Net::LoopbackSettings link;
  link.latency = 0.04;
  link.jitter = 0.02;
  link.loss = 0.05;
  link.seed = 7;
  CombatFixture f(2, link);
  ASSERT_TRUE(f.Start({"Ann", "Bo"}));
  f.Place(0, "Ann", {-20.0f, kStanding});
  f.Place(1, "Bo", {20.0f, kStanding});
  f.Step(30);
  struct ThrowCase {
    Engine::Vec2 from;
    Engine::Vec2 impulse;
  };
  // A lob over the low wall, a hard throw into it, one off the platform above, one along the floor.
  for (const ThrowCase& c : {ThrowCase{{-16.0f, -6.5f}, {9.0f, 9.0f}}, ThrowCase{{-6.0f, -6.0f}, {16.0f, 2.0f}},
                             ThrowCase{{-4.0f, 3.0f}, {6.0f, 6.0f}}, ThrowCase{{-18.0f, -7.7f}, {10.0f, 0.0f}}}) {
    SCOPED_TRACE(testing::Message() << "throw from " << c.from.x << ", " << c.from.y);
    GrenadeController* thrown = Throw(f, 0, c.from, c.impulse, "Ann");
    ASSERT_NE(thrown, nullptr);
    const std::weak_ptr<Engine::Object> owners = thrown->object().weak_from_this();
    std::weak_ptr<Engine::Object> copies;
    float worst = 0.0f;
    float worstReported = 0.0f;
    float sum = 0.0f;
    int frames = 0;
    bool ownerBlewUp = false;
    for (int frame = 0; frame < 5 * 60 && Blasts(f, 1).empty(); ++frame) {
      f.Step(1);
      const GrenadeController* owner = Alive(owners);
      ownerBlewUp = ownerBlewUp || !owner;
      if (copies.expired()) {
        if (GrenadeController* found = OnlyGrenade(f, 1)) copies = found->object().weak_from_this();
      }
      const GrenadeController* copy = Alive(copies);
      if (!owner || !copy || copy->exploded()) continue;
      const float distance = glm::length(Where(*copy) - Where(*owner));
      worst = std::max(worst, distance);
      if (copy->object().GetComponent<GrenadeFlightSync>()->reported()) {
        worstReported = std::max(worstReported, distance);
      }
      sum += distance;
      ++frames;
    }
    ASSERT_TRUE(ownerBlewUp);
    ASSERT_EQ(Blasts(f, 0).size(), 1u);
    ASSERT_EQ(Blasts(f, 1).size(), 1u);
    ASSERT_GT(frames, 60);
    const float atTheBlast = glm::length(Blasts(f, 1).front() - Blasts(f, 0).front());
    const float mean = sum / static_cast<float>(frames);
    // Before the owner's first report the copy guesses the throw's moment from its round trip; afterwards it is
    // off by the two peers' disagreement on the shared clock (up to a physics step of flight under jitter) and
    // by what the replay does not know (the owner's physics among combatants).
    EXPECT_LT(worst, 0.75f) << "worst " << worst << ", once reported " << worstReported << ", mean " << mean;
    EXPECT_LT(worstReported, 0.4f);
    EXPECT_LT(mean, 0.1f);
    EXPECT_LT(atTheBlast, 0.05f);
    // The blasts fade before the next throw, so that each case sees only its own.
    ASSERT_TRUE(f.StepUntil([&] { return Blasts(f, 0).empty() && Blasts(f, 1).empty(); }, 3 * 60));
  }
}

TEST_F(Grenades, AGrenadeWhoseOwnerLeftIsBlownUpOnTimeByTheNewController) {
  const int ann = f.Combatant(0, "Ann")->health;
  GrenadeController* bos = Throw(f, 1, {-11.0f, -6.0f}, {0.0f, 0.0f}, "Bo");
  ASSERT_NE(bos, nullptr);
  const float delay = bos->delay;
  f.Step(30);
  // Bo's connection breaks: his objects stay in the room, and the master controls them.
  f.harness.network().CutLink(f.harness.LinkOf(1));
  int frame = 30;
  for (; frame < static_cast<int>(delay * 60.0f) + 120 && Blasts(f, 0).empty(); ++frame) f.harness.Step(1);
  ASSERT_EQ(Blasts(f, 0).size(), 1u);
  EXPECT_NEAR(frame, delay * 60.0f, 12.0f) << "on the thrower's fuse, not a new one";
  f.harness.Step(2);
  EXPECT_EQ(OnlyGrenade(f, 0), nullptr);
  EXPECT_LT(f.Combatant(0, "Ann")->health, ann);
  EXPECT_EQ(f.Combatant(0, "Ann")->lastDamageDealer, "Bo");
}

}  // namespace
}  // namespace Orvane
