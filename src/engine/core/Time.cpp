#include "engine/core/Time.h"

#include <charconv>
#include <cmath>

namespace Engine {

double Time::Seconds(float seconds) {
  if (!std::isfinite(seconds)) return static_cast<double>(seconds);
  // The shortest decimal that reads back as this float is the number that was written.
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, seconds);
  double value = static_cast<double>(seconds);
  std::from_chars(text, written.ptr, value);
  return value;
}

}  // namespace Engine
