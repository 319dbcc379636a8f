/*
 * Draws a jump pad from the clock and one stored moment: Jumped notes when a launch happened, and
 * Draw works out from that how much flare is left. Each Draw builds the whole mesh anew between
 * Begin and Draw on mesh_, with the glow first and the chevrons last. Awake has to register Jumped
 * before a launch can reach it by name.
 */
#include "game/match/JumpPadLook.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Transform.h"
#include "game/session/MatchProtocol.h"

namespace Orvane {

namespace {
constexpr float kFlareSeconds = 0.45f;
constexpr int kChevrons = 3;
constexpr float kChevronCycle = 1.2f;  // seconds for one chevron to rise and fade
constexpr float kRise = 1.6f;          // how high the chevrons climb

Engine::Color Alpha(Engine::Color c, float a) {
  return {c.r, c.g, c.b, static_cast<uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * c.a))};
}
}  // namespace

void JumpPadLook::Awake() { RegisterMethod(MatchProtocol::kJumped, &JumpPadLook::Jumped); }

void JumpPadLook::Jumped() { flaredAt_ = app().time().time; }

void JumpPadLook::Draw(Engine::Painter& painter, const Engine::Projection& projection) const {
  const double now = app().time().time;
  // Falls from 1 at the launch to 0 after kFlareSeconds: 0.09 s after a jump it is 1 - 0.2 = 0.8.
  // The starting value of flaredAt_ lies so far back that a pad not yet used clamps to 0.
  const float flare = std::clamp(1.0f - static_cast<float>(now - flaredAt_) / kFlareSeconds, 0.0f, 1.0f);
  const Engine::Vec2 center(transform().position());
  const float w = size.x * 0.5f;
  const float bottom = center.y - size.y * 0.5f;
  const float plateTop = bottom + std::min(size.y, 0.3f);
  mesh_.Begin(projection);
  mesh_.AddDisc({center.x, plateTop}, w * 1.8f + flare * 1.2f, Alpha(color, 0.22f + 0.4f * flare), Alpha(color, 0.0f));
  mesh_.AddQuad({{center.x - w - 0.12f, bottom}, {center.x + w + 0.12f, bottom}, {center.x + w, plateTop},
                 {center.x - w, plateTop}},
                {plate, plate, plate, plate});
  const Engine::Color lit = Alpha(color, 1.0f);
  mesh_.AddRect({center.x - w, plateTop - 0.07f}, {center.x + w, plateTop}, lit, lit);
  // Chevrons climb from the plate, fading as they rise; a flare sends them faster and brighter.
  const float t = static_cast<float>(now) / kChevronCycle;
  for (int i = 0; i < kChevrons; ++i) {
    // The chevrons share one cycle, a third apart: at t = 0.5 their phases are 0.5, 0.83 and 0.17.
    // The drop back to the plate does not show, because a reaches 0 as the phase nears 1.
    const float phase = std::fmod(t + static_cast<float>(i) / kChevrons, 1.0f);
    const float y = plateTop + 0.1f + phase * kRise;
    const float a = (1.0f - phase) * (0.55f + 0.45f * flare);
    const float half = w * (0.75f - 0.25f * phase);
    const float thick = 0.09f;
    const Engine::Color c = Alpha(color, a);
    mesh_.AddQuad({{center.x - half, y}, {center.x, y + half * 0.55f}, {center.x, y + half * 0.55f + thick},
                   {center.x - half, y + thick}},
                  {c, c, c, c});
    mesh_.AddQuad({{center.x, y + half * 0.55f}, {center.x + half, y}, {center.x + half, y + thick},
                   {center.x, y + half * 0.55f + thick}},
                  {c, c, c, c});
  }
  mesh_.Draw(painter);
}

}  // namespace Orvane
