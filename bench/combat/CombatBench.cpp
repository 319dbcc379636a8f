// bench_combat: a match scene on one peer with 16 combatants firing, throwing and striking for 60 s of game
// time. Prints the simulation time of a frame (median, p99, worst), as the wall clock and as the thread's own CPU
// time (which a busy machine's preemption does not inflate), the calls the fight makes and, once the pools are
// warm (after the first 5 s), the copies created per second by name.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <map>
#include <vector>

#include "base/log/Log.h"
#include "engine/core/Application.h"
#include "game/combat/BusyFight.h"

namespace {

constexpr int kCombatants = 16;
constexpr int kFramesPerSecond = 60;
constexpr int kSeconds = 60;
constexpr int kWarmSeconds = 5;

double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t at = std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())));
  return values[at];
}

}  // namespace

int main() {
  Orvane::Testing::BusyFight fight(kCombatants);
  fight.peer().log().SetConsoleLevel(Base::LogLevel::Error);
  if (!fight.Start()) {
    std::fprintf(stderr, "bench_combat: the match did not start\n");
    return 1;
  }
  std::vector<double> frameMs;
  std::vector<double> frameCpuMs;
  frameMs.reserve(kSeconds * kFramesPerSecond);
  frameCpuMs.reserve(kSeconds * kFramesPerSecond);
  std::map<std::string, int> created;
  const char* const kCalls[] = {"Shoot", "Hurt", "MeleeAttack", "ThrowGrenade"};
  std::map<std::string, int> callsBefore;
  for (const char* call : kCalls) callsBefore[call] = fight.CallsReceived(call);
  for (int frame = 0; frame < kSeconds * kFramesPerSecond; ++frame) {
    fight.Drive();
    const auto begin = std::chrono::steady_clock::now();
    const double cpuBegin = ThreadCpuMs();
    fight.Frame();
    frameCpuMs.push_back(ThreadCpuMs() - cpuBegin);
    const auto end = std::chrono::steady_clock::now();
    frameMs.push_back(std::chrono::duration<double, std::milli>(end - begin).count());
    const auto made = fight.TakeCreated();
    if (frame < kWarmSeconds * kFramesPerSecond) continue;
    for (const auto& [name, count] : made) created[name] += count;
  }
  std::printf("combat: %d combatants, %d s of game time at %d frames per second, one peer\n", kCombatants, kSeconds,
              kFramesPerSecond);
  std::printf("  simulation per frame, wall clock: median %.3f ms, p99 %.3f ms, worst %.3f ms\n",
              Percentile(frameMs, 0.5), Percentile(frameMs, 0.99), Percentile(frameMs, 1.0));
  std::printf("  simulation per frame, CPU time:   median %.3f ms, p99 %.3f ms, worst %.3f ms\n",
              Percentile(frameCpuMs, 0.5), Percentile(frameCpuMs, 0.99), Percentile(frameCpuMs, 1.0));
  std::printf("  calls received per second:");
  for (const char* call : kCalls) {
    std::printf(" %s %.1f", call, (fight.CallsReceived(call) - callsBefore[call]) / static_cast<double>(kSeconds));
  }
  std::printf("\n");
  const double warmSeconds = kSeconds - kWarmSeconds;
  int total = 0;
  for (const auto& [name, count] : created) total += count;
  std::printf("  objects created per second once the pools are warm: %.1f\n", total / warmSeconds);
  for (const auto& [name, count] : created) std::printf("    %-24s %.1f/s\n", name.c_str(), count / warmSeconds);
  return 0;
}
