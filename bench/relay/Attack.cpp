#include "Attack.h"

#include <enet/enet.h>
#include <sys/prctl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <vector>

#include "LoadDriver.h"
#include "base/clock/SteadyClock.h"
#include "net/crypto/SessionCrypto.h"
#include "net/transport/EnetLibrary.h"
#include "net/wire/MessageCodec.h"

namespace Bench {

using namespace Net;

namespace {

constexpr int kAudience = 256;
constexpr int kDecoyRooms = 156;
constexpr size_t kTitleBytes = 200;
constexpr int kAskers = 8;
constexpr double kAsksPerSecond = 110.0;
constexpr double kRewritesPerSecond = 5.0;
constexpr size_t kFloodCallBytes = 1024;
constexpr int kFloodPerPass = 20;  // a pass is about a millisecond: some 20,000 calls a second
constexpr const char* kVersion = "bench";  // the load's: the attacker's rooms share its lobby

enum class Role { Audience, Decoy, Writer, Asker, Deaf, Flooder };

struct RawPeer {
  RawPeer(Role r, int i, ENetHost* h) : role(r), index(i), host(h) {}
  Role role;
  int index;
  ENetHost* host;
  ENetPeer* peer = nullptr;
  SessionCrypto keys;
  bool welcomed = false;
  bool placed = false;  ///< in the lobby, or in its room
  double next = 0;      ///< next attack action
};

void SendMessage(ENetPeer* peer, const Msg::ClientMessage& message) {
  auto bytes = MessageCodec::EncodeToBytes(message);
  if (!bytes || !peer) return;
  ENetPacket* packet = enet_packet_create(bytes.Value().data(), bytes.Value().size(), ENET_PACKET_FLAG_RELIABLE);
  if (enet_peer_send(peer, 0, packet) != 0) enet_packet_destroy(packet);
}

Hashtable Titled(char fill) { return {{"title", Value(std::string(kTitleBytes, fill))}}; }

}  // namespace

std::optional<AttackKind> ParseAttackKind(std::string_view name) {
  if (name == "lobby") return AttackKind::Lobby;
  if (name == "deaf") return AttackKind::Deaf;
  if (name == "flood") return AttackKind::Flood;
  return std::nullopt;
}

const char* AttackName(AttackKind kind) {
  switch (kind) {
    case AttackKind::Lobby: return "lobby";
    case AttackKind::Deaf: return "deaf";
    case AttackKind::Flood: return "flood";
  }
  return "?";
}

struct Attack::State {
  ENetAddress server{};
  ENetHost* readers = nullptr;  ///< serviced: its peers read and acknowledge
  ENetHost* deaf = nullptr;     ///< serviced only until its peers are placed, then only flushed
  std::vector<std::unique_ptr<RawPeer>> peers;
  Base::SteadyClock clock;
  std::atomic<bool> prepared{false};
  mutable std::mutex mutex;  ///< guards the counts
  uint64_t sent = 0;         ///< attack requests sent
  uint64_t dropped = 0;      ///< attacker connections the server closed
  uint64_t refused = 0;      ///< refusals read
  uint64_t reconnects = 0;
  uint64_t listsRead = 0;    ///< room lists the audience read while the attack went on
  double attackStart = 0, attackSeconds = 0;
};

Attack::Attack(AttackKind kind, uint16_t port) : kind_(kind), port_(port), state_(std::make_unique<State>()) {
  thread_ = std::thread([this] { Run(); });
}

Attack::~Attack() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

bool Attack::WaitUntilPrepared(double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!state_->prepared && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return state_->prepared;
}

void Attack::Start() {
  {
    std::lock_guard lock(state_->mutex);
    state_->attackStart = state_->clock.Now();
  }
  attacking_ = true;
}

void Attack::Stop() {
  attacking_ = false;
  std::lock_guard lock(state_->mutex);
  state_->attackSeconds += state_->clock.Now() - state_->attackStart;
}

std::string Attack::Outcome() const {
  std::lock_guard lock(state_->mutex);
  std::string lists;
  if (kind_ == AttackKind::Lobby && state_->attackSeconds > 0) {
    char perMember[32];
    std::snprintf(perMember, sizeof perMember, "%.2f", static_cast<double>(state_->listsRead) / kAudience /
                                                            state_->attackSeconds);
    lists = ", " + std::to_string(state_->listsRead) + " room lists read by the " + std::to_string(kAudience) +
            " lobby members during it (" + perMember + " a second each)";
  }
  return std::to_string(state_->sent) + " attack requests sent, " + std::to_string(state_->refused) +
         " refusals read, " + std::to_string(state_->dropped) + " attacker connections dropped by the server" +
         (kind_ == AttackKind::Flood ? ", " + std::to_string(state_->reconnects) + " reconnects" : "") + lists;
}

void Attack::Run() {
  prctl(PR_SET_NAME, "attacker", 0, 0, 0);
  State& s = *state_;
  EnsureEnetInitialized();
  enet_address_set_host_ip(&s.server, "127.0.0.1");
  s.server.port = port_;
  s.readers = enet_host_create(nullptr, 512, 2, 0, 0);
  s.deaf = enet_host_create(nullptr, 16, 2, 0, 0);
  if (!s.readers || !s.deaf) return;
  WidenSocketBuffers(s.readers);
  auto add = [&](Role role, int count, ENetHost* host) {
    for (int i = 0; i < count; ++i) s.peers.push_back(std::make_unique<RawPeer>(role, i, host));
  };
  if (kind_ == AttackKind::Flood) {
    add(Role::Flooder, 1, s.readers);
  } else {
    add(Role::Audience, kAudience, s.readers);
    add(Role::Decoy, kDecoyRooms, s.readers);
    if (kind_ == AttackKind::Lobby) {
      add(Role::Writer, 1, s.readers);
      add(Role::Asker, kAskers, s.readers);
    } else {
      add(Role::Deaf, kAskers, s.deaf);
    }
  }
  auto connect = [&](RawPeer& p) {
    p.peer = enet_host_connect(p.host, &s.server, 2, 0);
    p.welcomed = p.placed = false;
    if (p.peer) p.peer->data = &p;
  };
  for (auto& p : s.peers) connect(*p);

  auto onEvent = [&](const ENetEvent& e) {
    auto* p = static_cast<RawPeer*>(e.peer->data);
    if (!p) return;
    if (e.type == ENET_EVENT_TYPE_CONNECT) {
      SendMessage(p->peer, Msg::Hello{kVersion, "attacker" + std::to_string(p->index), p->keys.OwnPublicKey()});
    } else if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
      {
        std::lock_guard lock(s.mutex);
        ++s.dropped;
      }
      p->peer = nullptr;
      if (p->role == Role::Flooder && !stop_) {
        std::lock_guard lock(s.mutex);
        ++s.reconnects;
      }
      if (p->role == Role::Flooder && !stop_) connect(*p);  // a determined flooder comes back
    } else if (e.type == ENET_EVENT_TYPE_RECEIVE && e.packet->dataLength > 0) {
      const uint8_t id = e.packet->data[0];
      if (id == Msg::Refused::kId) {
        std::lock_guard lock(s.mutex);
        ++s.refused;
      } else if (id == Msg::RoomList::kId && p->role == Role::Audience && attacking_) {
        std::lock_guard lock(s.mutex);
        ++s.listsRead;
      } else if (id == Msg::Welcome::kId && !p->welcomed) {
        p->welcomed = true;
        const std::string own = "attack-" + std::to_string(p->index);
        switch (p->role) {
          case Role::Audience:
          case Role::Asker:
          case Role::Deaf: SendMessage(p->peer, Msg::JoinLobby{}); break;
          case Role::Decoy:
            SendMessage(p->peer, Msg::CreateRoom{"decoy-" + std::to_string(p->index), 0, true, true, false,
                                                 Titled('d'), {"title"}, {}, {}, own, {}});
            break;
          case Role::Writer:
            SendMessage(p->peer, Msg::CreateRoom{"attacker", 0, true, true, false, Titled('w'), {"title"}, {}, {},
                                                 own, {}});
            break;
          case Role::Flooder:
            SendMessage(p->peer, Msg::CreateRoom{"flood", 0, true, true, false, {}, {}, {}, {}, own, {}});
            break;
        }
      } else if (id == Msg::JoinedLobby::kId || id == Msg::JoinedRoom::kId) {
        p->placed = true;
      }
    }
  };

  const ValueArray floodArgs{Value(std::string(kFloodCallBytes, 'f'))};
  uint64_t rewrite = 0;
  while (!stop_) {
    ENetEvent e;
    for (int n = 0; n < 4096 && enet_host_service(s.readers, &e, 0) > 0; ++n) {
      onEvent(e);
      if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
    }
    if (!s.prepared) {
      // The deaf peers read until they are in the lobby, and never again.
      for (int n = 0; n < 256 && enet_host_service(s.deaf, &e, 0) > 0; ++n) {
        onEvent(e);
        if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
      }
      s.prepared = std::all_of(s.peers.begin(), s.peers.end(), [](const auto& p) { return p->placed; });
    }
    const double now = s.clock.Now();
    if (attacking_) {
      uint64_t sent = 0;
      for (auto& p : s.peers) {
        if (!p->peer || !p->placed || now < p->next) continue;
        switch (p->role) {
          case Role::Writer:
            SendMessage(p->peer, Msg::SetRoomProps{Titled(static_cast<char>('a' + rewrite++ % 26))});
            p->next = now + 1.0 / kRewritesPerSecond;
            ++sent;
            break;
          case Role::Asker:
          case Role::Deaf:
            SendMessage(p->peer, Msg::JoinLobby{});
            p->next = now + 1.0 / kAsksPerSecond;
            ++sent;
            break;
          case Role::Flooder:
            for (int i = 0; i < kFloodPerPass; ++i) {
              SendMessage(p->peer, Msg::Rpc{1, RpcTarget::Others, "Spam", floodArgs});
            }
            sent += kFloodPerPass;
            break;
          case Role::Audience:
          case Role::Decoy: break;
        }
      }
      std::lock_guard lock(s.mutex);
      s.sent += sent;
    }
    enet_host_flush(s.readers);
    enet_host_flush(s.deaf);  // sends, never reads
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (auto& p : s.peers) {
    if (p->peer) enet_peer_disconnect_now(p->peer, kEnetCloseCode);
  }
  enet_host_destroy(s.readers);
  enet_host_destroy(s.deaf);
}

}  // namespace Bench
