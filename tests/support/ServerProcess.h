#pragma once
// The real orvane-server binary as a child process, with its stdout read line by line.

#include <string>
#include <sys/types.h>
#include <vector>

namespace NetTest {

class ServerProcess {
 public:
  /// Starts `${ORVANE_BIN_DIR}/apps/orvane-server/orvane-server` on 127.0.0.1 with port 0 and `options`.
  explicit ServerProcess(const std::vector<std::string>& options = {});
  /// Kills the process if it still runs.
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  bool Running() const { return pid_ > 0; }
  /// Waits (at most `seconds`) for an output line containing `fragment`; returns the line or "".
  std::string WaitForLine(const std::string& fragment, double seconds);
  /// The port from the "listening on" line; 0 if it did not appear.
  uint16_t Port();
  /// Sends SIGTERM and waits (at most `seconds`) for the exit; returns the exit status or -1.
  int Terminate(double seconds);
  const std::vector<std::string>& Lines() const { return lines_; }
  bool Logged(const std::string& fragment) const;

 private:
  void ReadAvailable(int timeoutMs);

  pid_t pid_ = -1;
  int out_ = -1;
  std::string partial_;
  std::vector<std::string> lines_;
  size_t scanned_ = 0;
};

}  // namespace NetTest
