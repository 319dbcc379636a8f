#pragma once
// Where the game's content lives: $ORVANE_DATA_DIR, else the data folder of the source tree it was built from.
#include <filesystem>

namespace Orvane::DataPaths {

std::filesystem::path Root();

}  // namespace Orvane::DataPaths
