#pragma once
// One object of a drawn hierarchy as content: where it sits and what it draws (a flat shape, a soft glow,
// particles, a streak behind it), how it moves by itself (Motion) and, for a short-lived effect, how it lives
// (EffectLife). The combatant's children, the effects, the weapons' looks and the maps' scenery are all written
// this way.
//
//   {"name": "Flame", "position": [0, -1], "rotation": 0, "scale": [1, 1], "active": true,
//    "shape": {"kind": "polygon", "points": [[0, 0], [1, 0], [0, 1]], "color": "#FFB347D0", "sortingOrder": 4},
//    "glow": {"radius": 0.5, "ring": 0, "core": 0, "color": "#FFB34760", "sortingOrder": 3},
//    "particles": {"rate": 30, "lifetime": [0.2, 0.4], "speed": [1, 2], "angle": -90, "spread": 15, ...},
//    "motion": {"bob": [0, 0.1], "bobPeriod": 2, "spin": 90, "pulseScale": 0.1, "pulseAlpha": 0.3, "pulsePeriod": 1},
//    "trail": {"seconds": 0.1, "width": 0.05, "endWidth": 0, "color": "#FFE9A0", "endColor": "#FFE9A000", ...},
//    "motion": {..., "roll": 0.16},
//    "life": {"duration": 0.4, "scaleFrom": 0.6, "scaleTo": 1.4, "fadeFrom": 0.3, "hold": false},
//    "children": [...]}
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Mathf.h"
#include "engine/render/Color.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ShapeRenderer.h"
#include "game/fx/EffectLife.h"
#include "game/session/JsonData.h"

namespace Engine {
class Object;
class Scene;
class Transform;
}  // namespace Engine

namespace Orvane {

struct LookShape {
  Engine::ShapeRenderer::Kind kind = Engine::ShapeRenderer::Kind::Rectangle;
  Engine::Vec2 size{1.0f};
  float radius = 0.5f;
  std::vector<Engine::Vec2> points;
  bool filled = true;
  float lineWidth = 0.05f;
  Engine::Color color = Engine::Color::White();
  int sortingOrder = 0;
};

struct LookGlow {
  float radius = 0.5f;
  float ring = 0.0f;
  float core = 0.0f;
  Engine::Color color = Engine::Color::White();
  int sortingOrder = 0;
};

struct LookParticles {
  /// Most particles one system may keep.
  static constexpr int kMaxCapacity = 512;
  Engine::ParticleSettings settings;
  bool emitting = true;
  int sortingOrder = 0;
};

/// A streak behind a moving object (Trail).
struct LookTrail {
  float seconds = 0.15f;
  float width = 0.06f;
  float endWidth = 0.0f;
  Engine::Color color = Engine::Color::White();
  Engine::Color endColor{255, 255, 255, 0};
  float minSpacing = 0.02f;
  int sortingOrder = 0;
};

/// Motion of its own (Motion); every amount 0 leaves that part still.
struct LookMotion {
  Engine::Vec2 bob{0.0f};
  float bobPeriod = 2.0f;
  float spin = 0.0f;
  float pulseScale = 0.0f;
  float pulseAlpha = 0.0f;
  float pulsePeriod = 1.0f;
  float roll = 0.0f;
};

struct LookNode {
  std::string name;
  Engine::Vec2 position{0.0f};
  float rotation = 0.0f;
  Engine::Vec2 scale{1.0f};
  bool active = true;
  /// Names the owner's reference to this object (the combatant's fields); read, not interpreted, here.
  std::string field;
  std::optional<LookShape> shape;
  std::optional<LookGlow> glow;
  std::optional<LookParticles> particles;
  std::optional<LookTrail> trail;
  std::optional<LookMotion> motion;
  /// The life of a short effect; "hold" is its End::Hold.
  std::optional<EffectLifeSettings> life;
  /// With a life, the effect's own sound, which its user plays where the effect happens; empty for none. Not read
  /// here: only the fight's effects have one (WeaponCatalog reads their "sound").
  std::string sound;
  std::vector<LookNode> children;

  /// Reads one node; on a fault returns false with `error` naming the node and field after `context`.
  static bool Read(const JsonData::Json& json, LookNode& node, std::string& error, const std::string& context);
  /// Reads the array `field` of `root` (missing: none).
  static bool ReadAll(const JsonData::Json& root, const char* field, std::vector<LookNode>& out, std::string& error,
                      const std::string& context);

  using BuiltFn = std::function<void(Engine::Object&, const LookNode&)>;

  /// Builds the node and its children under `parent` (none: at the scene's top), placed as the node says;
  /// `built` is told of every object made, children before their parent, each before it takes its node's
  /// active state.
  Engine::Object& Build(Engine::Scene& scene, Engine::Transform* parent, const BuiltFn& built = {}) const;
  /// Gives an existing object what the node draws and does, and the node's children; its placement and name
  /// stay (a template's root, placed by whoever instantiates it).
  void Dress(Engine::Object& object, const BuiltFn& built = {}) const;
};

}  // namespace Orvane
