#pragma once
// One entry of the multikill table: the entry for a run of n kills is at index n - 1, clamped to the last.
#include <string>

namespace Orvane {

struct KillData {
  /// Whether the match interface announces this run.
  bool notify = true;
  std::string message;
  /// Points added to the killer's "otherScore".
  int bonusScore = 0;
};

}  // namespace Orvane
