#pragma once
// One server core and N RoomClients on the loopback network, stepped together on simulated time.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/log/LogCapture.h"
#include "net/client/RoomClient.h"
#include "net/server/ServerCore.h"
#include "net/support/RecordingListener.h"
#include "net/transport/LoopbackNetwork.h"

namespace NetTest {

struct Peer {
  std::unique_ptr<Net::RoomClient> client;
  RecordingListener events;
  Net::RoomClient* operator->() { return client.get(); }
};

class LoopbackHarness {
 public:
  static constexpr double kFrame = 0.01;  ///< seconds per harness frame

  explicit LoopbackHarness(Net::LoopbackSettings settings = {}, Net::ServerConfig config = {});
  ~LoopbackHarness();

  /// A client named `name` that has connected with `version` (and joined the lobby if asked).
  Peer& Connect(const std::string& name, const std::string& version = "0.1", bool joinLobby = false);
  /// Connect() then create a room; the room is joined when this returns.
  Peer& Creator(const std::string& name, const std::string& room, const Net::RoomOptions& options = {});
  /// Connect() then join `room` by name; joined when this returns.
  Peer& Joiner(const std::string& name, const std::string& room);

  /// Runs frames (clock + server + every client) for `seconds`.
  void Run(double seconds);
  /// Runs frames until `done()` holds or `maxSeconds` passed; returns done().
  bool RunUntil(const std::function<bool()>& done, double maxSeconds = 5.0);

  Net::LoopbackNetwork& Net() { return network_; }
  Net::ServerCore& Server() { return network_.Server(); }
  const std::vector<std::string>& ServerLog() const { return serverCapture_.lines(); }
  bool ServerLogged(const std::string& fragment) const;

 private:
  void Frame();

  Base::Log serverLog_{Base::LogLevel::Off};
  Base::LogCapture serverCapture_{serverLog_};
  Net::LoopbackNetwork network_;
  std::deque<Peer> peers_;
};

}  // namespace NetTest
