#pragma once
// The waiting room's record of one bot: one entry of the room's three bot arrays.
#include <string>

#include "engine/math/Mathf.h"

namespace Orvane {

struct Bot {
  std::string name;
  /// x kills, y deaths, z other score; all 0 when the bot is created.
  Engine::Vec3 scores{0.0f, 0.0f, 0.0f};
  /// Index into the character list.
  int characterUsing = 0;
};

}  // namespace Orvane
