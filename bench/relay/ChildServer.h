#pragma once
// A server run in a child process, so its CPU time and memory can be read apart from the load's.

#include <cstdint>
#include <functional>
#include <sys/types.h>

namespace Bench {

class ChildServer {
 public:
  /// Forks; the child, named `name` (as profilers show it), calls `serve(report)`, which must bind, call
  /// report(port), and serve until SIGTERM.
  ChildServer(const char* name, const std::function<void(const std::function<void(uint16_t)>&)>& serve);
  ~ChildServer();
  ChildServer(const ChildServer&) = delete;
  ChildServer& operator=(const ChildServer&) = delete;

  uint16_t Port() const { return port_; }
  /// User plus system CPU seconds the child has used.
  double CpuSeconds() const;
  /// Resident memory of the child, KiB.
  double RssKiB() const;
  /// SIGTERM and wait.
  void Stop();

 private:
  pid_t pid_ = -1;
  uint16_t port_ = 0;
};

}  // namespace Bench
