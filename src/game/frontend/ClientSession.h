#pragma once
// The `orvane` client as one peer: connects (to --server, or to a room service it starts in-process on a free
// loopback port), takes the player's name and goes from the main menu into the match, telling the way there on
// a line sink and on screen. Headless it presses Match by itself; with a window the player presses the button.
#include <memory>
#include <optional>
#include <string>

#include "game/frontend/MatchNarrator.h"
#include "game/frontend/StatusBoard.h"
#include "game/session/GameApplication.h"

namespace Engine {
class Object;
}
namespace Net {
class ServerHost;
}

namespace Orvane {

struct ClientSessionOptions {
  /// The player's name; empty keeps the stored "name" (or "Player" when none is stored).
  std::string name;
  /// "HOST:PORT" of the room service; empty starts one in-process on 127.0.0.1.
  std::string server;
  /// Presses Match as soon as the menu is in the lobby (headless); otherwise the menu shows a Match button.
  bool autoMatch = true;
  /// Set: the session asks to quit this many seconds after "Fight!" (nothing more happens headless yet).
  std::optional<double> stopAfterFight;
  Engine::ApplicationOptions app;
};

class ClientSession final : public GameApplication {
 public:
  static constexpr const char* kDefaultName = "Player";

  /// The session in the main menu, or null with `error` set when the address is malformed or the in-process
  /// service cannot start.
  static std::unique_ptr<ClientSession> Create(ClientSessionOptions options, MatchNarrator::Output output,
                                               std::string& error);
  ~ClientSession() override;

  /// Splits "HOST:PORT"; false for a missing host or a port outside 1..65535.
  static bool ParseAddress(const std::string& address, std::string& host, uint16_t& port);

  /// The port of the in-process service, 0 when connecting elsewhere.
  uint16_t embeddedPort() const;

 protected:
  void BeforeFrame() override;

 private:
  ClientSession(ClientSessionOptions options, NetSessionOptions net, std::unique_ptr<Net::ServerHost> server,
                MatchNarrator::Output output, const std::string& where);

  void Tell(const std::string& line);
  /// Puts the status panel into the current scene once per scene.
  void ShowStatus();

  MatchNarrator::Output output_;
  std::unique_ptr<Net::ServerHost> server_;
  StatusBoard board_;
  MatchNarrator narrator_;
  std::weak_ptr<Engine::Object> panel_;
  std::optional<double> stopAfterFight_;
  double sinceFight_ = 0.0;
};

}  // namespace Orvane
