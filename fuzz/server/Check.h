#pragma once
// A broken invariant ends the run with a line saying which, so a crash report tells what failed.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace ServerFuzz {

[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "server fuzz: invariant broken: %s\n", what.c_str());
  std::abort();
}

}  // namespace ServerFuzz

// A macro, so the message is built only when the check fails.
#define CHECK(holds, what)                  \
  do {                                      \
    if (!(holds)) ::ServerFuzz::Fail(what); \
  } while (0)
