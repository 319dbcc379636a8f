/*
 * Samples keyframed timelines and adds them to a weighted sum. Accumulate evaluates each timeline
 * at one moment and adds its weighted distance from the pose to delta; the pose itself is left for
 * the caller to change. Attachments cannot be blended, so ApplyAttachments simply steps from key
 * to key.
 */
#include "engine/anim/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Skeleton.h"

namespace Engine {

namespace {
// Index of the last key at or before `time`; -1 before the first.
int KeyAt(const std::vector<float>& times, float time) {
  // When several keys share a time, upper_bound passes them all and the last one counts.
  const auto after = std::upper_bound(times.begin(), times.end(), time);
  return static_cast<int>(after - times.begin()) - 1;
}

// Brings an angle into -180 up to, but not including, 180: 270 gives 270 - 360 * floor(450 / 360)
// = -90.
float ShortestTurn(float degrees) { return degrees - 360.0f * std::floor((degrees + 180.0f) / 360.0f); }
}  // namespace

void Animation::Evaluate(const Timeline& t, float time, float* out) {
  const int n = t.components;
  const int key = KeyAt(t.times, time);
  if (key < 0 || key + 1 >= static_cast<int>(t.times.size())) {
    const size_t held = key < 0 ? 0 : static_cast<size_t>(key);
    for (int c = 0; c < n; ++c) out[c] = t.values[held * static_cast<size_t>(n) + static_cast<size_t>(c)];
    return;
  }
  const auto k = static_cast<size_t>(key);
  const float span = t.times[k + 1] - t.times[k];
  const float progress = Ease(t.easings[k], span > 0.0f ? (time - t.times[k]) / span : 1.0f);
  for (int c = 0; c < n; ++c) {
    const float a = t.values[k * static_cast<size_t>(n) + static_cast<size_t>(c)];
    const float b = t.values[(k + 1) * static_cast<size_t>(n) + static_cast<size_t>(c)];
    out[c] = a + (b - a) * progress;
  }
}

void Animation::Accumulate(float time, float weight, const std::vector<float>& pose, std::vector<float>& delta,
                           std::vector<float>& reference) const {
  float value[4];
  for (const Timeline& t : timelines) {
    Evaluate(t, time, value);
    if (t.angle) {
      const auto p = static_cast<size_t>(t.property);
      // NaN marks an angle not yet touched in this blend. With reference 170, a key at -170
      // becomes 190, so an even blend gives 180 and not 0.
      if (std::isnan(reference[p])) reference[p] = pose[p] + ShortestTurn(value[0] - pose[p]);
      const float unwrapped = reference[p] + ShortestTurn(value[0] - reference[p]);
      delta[p] += weight * (unwrapped - pose[p]);
      continue;
    }
    for (int c = 0; c < t.components; ++c) {
      const auto p = static_cast<size_t>(t.property + c);
      delta[p] += weight * (value[c] - pose[p]);
    }
  }
}

void Animation::ApplyAttachments(float time, Skeleton& skeleton) const {
  for (const AttachmentTimeline& t : attachments) {
    const int key = KeyAt(t.times, time);
    if (key >= 0) skeleton.ShowAttachment(t.slot, t.names[static_cast<size_t>(key)]);
  }
}

}  // namespace Engine
