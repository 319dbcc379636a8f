/*
 * Turns the "art" section into settings and the settings into scene objects. Read checks the
 * values first, and the builders rely on those checks, for instance on positive widths to reach
 * the end of their loops. BuildBackdrop then creates the sky, the stars, the lights, the scenery
 * layers and the ambient nodes under one root, while DressBlock and DressPad add a look to objects
 * that already exist. Shapes are placed by Dice, seeded from the layer or from the star count, so
 * the number and order of draws are part of how a map looks: one draw more or less moves
 * everything that follows it.
 */
#include "game/match/MapArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "game/match/JumpPadLook.h"
#include "game/match/MapData.h"
#include "game/match/SceneryLayer.h"
#include "game/match/SkyBackdrop.h"

namespace Orvane {

namespace {

using JsonData::Json;
using JsonData::ReadColor;
using JsonData::ReadOptional;
using JsonData::ReadRange;

// Draw order of the backdrop, far to near; everything of the map stays behind the combatants (0 and up).
constexpr int kSkyOrder = -100;
// The layer at place i in the sorted list gets -90 + i, so up to 70 layers stay below kBlockOrder.
constexpr int kFirstLayerOrder = -90;
constexpr int kBlockOrder = -20;
// Above kBlockOrder, so a pad shows in front of the platform it stands on.
constexpr int kPadOrder = -15;

// A small generator of our own: the standard distributions differ between libraries, the map must not.
class Dice {
 public:
  // The + 1 gives seed 0 the state 1; from a state of 0 the shifts and xors in Unit would give 0
  // for ever. The multiplication spreads neighbouring seeds far apart.
  explicit Dice(uint32_t seed) : state_(seed * 2654435761u + 1u) {}
  float Unit() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // Keeps the upper 24 bits, which a float holds exactly, so the result is at least 0 and stays
    // below 1.
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
  }
  // Takes exactly one draw, even when both ends are equal. For the range {2, 6} a draw of 0.25
  // gives 3.
  float In(Engine::Vec2 range) { return range.x + (range.y - range.x) * Unit(); }

 private:
  uint32_t state_;
};

Engine::Color WithAlpha(Engine::Color c, uint8_t a) { return {c.r, c.g, c.b, a}; }

bool ReadKind(const Json& json, MapArt::LayerKind& kind, std::string& error, const std::string& context) {
  static const std::pair<const char*, MapArt::LayerKind> kKinds[] = {
      {"ridge", MapArt::LayerKind::Ridge},   {"mesas", MapArt::LayerKind::Mesas},
      {"towers", MapArt::LayerKind::Towers}, {"stacks", MapArt::LayerKind::Stacks},
      {"clouds", MapArt::LayerKind::Clouds}};
  // Starts as a valid name, so the search below succeeds if the read leaves it as it is.
  std::string name = "ridge";
  if (!ReadOptional(json, "kind", name, error, context)) return false;
  for (const auto& [text, value] : kKinds) {
    if (name == text) {
      kind = value;
      return true;
    }
  }
  error = context + ": \"kind\" must be ridge, mesas, towers, stacks or clouds";
  return false;
}

bool ReadLayer(const Json& json, MapArt::Layer& layer, std::string& error, const std::string& context) {
  if (!json.is_object()) {
    error = context + ": must be an object";
    return false;
  }
  if (!ReadKind(json, layer.kind, error, context) || !ReadOptional(json, "depth", layer.depth, error, context) ||
      !ReadColor(json, "color", layer.color, error, context) || !ReadColor(json, "rim", layer.rim, error, context) ||
      !ReadOptional(json, "base", layer.base, error, context) ||
      !ReadRange(json, "height", layer.height, error, context) ||
      !ReadRange(json, "width", layer.width, error, context) ||
      !ReadOptional(json, "count", layer.count, error, context) ||
      !ReadOptional(json, "drift", layer.drift, error, context) ||
      !ReadOptional(json, "seed", layer.seed, error, context)) {
    return false;
  }
  // The builders step across the map by these widths, so a width of 0 could keep BuildRidge at the
  // same x without end. The cap on count bounds the clouds, which take three pieces each: 600 at
  // most.
  if (layer.depth < 0.0f || layer.depth > 1.0f || layer.width.x <= 0.0f || layer.width.y <= 0.0f ||
      layer.height.x < 0.0f || layer.count < 0 || layer.count > 200) {
    error = context + ": needs a depth in [0, 1], positive widths, heights of 0 or more and a count up to 200";
    return false;
  }
  return true;
}

bool ReadLight(const Json& json, MapArt::Light& light, std::string& error, const std::string& context) {
  if (!json.is_object() || !JsonData::ReadVec2Field(json, "at", light.at, error, context) ||
      !ReadOptional(json, "radius", light.radius, error, context) ||
      !ReadColor(json, "color", light.color, error, context) ||
      !ReadOptional(json, "core", light.core, error, context) ||
      !ReadColor(json, "coreColor", light.coreColor, error, context) ||
      !ReadOptional(json, "depth", light.depth, error, context)) {
    // Keeps a message that a field reader has already set; the general one is for an entry that is
    // not an object, where no reader has run.
    if (error.empty()) error = context + ": must be an object";
    return false;
  }
  if (light.radius <= 0.0f || light.core < 0.0f || light.depth < 0.0f || light.depth > 1.0f) {
    error = context + ": needs a positive radius, a core of 0 or more and a depth in [0, 1]";
    return false;
  }
  return true;
}

bool ReadStyle(const Json& root, const char* field, BlockStyle& style, std::string& error) {
  // The section is optional: without it the style keeps the values it came with.
  if (!root.contains(field)) return true;
  const Json& json = root[field];
  const std::string context = field;
  if (!json.is_object()) {
    error = context + ": must be an object";
    return false;
  }
  static const std::pair<const char*, BlockStyle::Detail> kDetails[] = {
      {"none", BlockStyle::Detail::None},     {"rivets", BlockStyle::Detail::Rivets},
      {"stripes", BlockStyle::Detail::Stripes}, {"strata", BlockStyle::Detail::Strata},
      {"windows", BlockStyle::Detail::Windows}};
  std::string detail = "none";
  if (!ReadColor(json, "fill", style.fill, error, context) || !ReadColor(json, "top", style.top, error, context) ||
      !ReadColor(json, "edge", style.edge, error, context) || !ReadColor(json, "shade", style.shade, error, context) ||
      !ReadColor(json, "detailColor", style.detailColor, error, context) ||
      !ReadOptional(json, "detail", detail, error, context)) {
    return false;
  }
  // An unknown name falls through to the error below; by then the colours have already been
  // written to style.
  for (const auto& [text, value] : kDetails) {
    if (detail == text) {
      style.detail = value;
      return true;
    }
  }
  error = context + ": \"detail\" must be none, rivets, stripes, strata or windows";
  return false;
}

// The layers are laid out across this much on either side of the map's centre: enough for the view to reach
// the edge of the map's reach at any depth.
float LayerReach(const MapData& map) { return map.bounds.x * 2.0f + 24.0f; }

// Every far thing reaches this far below its foot, so no sky shows under it whatever the view.
constexpr float kFootDepth = 40.0f;

// Draws the ridge as a row of quads in which each right-hand peak is the next left-hand one, so
// the outline has no gaps. With a base of -6 and heights from 3 to 8 the peaks lie between -3 and
// 2 and the feet at -46. The last quad may run past right, which leaves no hole at the edge.
void BuildRidge(SceneryLayer& out, const MapArt::Layer& layer, float left, float right) {
  Dice dice(layer.seed);
  float x = left;
  float y = layer.base + dice.In(layer.height);
  while (x < right) {
    const float nextX = x + dice.In(layer.width);
    const float nextY = layer.base + dice.In(layer.height);
    const float foot = layer.base - kFootDepth;
    out.AddQuad({x, foot}, {nextX, foot}, {nextX, nextY}, {x, y}, layer.color);
    // The lit rim on the slopes that face up and left, towards the light.
    const float rim = 0.12f;
    // A falling slope gets the same strip in the layer's own colour, where it merges with the
    // body. The strip lies inside the outline, so the peaks keep their height.
    out.AddQuad({x, y - rim}, {nextX, nextY - rim}, {nextX, nextY}, {x, y}, nextY > y ? layer.rim : layer.color);
    x = nextX;
    y = nextY;
  }
}

// Draws flat-topped blocks with sides that lean in by a fifth of the width: a top 4 wide stands on
// a foot 5.6 wide.
void BuildMesas(SceneryLayer& out, const MapArt::Layer& layer, float left, float right) {
  Dice dice(layer.seed);
  for (float x = left; x < right;) {
    const float width = dice.In(layer.width);
    const float height = dice.In(layer.height);
    const float slope = width * 0.2f;
    const float top = layer.base + height;
    const float foot = layer.base - kFootDepth;
    out.AddQuad({x - slope, foot}, {x + width + slope, foot}, {x + width, top}, {x, top}, layer.color);
    out.AddQuad({x, top - 0.18f}, {x + width, top - 0.18f}, {x + width, top}, {x, top}, layer.rim);
    // The gap is drawn between 0.5 and the largest width. Both are above 0, so x moves on even
    // when the widths are tiny.
    x += width + dice.In({0.5f, layer.width.y});
  }
}

// Draws towers and stacks with the same bodies and spacing; the flag decides only what is put on
// them. The two kinds use different numbers of draws, so the same seed gives them different
// skylines after the first body.
void BuildTowers(SceneryLayer& out, const MapArt::Layer& layer, float left, float right, bool stacks) {
  Dice dice(layer.seed);
  for (float x = left; x < right;) {
    const float width = dice.In(layer.width);
    const float top = layer.base + dice.In(layer.height);
    const float foot = layer.base - kFootDepth;
    out.AddRect({x, foot}, {x + width, top}, layer.color);
    if (stacks) {
      // A chimney: a collar near the top and a furnace glow at its mouth, breathing slowly.
      out.AddRect({x - 0.15f, top - 0.5f}, {x + width + 0.15f, top - 0.3f}, layer.color);
      // A braced initializer is evaluated from left to right, so the draw for period comes before
      // the one for phase. Plain function arguments would not promise that order, and the map
      // could then differ between compilers.
      out.AddLight({.at = {x + width * 0.5f, top + 0.1f}, .size = 0.08f, .color = layer.rim,
                    .glow = width * 1.8f, .period = 2.0f + dice.Unit() * 2.0f, .phase = dice.Unit(), .flicker = 0.6f});
    } else {
      // Windows in a grid, a few of them lit, and a red lamp on the roof that blinks.
      for (float wy = top - 0.6f; wy > layer.base; wy -= 0.7f) {
        for (float wx = x + 0.25f; wx + 0.2f < x + width - 0.15f; wx += 0.55f) {
          // Each place costs one draw and a lit one three more, so changing the grid or this share
          // also changes the towers that follow. About one lit window in five flickers strongly.
          if (dice.Unit() < 0.3f) {
            out.AddLight({.at = {wx + 0.1f, wy}, .size = 0.09f, .color = layer.rim, .period = 5.0f + dice.Unit() * 6.0f,
                          .phase = dice.Unit(), .flicker = dice.Unit() < 0.2f ? 0.8f : 0.1f});
          }
        }
      }
      // The lamps share one period but not one phase, so the roofs do not blink together.
      out.AddLight({.at = {x + width * 0.5f, top + 0.15f}, .size = 0.07f, .color = {255, 90, 90, 255}, .glow = 0.5f,
                    .period = 1.6f, .phase = dice.Unit(), .flicker = 0.9f});
    }
    x += width + dice.In({0.3f, layer.width.y});
  }
}

void BuildClouds(SceneryLayer& out, const MapArt::Layer& layer, float left, float right) {
  Dice dice(layer.seed);
  const int count = layer.count;
  for (int i = 0; i < count; ++i) {
    // Splits the width into count equal slots and puts one cloud at a random place in each, so
    // they cannot all gather at one side. From -50 to 50 with 4 clouds, cloud 1 and a draw of 0.5
    // give -50 + 100 × 1.5 / 4 = -12.5. With a count of 0 the loop does not run, so nothing is
    // divided by 0.
    const float x = left + (right - left) * (static_cast<float>(i) + dice.Unit()) / static_cast<float>(count);
    const float y = layer.base + dice.In(layer.height);
    const float width = dice.In(layer.width);
    // A long flat band of a cloud: a few overlapping lozenges.
    for (int k = 0; k < 3; ++k) {
      // The outer pieces sit 0.3 of the width to either side and reach 0.32 further, so a cloud of
      // width 10 spans 12.4 in all. The middle one is larger and a little higher.
      const float cx = x + (static_cast<float>(k) - 1.0f) * width * 0.3f;
      const float cy = y + (k == 1 ? 0.15f : 0.0f);
      const float w = width * (k == 1 ? 0.45f : 0.32f);
      const float h = 0.25f + 0.2f * dice.Unit();
      const Engine::Vec2 piece[6] = {{cx - w, cy},           {cx - w * 0.6f, cy - h}, {cx + w * 0.6f, cy - h},
                                     {cx + w, cy},           {cx + w * 0.6f, cy + h}, {cx - w * 0.6f, cy + h}};
      // For clouds the rim colour fills the middle piece.
      out.AddPiece(piece, k == 1 ? layer.rim : layer.color);
    }
  }
}

}  // namespace

// Overwrites the values already in art, which serve as the defaults. After a failure art may be
// partly filled and should be dropped. error has to be empty on entry, since some messages below
// are set only if nothing is there yet.
bool MapArt::Read(const Json& json, MapArt& art, std::string& error) {
  const std::string context = "art";
  if (!json.is_object()) {
    error = "\"art\" must be an object";
    return false;
  }
  if (json.contains("sky")) {
    const Json& sky = json["sky"];
    const std::string at = context + " sky";
    // The height is tested last, after any value from the file has replaced the default, so the
    // check covers both.
    if (!sky.is_object() || !ReadColor(sky, "top", art.skyTop, error, at) ||
        !ReadColor(sky, "horizon", art.skyHorizon, error, at) ||
        !ReadOptional(sky, "horizonY", art.horizonY, error, at) ||
        !ReadOptional(sky, "height", art.skyHeight, error, at) || art.skyHeight <= 0.0f) {
      if (error.empty()) error = at + ": must be an object with a positive \"height\"";
      return false;
    }
  }
  if (json.contains("stars")) {
    const Json& stars = json["stars"];
    const std::string at = context + " stars";
    if (!stars.is_object() || !ReadOptional(stars, "count", art.stars, error, at) ||
        !ReadColor(stars, "color", art.starColor, error, at) ||
        !ReadOptional(stars, "above", art.starsAbove, error, at) || art.stars < 0 || art.stars > 500) {
      if (error.empty()) error = at + ": must be an object with a count from 0 to 500";
      return false;
    }
  }
  // Starts each entry from a fresh Light, so no value carries over from the one before. The index
  // goes into the message, as in "art lights 2".
  const auto readLights = [&](const Json& entry, size_t i) {
    Light light;
    if (!ReadLight(entry, light, error, context + " lights " + std::to_string(i))) return false;
    art.lights.push_back(light);
    return true;
  };
  const auto readLayers = [&](const Json& entry, size_t i) {
    Layer layer;
    if (!ReadLayer(entry, layer, error, context + " layers " + std::to_string(i))) return false;
    art.layers.push_back(layer);
    return true;
  };
  // The chain stops at the first failure, so error describes that fault and no later reader can
  // replace it.
  return JsonData::ReadEach(json, "lights", error, readLights) &&
         JsonData::ReadEach(json, "layers", error, readLayers) && ReadStyle(json, "platforms", art.platforms, error) &&
         ReadStyle(json, "walls", art.walls, error) && ReadColor(json, "pads", art.pads, error, context) &&
         LookNode::ReadAll(json, "ambient", art.ambient, error, context);
}

void MapArt::BuildBackdrop(Engine::Scene& scene, Engine::Transform& root, const MapData& map) const {
  const Engine::Vec2 center = map.boundOffset;
  Engine::Object& sky = scene.CreateObject("Sky", &root);
  auto& gradient = sky.AddComponent<SkyBackdrop>();
  gradient.top = skyTop;
  gradient.horizon = skyHorizon;
  gradient.horizonY = horizonY;
  gradient.height = skyHeight;
  gradient.anchor = center;
  gradient.sortingOrder = kSkyOrder;

  // Stars and the far lights sit almost still with the view; the stars twinkle, each at its own pace.
  Engine::Object& heavens = scene.CreateObject("Heavens", &root);
  auto& far = heavens.AddComponent<SceneryLayer>();
  far.depth = 0.95f;
  far.anchor = center;
  far.sortingOrder = kSkyOrder + 1;
  // The seed comes from the star count: the same count gives the same sky, and one star more
  // rearranges all of them.
  Dice dice(7u + static_cast<uint32_t>(stars));
  const float reach = LayerReach(map);
  for (int i = 0; i < stars; ++i) {
    // Stars spread over 0.6 of the reach to either side: with bounds.x = 20 the reach is 64 and
    // the stars stay within 38.4 of the centre.
    const Engine::Vec2 at{center.x + (dice.Unit() * 2.0f - 1.0f) * reach * 0.6f,
                          starsAbove + dice.Unit() * (skyHeight + map.bounds.y)};
    // One draw sets size, opacity and glow together, so the larger stars are also the brighter
    // ones. A value of 0.5 gives size 0.05 and 70% of the colour's alpha, 140 out of 200; only
    // those above 0.85 get a glow.
    const float bright = dice.Unit();
    far.AddLight({.at = at, .size = 0.03f + 0.04f * bright,
                  .color = WithAlpha(starColor, static_cast<uint8_t>(starColor.a * (0.4f + 0.6f * bright))),
                  .glow = bright > 0.85f ? 0.25f : 0.0f, .period = 2.0f + dice.Unit() * 4.0f, .phase = dice.Unit(),
                  .flicker = 0.6f});
  }
  for (const Light& light : lights) {
    Engine::Object& object = scene.CreateObject("Light", &root);
    auto& glow = object.AddComponent<SceneryLayer>();
    glow.depth = light.depth;
    glow.anchor = center;
    glow.sortingOrder = kSkyOrder + 2;
    glow.AddGlow({.at = light.at, .radius = light.radius, .color = light.color, .core = light.core,
                  .coreColor = light.coreColor});
  }

  // The layers, drawn far first, each with its own slide.
  std::vector<const Layer*> ordered;
  // Sorts pointers, because this method is const and the layers must keep their order in the file.
  for (const Layer& layer : layers) ordered.push_back(&layer);
  // Larger depth comes first and so gets the lower sorting order. The sort is stable so that
  // layers of equal depth keep their order in the file: depths 0.4, 0.85, 0.4 are drawn as the
  // second, the first, then the third.
  std::stable_sort(ordered.begin(), ordered.end(), [](const Layer* a, const Layer* b) { return a->depth > b->depth; });
  for (size_t i = 0; i < ordered.size(); ++i) {
    const Layer& layer = *ordered[i];
    Engine::Object& object = scene.CreateObject("Scenery" + std::to_string(i), &root);
    auto& scenery = object.AddComponent<SceneryLayer>();
    scenery.depth = layer.depth;
    scenery.anchor = center;
    scenery.sortingOrder = kFirstLayerOrder + static_cast<int>(i);
    const float left = center.x - reach;
    const float right = center.x + reach;
    switch (layer.kind) {
      case LayerKind::Ridge:
        BuildRidge(scenery, layer, left, right);
        break;
      case LayerKind::Mesas:
        BuildMesas(scenery, layer, left, right);
        break;
      case LayerKind::Towers:
      case LayerKind::Stacks:
        BuildTowers(scenery, layer, left, right, layer.kind == LayerKind::Stacks);
        break;
      case LayerKind::Clouds:
        BuildClouds(scenery, layer, left, right);
        // Drift and wrap are set for clouds alone; a drift given for another kind has no effect.
        // The wrap length equals the width the clouds were laid out over, so the slots stay evenly
        // spaced across the seam.
        scenery.drift = layer.drift;
        scenery.wrap = right - left;
        break;
    }
  }
  for (const LookNode& node : ambient) {
    Engine::Object& object = node.Build(scene, &root);
    // Set after Build, so that the node's position counts from the map's centre and not from the
    // world's origin.
    object.transform().SetPosition({center.x + node.position.x, center.y + node.position.y, 0.0f});
  }
}

void MapArt::DressBlock(Engine::Object& block, Engine::Vec2 size, bool wall) const {
  auto& look = block.AddComponent<BlockLook>();
  look.size = size;
  look.style = wall ? walls : platforms;
  look.sortingOrder = kBlockOrder;
}

void MapArt::DressPad(Engine::Object& pad, Engine::Vec2 size) const {
  auto& look = pad.AddComponent<JumpPadLook>();
  look.size = size;
  look.color = pads;
  look.sortingOrder = kPadOrder;
}

}  // namespace Orvane
