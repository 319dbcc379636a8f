#pragma once
// A built program of this tree run as a child process, its stdout read line by line; every wait is bounded in
// real time, and a child still running when this goes is killed.

#include <string>
#include <sys/types.h>
#include <vector>

namespace NetTest {

class ChildProcess {
 public:
  /// The build folder: $ORVANE_BIN_DIR, else the one the test binary lies in.
  static std::string BuildDir();

  /// Starts `binary` with `args`; `environment` ("NAME=value") is added to this process's own, replacing what
  /// it names. Its stderr stays this process's.
  ChildProcess(const std::string& binary, const std::vector<std::string>& args,
               const std::vector<std::string>& environment = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Running() const { return pid_ > 0; }
  /// Waits (at most `seconds`) for an output line after those already found containing `fragment`; returns the
  /// line or "".
  std::string WaitForLine(const std::string& fragment, double seconds);
  /// Waits (at most `seconds`) for the exit, reading the output meanwhile; returns the exit status, or -1 when it
  /// did not exit in time or died of a signal.
  int WaitForExit(double seconds);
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
