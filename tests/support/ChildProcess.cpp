#include "support/ChildProcess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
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

// This process's environment with `extra` on top: an entry of `extra` replaces the one of the same name.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& extra) {
  const auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> result = extra;
  for (char** entry = environ; *entry; ++entry) {
    const std::string inherited = *entry;
    bool replaced = false;
    for (const std::string& given : extra) replaced = replaced || nameOf(given) == nameOf(inherited);
    if (!replaced) result.push_back(inherited);
  }
  return result;
}

}  // namespace

std::string ChildProcess::BuildDir() {
  if (const char* dir = std::getenv("ORVANE_BIN_DIR")) return dir;
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error).parent_path().parent_path().string();
}

ChildProcess::ChildProcess(const std::string& binary, const std::vector<std::string>& args,
                           const std::vector<std::string>& environment) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<const char*> argv = {binary.c_str()};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  const std::vector<std::string> env = EnvironmentWith(environment);
  std::vector<const char*> envp;
  for (const std::string& entry : env) envp.push_back(entry.c_str());
  envp.push_back(nullptr);
  if (posix_spawn(&pid_, binary.c_str(), &actions, nullptr, const_cast<char**>(argv.data()),
                  const_cast<char**>(envp.data())) != 0) {
    pid_ = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  out_ = pipeFds[0];
  fcntl(out_, F_SETFL, O_NONBLOCK);
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) close(out_);
}

void ChildProcess::ReadAvailable(int timeoutMs) {
  pollfd fd{out_, POLLIN, 0};
  if (out_ < 0 || poll(&fd, 1, timeoutMs) <= 0) return;
  char buf[4096];
  ssize_t n;
  while ((n = read(out_, buf, sizeof buf)) > 0) {
    partial_.append(buf, static_cast<size_t>(n));
    size_t end;
    while ((end = partial_.find('\n')) != std::string::npos) {
      lines_.push_back(partial_.substr(0, end));
      partial_.erase(0, end + 1);
    }
  }
}

std::string ChildProcess::WaitForLine(const std::string& fragment, double seconds) {
  const double deadline = Now() + seconds;
  do {
    ReadAvailable(10);
    for (; scanned_ < lines_.size(); ++scanned_) {
      if (lines_[scanned_].find(fragment) != std::string::npos) return lines_[scanned_++];
    }
  } while (Now() < deadline);
  return "";
}

int ChildProcess::WaitForExit(double seconds) {
  if (pid_ <= 0) return -1;
  const double deadline = Now() + seconds;
  int status = 0;
  while (Now() < deadline) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      ReadAvailable(50);
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ReadAvailable(10);
  }
  return -1;
}

int ChildProcess::Terminate(double seconds) {
  if (pid_ <= 0) return -1;
  kill(pid_, SIGTERM);
  return WaitForExit(seconds);
}

bool ChildProcess::Logged(const std::string& fragment) const {
  for (const auto& line : lines_) {
    if (line.find(fragment) != std::string::npos) return true;
  }
  return false;
}

}  // namespace NetTest
