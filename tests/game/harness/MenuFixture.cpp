/*
 * Puts game peers into the main menu on the multi-peer harness and drives their quick match from
 * there. Peers are added first, stepped until the lobby is reached, and then sent searching; each
 * wait is a condition the harness polls between frames. Room checks can read the server's own
 * record instead of a client's copy.
 */
#include "game/harness/MenuFixture.h"

#include "engine/core/Scene.h"
#include "game/GameContent.h"
#include "game/frontend/MainMenuScene.h"
#include "game/match/MatchScene.h"
#include "game/session/StoredKeys.h"
#include "net/server/ServerCore.h"

namespace Orvane::Testing {

GameApplication& MenuFixture::AddPlayer(const std::string& name, const Tweak& tweak) {
  return harness.AddPeer([&](GameApplication& app) {
    app.scenes().Register(GameContent::kMainMenuScene, &MainMenuScene::Build);
    if (realMatchScene_) {
      MatchScene::Register(app);
    } else {
      app.scenes().Register(kMatchScene, [](Engine::Scene& scene) { scene.CreateObject("Arena"); });
    }
    // The Connector exists once this scene is loaded, so the tweak has to come after it. The peer
    // has not run a frame yet, so tweaked settings are in place for the first one.
    app.scenes().LoadSceneImmediately(GameContent::kMainMenuScene);
    app.net().client().SetLocalName(name);
    if (tweak) tweak(*app.scene().FindObjectOfType<Connector>());
  });
}

Connector* MenuFixture::connector(size_t index) { return peer(index).scene().FindObjectOfType<Connector>(); }

const Net::Room* MenuFixture::ServerRoom(const std::string& name) {
  return harness.network().Server().FindRoom("0.1", name);
}

bool MenuFixture::StepUntilAllInLobby(int maxFrames) {
  return StepUntil(
      [&] {
        // With no peers added the loop is skipped and the wait succeeds at once.
        for (size_t i = 0; i < harness.peerCount(); ++i) {
          if (!client(i).IsConnectedAndReady() || !client(i).InLobby()) return false;
        }
        return true;
      },
      maxFrames);
}

bool MenuFixture::FindMatch(size_t index, int maxFrames) {
  // The peer is current just for the press; stepping starts after the scope has closed.
  As(index, [&] { connector(index)->FindMatch(); });
  return StepUntil([&] { return client(index).InRoom(); }, maxFrames);
}

bool MenuFixture::FindMatchInto(size_t index, size_t host, int maxFrames) {
  // The host must already be in a room that carries an int32 "map"; otherwise nothing is stored
  // and no search starts.
  const int32_t* map = Net::FindAs<int32_t>(client(host).RoomProperties(), "map");
  if (!map) return false;
  peer(index).prefs().SetInt(StoredKeys::kMap, *map);
  // Being in a room is not enough, as the search may end in a different one, so the names are
  // compared too.
  return FindMatch(index, maxFrames) && client(index).RoomName() == client(host).RoomName();
}

std::optional<uint64_t> MenuFixture::FindSeed(const std::function<bool(Engine::Random&)>& wanted, uint64_t limit) {
  // Each seed gets a fresh generator, so the predicate may draw as often as it likes, and a
  // generator built from the returned seed repeats those draws.
  for (uint64_t seed = 0; seed < limit; ++seed) {
    Engine::Random random(seed);
    if (wanted(random)) return seed;
  }
  return std::nullopt;
}

}  // namespace Orvane::Testing
