#pragma once
// The real orvane-server binary as a child process, with its stdout read line by line.

#include <cstdint>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace NetTest {

class ServerProcess {
 public:
  /// Starts `${ORVANE_BIN_DIR}/apps/orvane-server/orvane-server` on 127.0.0.1 with port 0 and `options`.
  explicit ServerProcess(const std::vector<std::string>& options = {});

  bool Running() const { return process_.Running(); }
  /// Waits (at most `seconds`) for an output line containing `fragment`; returns the line or "".
  std::string WaitForLine(const std::string& fragment, double seconds) {
    return process_.WaitForLine(fragment, seconds);
  }
  /// The port from the "listening on" line; 0 if it did not appear.
  uint16_t Port();
  /// Sends SIGTERM and waits (at most `seconds`) for the exit; returns the exit status or -1.
  int Terminate(double seconds) { return process_.Terminate(seconds); }
  const std::vector<std::string>& Lines() const { return process_.Lines(); }
  bool Logged(const std::string& fragment) const { return process_.Logged(fragment); }

 private:
  ChildProcess process_;
};

}  // namespace NetTest
