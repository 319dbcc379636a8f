// orvane-server: the room service on UDP. Logs to stdout, each line stamped with its UTC time; SIGINT or
// SIGTERM shut it down cleanly.

#include <CLI/CLI.hpp>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <limits>
#include <pthread.h>

#include "base/log/Log.h"
#include "net/server/ServerHost.h"

namespace {

// "2024-05-01T12:34:56.789Z [info] message": an operator can tell when anything happened. Several threads
// log, so each line is one write.
void WriteStamped(Base::LogLevel level, const std::string& message) {
  // The clock is read once, so the seconds and the milliseconds of a stamp belong to the same
  // instant; two reads could straddle a second.
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // Only the part below a second is kept: 1714566896789 ms since the epoch leaves 789, printed
  // after the 12:34:56 that strftime makes.
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  // gmtime_r fills this call's own struct; plain gmtime shares one static buffer, which threads
  // logging at once would overwrite.
  gmtime_r(&seconds, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
  const std::string_view name = Base::LogLevelName(level);
  // A string_view need not end in a null, so the precision passes its length. %03d keeps the
  // leading zeros: 7 ms prints as .007.
  std::printf("%s.%03dZ [%.*s] %s\n", stamp, static_cast<int>(millis), static_cast<int>(name.size()), name.data(),
              message.c_str());
  // Stdout to a pipe or file is buffered in blocks; without the flush, lines would show up late.
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Orvane room service"};
  std::string bind = "0.0.0.0";
  uint16_t port = 5055;
  std::string level = "info";
  size_t threads = 0;
  Net::ServerConfig limits;
  app.add_option("--bind", bind, "IPv4 address to listen on")->capture_default_str();
  app.add_option("--port", port, "UDP port (0: any free port, printed at start)")->capture_default_str();
  app.add_option("--log-level", level, "debug, info, warning, error or off")->capture_default_str();
  app.add_option("--threads", threads,
                 "serving threads: 1 runs everything on one; N > 1 the rooms on one and UDP on N - 1 others "
                 "(0: " + std::to_string(Net::DefaultServerThreads()) + " on this machine)")
      ->capture_default_str();
  app.add_option("--max-connections", limits.maxConnections,
                 "connections taken in all; one more is told the server is full (0: no limit)")
      ->capture_default_str();
  app.add_option("--max-connections-per-address", limits.maxConnectionsPerAddress,
                 "connections taken from one IPv4 address (0: no limit)")
      ->capture_default_str();
  app.add_option("--idle-timeout", limits.idleTimeout,
                 "seconds a connection may stay in no room and no lobby (0: forever)")
      ->capture_default_str()
      ->check(CLI::NonNegativeNumber);
  app.add_option("--max-queued-bytes", limits.maxQueuedBytes,
                 "bytes queued to one connection it has not taken before it is dropped as a slow consumer "
                 "(0: no bound)")
      ->capture_default_str();
  app.add_option("--room-list-bytes-per-second", limits.roomListBytesPerSecond,
                 "bytes of lobby room lists sent per second, every lobby together; beyond it members get their "
                 "lists in turn (0: no bound)")
      ->capture_default_str();
  app.add_option("--room-list-burst-bytes", limits.roomListBurstBytes,
                 "bytes of room lists one server pass may send beyond that rate's share (a list goes whole)")
      ->capture_default_str()
      ->check(CLI::Range(size_t{1}, std::numeric_limits<size_t>::max()));
  app.add_option("--peer-timeout", limits.peerTimeout,
                 "seconds a silent client is kept before it counts as gone")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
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
  config.server = limits;
  // Console lines go through the stamped sink alone.
  Base::Log log(Base::LogLevel::Off);
  log.AddSink([threshold = *logLevel](Base::LogLevel level, const std::string& message) {
    if (level >= threshold) WriteStamped(level, message);
  });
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
