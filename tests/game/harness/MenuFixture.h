#pragma once
// Peers sitting in the real main menu scene (Connector and character selector built from data/), with a
// stand-in match scene, on the multi-peer harness.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Scene.h"
#include "game/harness/MultiPeerHarness.h"
#include "game/matchmaking/Connector.h"
#include "net/server/Room.h"

namespace Orvane::Testing {

class MenuFixture {
 public:
  using Tweak = std::function<void(Connector&)>;
  static constexpr const char* kMatchScene = "Game";

  /// With `realMatchScene` the game's own match scene is loaded; otherwise an empty stand-in.
  explicit MenuFixture(bool realMatchScene = false) : realMatchScene_(realMatchScene) {}
  /// With the room service configured as `server` (the request budget, say).
  explicit MenuFixture(const Net::ServerConfig& server) : harness({}, 1.0 / 60.0, server), realMatchScene_(false) {}

  /// Adds a peer named `name` in the main menu; `tweak` adjusts its Connector's settings before it starts.
  GameApplication& AddPlayer(const std::string& name, const Tweak& tweak = {});

  GameApplication& peer(size_t index) { return harness.peer(index); }
  Net::RoomClient& client(size_t index) { return peer(index).net().client(); }
  /// The Connector of the peer's menu scene; null once another scene replaced it.
  Connector* connector(size_t index);
  bool InScene(size_t index, const std::string& scene) { return peer(index).scene().name() == scene; }
  /// The server's record of a room of this game version.
  const Net::Room* ServerRoom(const std::string& name);
  /// Simulated seconds since the fixture started.
  double Now() { return harness.network().Clock().Now(); }

  /// Runs `f` with the peer current, as its own frame would.
  template <class F>
  decltype(auto) As(size_t index, F&& f) {
    Engine::Application::Scope scope(peer(index));
    return f();
  }
  /// Steps until every peer is connected, ready and in the lobby.
  bool StepUntilAllInLobby(int maxFrames = 600);
  /// FindMatch on the peer, then steps until it is in a room.
  bool FindMatch(size_t index, int maxFrames = 300);
  /// FindMatch on the peer with its stored "Map" set to the map of the host's room, so the filter lets it in.
  bool FindMatchInto(size_t index, size_t host, int maxFrames = 300);
  bool StepUntil(const std::function<bool()>& done, int maxFrames) { return harness.StepUntil(done, maxFrames); }

  /// The first seed (below `limit`) whose generator's next draws satisfy `wanted`.
  static std::optional<uint64_t> FindSeed(const std::function<bool(Engine::Random&)>& wanted,
                                          uint64_t limit = 1'000'000);

  MultiPeerHarness harness;

 private:
  bool realMatchScene_;
};

}  // namespace Orvane::Testing
