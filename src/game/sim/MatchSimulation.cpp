/*
 * Plays a match by stepping several client sessions against one simulated service. The constructor
 * derives separate seeds for the network, the map and each peer, then creates the peers; Run steps
 * service and peers until all have an outcome or time runs out. The remaining queries read the
 * state the peers are left in, mostly through the first one, so at least one human is needed.
 */
#include "game/sim/MatchSimulation.h"

#include <algorithm>

#include "base/hash/StableHash.h"
#include "game/bots/BotTemplates.h"
#include "engine/core/Object.h"
#include "game/combat/PlayerController.h"
#include "game/frontend/ClientSession.h"
#include "game/match/GameManager.h"
#include "game/match/MapData.h"
#include "game/match/MatchScene.h"
#include "game/session/DataPaths.h"
#include "game/session/JsonData.h"
#include "game/session/NetworkView.h"
#include "game/session/SimulatedService.h"

namespace Orvane {

namespace {

// The label and index keep the seeds apart: "peer" 0 and "peer" 1 differ, and neither depends on
// how many numbers another part has drawn.
uint64_t Derived(uint64_t seed, const char* what, uint64_t index = 0) {
  return Base::StableHash().Add(seed).AddText(what).Add(index).value();
}

}  // namespace

std::vector<std::string> MatchSimulation::MapNames() {
  std::vector<std::string> names;
  std::string error;
  const auto text = JsonData::ReadFile(MatchScene::DefaultFile(), error);
  const auto root = text ? JsonData::ParseObject(*text, error) : std::nullopt;
  std::vector<std::string> files;
  // An unreadable list yields no names, and the error text is dropped.
  if (!root || !JsonData::ReadOptional(*root, "maps", files, error)) return names;
  for (const std::string& file : files) {
    const auto map = MapData::Load(DataPaths::Root() / file, error);
    // A map that fails to load is listed by its file name, so later maps keep their index.
    names.push_back(map ? map->name : file);
  }
  return names;
}

MatchSimulation::MatchSimulation(SimulationOptions options, Output output)
    : options_(options), service_(std::make_unique<SimulatedService>(Derived(options.seed, "network"))) {
  // At least 1, since the modulo below would otherwise divide by zero. With five maps, a derived
  // value of 17 picks map 2.
  const size_t maps = std::max<size_t>(1, MapNames().size());
  map_ = options_.map ? *options_.map : static_cast<int>(Derived(options_.seed, "map") % maps);
  for (int i = 0; i < options_.humans; ++i) {
    ClientSessionOptions session;
    session.name = "Player " + std::to_string(i + 1);
    humans_.push_back(session.name);
    session.net.transport = service_->Link();
    session.net.clock = &service_->Clock();
    session.where = "the simulated room service";
    session.app.seed = Derived(options_.seed, "peer", static_cast<uint64_t>(i));
    // Only the first peer looks for a match by itself; JoinTheFirst brings the others into its
    // room.
    session.autoMatch = i == 0;
    session.autoplay = true;
    session.map = map_;
    // One human and five bots make 6.
    session.requiredPlayers = options_.humans + options_.bots;
    MatchNarrator::Output lines = [](const std::string&) {};
    if (i == 0) lines = output;
    peers_.push_back(std::make_unique<ClientSession>(std::move(session), std::move(lines)));
    peers_.back()->log().SetConsoleLevel(Base::LogLevel::Error);
  }
}

// The peers go before the service their links lead to.
MatchSimulation::~MatchSimulation() { peers_.clear(); }

// Called every frame, it deals with the first peer not yet in a room and then returns, whether or
// not that peer could ask to join. Peer 2 therefore waits until peer 1 is in, which keeps the
// order of joining fixed.
void MatchSimulation::JoinTheFirst() {
  const Net::RoomClient& first = peers_.front()->net().client();
  if (!first.InRoom()) return;
  for (size_t i = 1; i < peers_.size(); ++i) {
    Net::RoomClient& client = peers_[i]->net().client();
    if (client.InRoom()) continue;
    if (client.GetRoomState() == Net::RoomState::None && client.IsConnectedAndReady() && client.InLobby()) {
      client.JoinRoom(first.RoomName());
    }
    return;
  }
}

bool MatchSimulation::AllRanked() const {
  return std::all_of(peers_.begin(), peers_.end(), [](const auto& peer) { return peer->outcome().has_value(); });
}

// The service advances before the peers tick, so within a frame every peer sees the same clock and
// the packets already due. frameTime must be above zero, or the time limit is never reached; 1800
// seconds at 0.02 is about 90000 frames.
bool MatchSimulation::Run() {
  while (!AllRanked() && seconds_ < options_.maxSeconds) {
    JoinTheFirst();
    service_->Advance(options_.frameTime);
    for (auto& peer : peers_) peer->Tick(options_.frameTime);
    seconds_ += options_.frameTime;
  }
  // Asked again because the last allowed frame may have brought the final ranking.
  return AllRanked();
}

// Compares names in ranking order and the draw flag, not kills or deaths. False if any peer has no
// outcome.
bool MatchSimulation::PeersAgree() const {
  const auto& first = peers_.front()->outcome();
  if (!first) return false;
  const auto names = [](const MatchReporter::Outcome& outcome) {
    std::vector<std::string> list;
    for (const auto& standing : outcome.rankings) list.push_back(standing.name);
    return list;
  };
  return std::all_of(peers_.begin(), peers_.end(), [&](const auto& peer) {
    const auto& outcome = peer->outcome();
    return outcome && outcome->draw == first->draw && names(*outcome) == names(*first);
  });
}

uint64_t MatchSimulation::Hash() const {
  Base::StableHash hash;
  ClientSession& first = *peers_.front();
  if (const auto& outcome = first.outcome()) {
    for (const MatchReporter::Standing& standing : outcome->rankings) {
      hash.AddText(standing.name).Add(int64_t{standing.kills}).Add(int64_t{standing.deaths});
    }
    hash.Add(uint64_t{outcome->draw}).Add(static_cast<float>(outcome->length));
  }
  const GameManager* gm = first.match().instance;
  // Without a game manager the hash covers the outcome alone.
  if (!gm) return hash.value();
  std::vector<std::pair<int32_t, Engine::Vec3>> left;
  for (const PlayerController* combatant : gm->playerControllers) {
    const NetworkView* view = combatant->object().GetComponent<NetworkView>();
    left.emplace_back(view ? view->viewId : 0, combatant->transform().position());
  }
  // Sorting by view id makes the result independent of the order in which the manager lists its
  // combatants.
  std::sort(left.begin(), left.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [viewId, position] : left) hash.Add(viewId).Add(position.x).Add(position.y);
  return hash.value();
}

// Bot names come from the first peer's game manager; without one, only the humans are returned.
std::vector<std::string> MatchSimulation::Participants() const {
  std::vector<std::string> names = humans_;
  if (const GameManager* gm = peers_.front()->match().instance) {
    for (const NetPlayerPtr& bot : gm->bots) names.push_back(bot->name());
  }
  return names;
}

std::string MatchSimulation::TemplateOf(const std::string& name) const {
  const BotTemplates& templates = BotTemplates::Default();
  if (std::find(humans_.begin(), humans_.end(), name) != humans_.end()) return templates.autoplay;
  const GameManager* gm = peers_.front()->match().instance;
  if (!gm) return "";
  for (size_t i = 0; i < gm->bots.size(); ++i) {
    if (gm->bots[i]->name() != name) continue;
    // The template is chosen from the bot's position in the list and the first bot's name, so the
    // order of `bots` matters here.
    const BotTemplate* settings = templates.ForBot(static_cast<int>(i), gm->bots.front()->name());
    return settings ? settings->name : "";
  }
  return "";
}

}  // namespace Orvane
