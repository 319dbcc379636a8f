#pragma once
// `orvane --headless`: one peer without a window that connects (to --server, or to a room service it starts
// in-process on a free loopback port), takes the player's name, presses Match and narrates the way into the
// match on a line sink.
#include <memory>
#include <optional>
#include <string>

#include "game/frontend/MatchNarrator.h"
#include "game/session/GameApplication.h"

namespace Net {
class ServerHost;
}

namespace Orvane {

struct HeadlessSessionOptions {
  /// The player's name; empty keeps the stored "name" (or "Player" when none is stored).
  std::string name;
  /// "HOST:PORT" of the room service; empty starts one in-process on 127.0.0.1.
  std::string server;
  /// Set: the session asks to quit this many seconds after "Fight!" (nothing more happens headless yet).
  std::optional<double> stopAfterFight;
  Engine::ApplicationOptions app;
};

class HeadlessSession final : public GameApplication {
 public:
  static constexpr const char* kDefaultName = "Player";

  /// The session in the main menu, or null with `error` set when the address is malformed or the in-process
  /// service cannot start.
  static std::unique_ptr<HeadlessSession> Create(HeadlessSessionOptions options, MatchNarrator::Output output,
                                                 std::string& error);
  ~HeadlessSession() override;

  /// Splits "HOST:PORT"; false for a missing host or a port outside 1..65535.
  static bool ParseAddress(const std::string& address, std::string& host, uint16_t& port);

  /// The port of the in-process service, 0 when connecting elsewhere.
  uint16_t embeddedPort() const;

 protected:
  void BeforeFrame() override;

 private:
  HeadlessSession(HeadlessSessionOptions options, NetSessionOptions net, std::unique_ptr<Net::ServerHost> server,
                  MatchNarrator::Output output);

  std::unique_ptr<Net::ServerHost> server_;
  MatchNarrator narrator_;
  std::optional<double> stopAfterFight_;
  double sinceFight_ = 0.0;
};

}  // namespace Orvane
