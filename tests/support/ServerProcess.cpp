/*
 * Spawns the server with its stdout on a pipe and turns what arrives into lines. ReadAvailable is
 * the only reader of the pipe; WaitForLine and Terminate call it repeatedly, so output is
 * collected only while one of them runs. Logged searches the lines gathered so far without reading
 * more. A positive pid_ means there is a child still to be reaped.
 */
#include "support/ServerProcess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace NetTest {

namespace {

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

namespace {

// ORVANE_BIN_DIR names the build folder; without it, the test binary's own folder (build/tests) tells.
std::string BuildDir() {
  if (const char* dir = std::getenv("ORVANE_BIN_DIR")) return dir;
  std::error_code error;
  // Two parents up from build/tests/<binary> is build. If the link cannot be read, the path is
  // empty.
  return std::filesystem::read_symlink("/proc/self/exe", error).parent_path().parent_path().string();
}

}  // namespace

ServerProcess::ServerProcess(const std::vector<std::string>& options) {
  const std::string binary = BuildDir() + "/apps/orvane-server/orvane-server";
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<const char*> argv = {binary.c_str(), "--bind", "127.0.0.1", "--port", "0", "--log-level", "info"};
  for (const std::string& option : options) argv.push_back(option.c_str());
  argv.push_back(nullptr);
  // A failed spawn leaves the pid unspecified, so it is set back to -1 to keep the destructor from
  // signalling some other process.
  if (posix_spawn(&pid_, binary.c_str(), &actions, nullptr, const_cast<char**>(argv.data()), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // The parent must give up its write end, or the pipe would never report end of file after the
  // child exits.
  close(pipeFds[1]);
  out_ = pipeFds[0];
  // Lets the read loop in ReadAvailable end when the pipe is empty instead of blocking past its
  // timeout.
  fcntl(out_, F_SETFL, O_NONBLOCK);
}

ServerProcess::~ServerProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) close(out_);
}

void ServerProcess::ReadAvailable(int timeoutMs) {
  pollfd fd{out_, POLLIN, 0};
  if (out_ < 0 || poll(&fd, 1, timeoutMs) <= 0) return;
  char buf[4096];
  ssize_t n;
  while ((n = read(out_, buf, sizeof buf)) > 0) {
    partial_.append(buf, static_cast<size_t>(n));
    size_t end;
    // One read may hold several lines or only part of one; the unfinished tail stays in partial_
    // until its newline arrives.
    while ((end = partial_.find('\n')) != std::string::npos) {
      lines_.push_back(partial_.substr(0, end));
      partial_.erase(0, end + 1);
    }
  }
}

std::string ServerProcess::WaitForLine(const std::string& fragment, double seconds) {
  const double deadline = Now() + seconds;
  do {
    ReadAvailable(10);
    // scanned_ persists between calls, so each line is examined once. Lines passed over while
    // waiting for one fragment are not found by a later wait; Logged still sees them.
    for (; scanned_ < lines_.size(); ++scanned_) {
      if (lines_[scanned_].find(fragment) != std::string::npos) return lines_[scanned_++];
    }
  } while (Now() < deadline);
  return "";
}

uint16_t ServerProcess::Port() {
  // The match uses up the line, so callers should keep the port: a second call waits for another
  // such line.
  const std::string line = WaitForLine("listening on 127.0.0.1:", 10.0);
  const size_t colon = line.rfind(':');
  return colon == std::string::npos ? 0 : static_cast<uint16_t>(std::atoi(line.c_str() + colon + 1));
}

int ServerProcess::Terminate(double seconds) {
  if (pid_ <= 0) return -1;
  kill(pid_, SIGTERM);
  const double deadline = Now() + seconds;
  int status = 0;
  while (Now() < deadline) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // The child is reaped and its pid may be reused, so the destructor must not signal it. On a
      // timeout pid_ stays set and the destructor kills the child.
      pid_ = -1;
      ReadAvailable(50);
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Keeps emptying the pipe, since a child blocked on a full one could not finish shutting down.
    ReadAvailable(10);
  }
  return -1;
}

bool ServerProcess::Logged(const std::string& fragment) const {
  for (const auto& line : lines_) {
    if (line.find(fragment) != std::string::npos) return true;
  }
  return false;
}

}  // namespace NetTest
