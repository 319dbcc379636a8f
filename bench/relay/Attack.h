#pragma once
// One attacker next to the relay load, on its own thread and sockets on 127.0.0.1, speaking the protocol
// with raw ENet peers (so it can do what a RoomClient never would):
//   lobby: 256 lobby members read the room list while 156 rooms list a 200-byte property (a list of about
//          36 KiB with the load's rooms); a room member rewrites its room's listed property 5 times a second
//          and 8 connections ask for the list 110 times a second each.
//   deaf:  the same lobby and rooms, and 8 connections that ask for the list 110 times a second and never
//          read (they acknowledge nothing, so whatever the server queues to them stays queued).
//   flood: a room member sends 1 KiB calls as fast as it can, connecting again whenever it is dropped.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace Bench {

enum class AttackKind { Lobby, Deaf, Flood };
std::optional<AttackKind> ParseAttackKind(std::string_view name);
const char* AttackName(AttackKind kind);

class Attack {
 public:
  /// Starts the attacker's thread: it connects its peers to 127.0.0.1:`port` and sets up the lobby and
  /// rooms the attack needs, but does not attack yet.
  Attack(AttackKind kind, uint16_t port);
  /// Ends the thread and closes every peer.
  ~Attack();
  Attack(const Attack&) = delete;
  Attack& operator=(const Attack&) = delete;

  /// Waits (at most `seconds`) until the set-up is done; false if it was not.
  bool WaitUntilPrepared(double seconds);
  void Start();
  void Stop();
  /// What the attack did and what the server did to it, for the report.
  std::string Outcome() const;

 private:
  struct State;
  void Run();

  AttackKind kind_;
  uint16_t port_;
  std::unique_ptr<State> state_;
  std::atomic<bool> attacking_{false};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace Bench
