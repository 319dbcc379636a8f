/*
 * Each added line raises the version, even when the full list drops its oldest and keeps its size.
 */
#include "game/frontend/StatusBoard.h"

namespace Orvane {

void StatusBoard::Add(const std::string& line) {
  lines_.push_back(line);
  if (lines_.size() > kCapacity) lines_.pop_front();
  ++version_;
}

}  // namespace Orvane
