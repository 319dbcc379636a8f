#include "game/frontend/MatchNarrator.h"

#include <algorithm>
#include <cmath>

#include "base/log/OneLine.h"
#include "engine/core/Scene.h"
#include "game/GameContent.h"
#include "game/match/GameManager.h"
#include "game/matchmaking/Connector.h"
#include "game/session/DataCarrier.h"
#include "game/session/GameApplication.h"

namespace Orvane {

// Lines quote names from peers; each stays one line on the screen and on stdout.
void MatchNarrator::Tell(const std::string& line) { output_(Base::OneLine(line)); }

void MatchNarrator::Poll(GameApplication& app) {
  ReportConnection(app);
  // The session's message for the player (the reason the match was left), told once each time it is set.
  const std::string& message = app.dataCarrier().message;
  if (message != message_) {
    message_ = message;
    if (!message_.empty()) Tell(message_);
  }
  if (app.scene().name() != scene_) {
    scene_ = app.scene().name();
    headline_.clear();
    if (scene_ == GameContent::kMatchScene) {
      Tell("Match scene loaded");
      lastStep_ = 0;
      fought_ = false;
    }
  }
  const Net::RoomClient& client = app.net().client();
  if (inRoom_ && !client.InRoom()) pressed_ = false;  // the room is left: Match can be pressed again
  inRoom_ = client.InRoom();
  Connector* connector = Connector::instance();
  const bool couldPress = canPress_;
  canPress_ = connector && !pressed_ && client.IsConnectedAndReady() && client.InLobby() && !client.InRoom();
  // Told when Match becomes the player's to press; a narrator that presses it itself goes on at once.
  if (autoPress_) {
    Press(app);
  } else if (canPress_ && !couldPress) {
    Tell(kReady);
  }
  if (connector) ReportRoom(app, *connector);
  if (const GameManager* manager = GameManager::instance()) ReportCountdown(app, *manager);
}

void MatchNarrator::Press(GameApplication& app) {
  Connector* connector = Connector::instance();
  if (!canPress_ || !connector) return;
  canPress_ = false;
  pressed_ = true;
  Tell("Searching for a match as " + app.net().client().LocalName());
  connector->FindMatch();
}

// One line per change, not per retry: the Connector retries every 2 s for as long as the service is away.
void MatchNarrator::ReportConnection(GameApplication& app) {
  const Net::ConnectionState state = app.net().client().GetConnectionState();
  const bool connected = state == Net::ConnectionState::Connected;
  if (connected && !connected_) {
    Tell("Connected to the room service");
    toldUnreachable_ = false;
  } else if (!connected && connected_) {
    Tell("Lost the room service; reconnecting");
    pressed_ = false;  // Match can be pressed again once the lobby is back
  } else if (connecting_ && state == Net::ConnectionState::Disconnected && !toldUnreachable_) {
    Tell("The room service does not answer; retrying");
    toldUnreachable_ = true;
  }
  connected_ = connected;
  connecting_ = state == Net::ConnectionState::Connecting;
}

// Counts run with the lines, so the last line of a frame shows the room's count.
void MatchNarrator::ReportRoom(GameApplication& app, const Connector& connector) {
  const Net::RoomClient& client = app.net().client();
  if (!client.InRoom()) {
    present_.clear();
    return;
  }
  std::vector<Entry> now;
  for (const Net::Player& player : client.Players()) {
    now.push_back({"p" + std::to_string(player.actor), player.nickname});
  }
  for (size_t i = 0; i < connector.curBots.size(); ++i) {
    const std::string& name = connector.curBots[i].name;
    now.push_back({"b" + std::to_string(i) + ":" + name, "Bot " + name});
  }
  const auto contains = [](const std::vector<Entry>& list, const Entry& e) {
    return std::any_of(list.begin(), list.end(), [&](const Entry& x) { return x.key == e.key; });
  };
  const std::string of = "/" + std::to_string(client.MaxPlayers()) + ")";
  size_t count = present_.size();
  for (const Entry& e : present_) {
    if (!contains(now, e)) Tell(e.label + " left (" + std::to_string(--count) + of);
  }
  for (const Entry& e : now) {
    if (!contains(present_, e)) Tell(e.label + " joined (" + std::to_string(++count) + of);
  }
  present_ = std::move(now);
}

void MatchNarrator::ReportCountdown(GameApplication& app, const GameManager& manager) {
  if (!manager.countdownStarted() || fought_) return;
  const float left = manager.countdown();
  if (left <= 0.0f) {
    fought_ = true;
    headline_ = kFight;
    Tell(headline_);
    PlayCountdownSound(app, 0);
    return;
  }
  // A clock a little behind the master's would read a step more than the countdown has.
  const int step = std::min(static_cast<int>(std::ceil(left)), manager.preparationTime);
  if (step != lastStep_) {
    lastStep_ = step;
    headline_ = std::to_string(step);
    Tell(headline_);
    PlayCountdownSound(app, step);
  }
}

void MatchNarrator::PlayCountdownSound(GameApplication& app, int step) const {
  if (step < 0 || static_cast<size_t>(step) >= countDownSFX.size()) return;
  app.gameAudio().Play(countDownSFX[static_cast<size_t>(step)]);
}

}  // namespace Orvane
