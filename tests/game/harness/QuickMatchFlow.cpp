/*
 * Takes peers from the main menu through quick match into the match scene, and judges the state
 * packets they exchanged. SetUpPeer wraps the templates so that combatants carry a probe, which
 * logs numbered packets on both the writing and the reading side. The flow is then stepped through
 * lobby, search and match in that order. StreamsInOrder and CountRead work on the logs alone, so
 * they need no live scene.
 */
#include "game/harness/QuickMatchFlow.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "game/GameContent.h"
#include "game/combat/PlayerController.h"
#include "game/match/GameManager.h"
#include "game/matchmaking/Connector.h"
#include "game/session/NetworkView.h"
#include "game/session/StoredKeys.h"

namespace Orvane::Testing {

void StreamOrderProbe::OnSerializeState(StateStream& stream) {
  const NetworkView* view = object().GetComponent<NetworkView>();
  if (!view) return;
  NetSession& net = static_cast<GameApplication&>(app()).net();
  if (stream.isWriting()) {
    const int32_t actor = net.client().LocalActor();
    // A new map entry starts at 0, so the first packet is number 1. The key includes the actor, so
    // when control of a view passes to another peer, that writer counts from 1 on its own.
    const int32_t number = ++log_.written[{view->viewId, actor}];
    stream.SendNext(actor);
    stream.SendNext(number);
    return;
  }
  int32_t writer = 0, number = 0;
  // Read in the order written, actor first and then number; a packet that lacks either leaves no
  // entry in the log.
  if (!stream.ReceiveNext(writer) || !stream.ReceiveNext(number)) return;
  log_.read.push_back({view->viewId, writer, number, stream.timestamp(), net.ServerTime()});
}

void QuickMatchFlow::SetUpPeer(GameApplication& app, const std::string& name, int requiredPlayers, StreamLog& log) {
  GameContent::Register(app);
  // The probe goes after the combatant's own components, so it reads what it wrote in the same place; other
  // networked objects (pickups) stream nothing.
  for (const std::string& templateName : app.templates().Names()) {
    // The builder is copied into the lambda, because the wrapper is registered under the same name
    // and still has to call it. The log is held by reference and must outlive the application.
    Engine::TemplateRegistry::Builder build = *app.templates().Find(templateName);
    app.templates().Register(templateName, [build, &log](Engine::Object& root) {
      // The original builder runs first; before it there would be no PlayerController to find.
      build(root);
      if (root.GetComponent<PlayerController>()) root.AddComponent<StreamOrderProbe>(log);
    });
  }
  app.scenes().LoadSceneImmediately(GameContent::kMainMenuScene);
  app.net().client().SetLocalName(name);
  // The Connector comes with the menu scene loaded above, so this line cannot move before the
  // load.
  app.scene().FindObjectOfType<Connector>()->requiredPlayers = requiredPlayers;
}

QuickMatchFlow::QuickMatchFlow(std::vector<GameApplication*> peers, StepUntilFn stepUntil)
    : peers_(std::move(peers)), stepUntil_(std::move(stepUntil)) {}

Connector* QuickMatchFlow::connector(size_t index) { return peer(index).scene().FindObjectOfType<Connector>(); }

bool QuickMatchFlow::AllInLobby(int maxFrames) {
  return StepUntil(
      [&] {
        return std::all_of(peers_.begin(), peers_.end(), [](GameApplication* p) {
          return p->net().client().IsConnectedAndReady() && p->net().client().InLobby();
        });
      },
      maxFrames);
}

::testing::AssertionResult QuickMatchFlow::SearchInTurn(int maxFramesEach) {
  for (size_t i = 0; i < peers_.size(); ++i) {
    Net::RoomClient& client = peer(i).net().client();
    // The first peer searches with its own stored map; the later ones need its room to exist
    // before they can copy the map from it.
    if (i > 0) {
      // Quick match filters on the stored map; the first room drew its own.
      const int32_t* map = Net::FindAs<int32_t>(peer(0).net().client().RoomProperties(), "map");
      if (!map) return ::testing::AssertionFailure() << "the first room has no \"map\"";
      peer(i).prefs().SetInt(StoredKeys::kMap, *map);
    }
    Connector* menu = connector(i);
    if (!menu) return ::testing::AssertionFailure() << "peer " << i << " is not in the main menu";
    {
      // The scope ends before the wait below, in which the peers are stepped and run as
      // themselves.
      Engine::Application::Scope scope(peer(i));
      menu->FindMatch();
    }
    if (!StepUntil([&] { return client.InRoom(); }, maxFramesEach)) {
      return ::testing::AssertionFailure() << "peer " << i << " found no room";
    }
    // A peer that made or joined another room also counts as in a room, so the name decides. For
    // the first peer this compares the room with itself.
    if (client.RoomName() != peer(0).net().client().RoomName()) {
      return ::testing::AssertionFailure() << "peer " << i << " is in " << client.RoomName() << ", not in "
                                           << peer(0).net().client().RoomName();
    }
  }
  return ::testing::AssertionSuccess();
}

bool QuickMatchFlow::AllInMatch(int maxFrames) {
  return StepUntil(
      [&] {
        return std::all_of(peers_.begin(), peers_.end(), [](GameApplication* p) {
          // Both are required, so a peer whose scene has changed but whose match manager is not
          // yet set keeps the wait going.
          return p->scene().name() == GameContent::kMatchScene && p->match().instance != nullptr;
        });
      },
      maxFrames);
}

::testing::AssertionResult StreamsInOrder(const std::vector<const StreamLog*>& logs) {
  for (size_t reader = 0; reader < logs.size(); ++reader) {
    // Kept per reader and per pair of view and writer, since numbers from different writers of one
    // view are separate counts.
    std::map<std::pair<int32_t, int32_t>, const StreamLog::Read*> last;
    for (const StreamLog::Read& read : logs[reader]->read) {
      const StreamLog::Read*& before = last[{read.viewId, read.writer}];
      // Gaps are allowed and repeats are not: 4 then 7 passes as a lost packet would, while 5 then
      // 5 or 5 then 4 fails.
      if (before && read.number <= before->number) {
        return ::testing::AssertionFailure() << "peer " << reader << " applied packet " << read.number
                                             << " of view " << read.viewId << " from actor " << read.writer
                                             << " after packet " << before->number;
      }
      // Equal timestamps pass; just a step backwards fails.
      if (before && read.timestamp < before->timestamp) {
        return ::testing::AssertionFailure() << "peer " << reader << " got view " << read.viewId << " stamped "
                                             << read.timestamp << " after " << before->timestamp;
      }
      // The reference into the map makes this the new last packet of the pair. It points into the
      // log, which must not grow during the check.
      before = &read;
    }
  }
  return ::testing::AssertionSuccess();
}

int CountRead(const StreamLog& log, int32_t viewId, int32_t writer, int32_t after, int32_t upTo) {
  // With after 3 and upTo 6 this counts packets 4, 5 and 6, so a result below upTo - after means
  // some were not applied, provided none was applied twice.
  return static_cast<int>(std::count_if(log.read.begin(), log.read.end(), [&](const StreamLog::Read& read) {
    return read.viewId == viewId && read.writer == writer && read.number > after && read.number <= upTo;
  }));
}

}  // namespace Orvane::Testing
