/*
 * Picks the data folder, treating a set but empty environment variable as unset.
 */
#include "game/session/DataPaths.h"

#include <cstdlib>

namespace Orvane::DataPaths {

std::filesystem::path Root() {
  if (const char* overridden = std::getenv("ORVANE_DATA_DIR"); overridden && *overridden) return overridden;
  return ORVANE_DATA_DIR;
}

}  // namespace Orvane::DataPaths
