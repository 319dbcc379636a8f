// orvane-server: the room service on UDP. Logs to stdout; SIGINT or SIGTERM shut it down cleanly.

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <pthread.h>

#include "base/log/Log.h"
#include "net/server/ServerHost.h"

int main(int argc, char** argv) {
  CLI::App app{"Orvane room service"};
  std::string bind = "0.0.0.0";
  uint16_t port = 5055;
  std::string level = "info";
  size_t threads = 0;
  app.add_option("--bind", bind, "IPv4 address to listen on")->capture_default_str();
  app.add_option("--port", port, "UDP port (0: any free port, printed at start)")->capture_default_str();
  app.add_option("--log-level", level, "debug, info, warning, error or off")->capture_default_str();
  app.add_option("--threads", threads,
                 "serving threads: 1 runs everything on one; N > 1 the rooms on one and UDP on N - 1 others "
                 "(0: " + std::to_string(Net::DefaultServerThreads()) + " on this machine)")
      ->capture_default_str();
  CLI11_PARSE(app, argc, argv);

  const auto logLevel = Base::ParseLogLevel(level);
  if (!logLevel) {
    std::fprintf(stderr, "orvane-server: unknown log level '%s'\n", level.c_str());
    return 2;
  }

  // The signals are taken by sigwait on this thread; the serving thread never sees them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  Net::ServerHostConfig config;
  config.bindAddress = bind;
  config.port = port;
  config.threads = threads;
  Base::Log log(*logLevel);
  log.SetConsoleStream(stdout);
  Net::ServerHost host(config, log);
  auto started = host.Start();
  if (!started) {
    std::fprintf(stderr, "orvane-server: %s\n", started.Error().c_str());
    return 1;
  }
  int received = 0;
  sigwait(&signals, &received);
  log.Info(std::string("received ") + (received == SIGINT ? "SIGINT" : "SIGTERM") + ", shutting down");
  host.Stop();
  return 0;
}
