#include "game/fx/LookNode.h"

#include <map>

#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/GlowRenderer.h"
#include "game/fx/EffectLife.h"
#include "game/fx/Motion.h"
#include "game/fx/Trail.h"

namespace Orvane {

namespace {

using JsonData::Json;
using JsonData::ReadColor;
using JsonData::ReadOptional;
using JsonData::ReadRange;
using JsonData::ReadVec2;
using JsonData::ReadVec2Field;

// A section of a node ("shape", "glow", ...) read by `read` when present; it must be an object.
template <class T, class Read>
bool ReadSection(const Json& node, const char* field, std::optional<T>& out, std::string& error,
                 const std::string& context, Read read) {
  // An absent section is no fault: the optional stays empty and Dress adds no component for it. A
  // section written as {} does count as present and takes the struct's defaults.
  if (!node.contains(field)) return true;
  const std::string here = context + " " + field;
  if (!node[field].is_object()) {
    error = here + ": not an object";
    return false;
  }
  // Filled apart and moved over only on success, so a section that fails half way leaves `out` as
  // it was.
  T value;
  if (!read(node[field], value, here)) return false;
  out = std::move(value);
  return true;
}

// The kind is read as text first, since it has to be looked up before it can become the enum. The
// other fields are read whatever the kind is, and Dress copies them all to the renderer.
bool ReadShape(const Json& json, LookShape& shape, std::string& error, const std::string& context) {
  using Kind = Engine::ShapeRenderer::Kind;
  static const std::map<std::string, Kind> kinds{
      {"rectangle", Kind::Rectangle}, {"circle", Kind::Circle}, {"polygon", Kind::Polygon}, {"line", Kind::Line}};
  std::string kind = "rectangle";
  if (!ReadOptional(json, "kind", kind, error, context)) return false;
  const auto found = kinds.find(kind);
  // A missing kind is found here as "rectangle", but an unknown one fails the node instead of
  // falling back to it. The match is exact, so "Circle" is refused.
  if (found == kinds.end()) {
    error = context + ": unknown shape kind \"" + kind + "\"";
    return false;
  }
  shape.kind = found->second;
  if (!ReadVec2Field(json, "size", shape.size, error, context) ||
      !ReadOptional(json, "radius", shape.radius, error, context) ||
      !ReadOptional(json, "filled", shape.filled, error, context) ||
      !ReadOptional(json, "lineWidth", shape.lineWidth, error, context) ||
      !ReadColor(json, "color", shape.color, error, context) ||
      !ReadOptional(json, "sortingOrder", shape.sortingOrder, error, context)) {
    return false;
  }
  return JsonData::ReadEach(json, "points", error, [&](const Json& point, size_t) {
    Engine::Vec2 p(0.0f);
    // ReadVec2 takes no error string, so the message is put together here.
    if (!ReadVec2(point, p)) {
      error = context + ": every point must be two numbers";
      return false;
    }
    shape.points.push_back(p);
    return true;
  });
}

bool ReadGlow(const Json& json, LookGlow& glow, std::string& error, const std::string& context) {
  return ReadOptional(json, "radius", glow.radius, error, context) &&
         ReadOptional(json, "ring", glow.ring, error, context) &&
         ReadOptional(json, "core", glow.core, error, context) &&
         ReadColor(json, "color", glow.color, error, context) &&
         ReadOptional(json, "sortingOrder", glow.sortingOrder, error, context);
}

bool ReadParticles(const Json& json, LookParticles& out, std::string& error, const std::string& context) {
  static const std::map<std::string, Engine::ParticleShape> shapes{{"disc", Engine::ParticleShape::Disc},
                                                                   {"square", Engine::ParticleShape::Square},
                                                                   {"streak", Engine::ParticleShape::Streak}};
  Engine::ParticleSettings& s = out.settings;
  std::string shape = "disc";
  if (!ReadOptional(json, "capacity", s.capacity, error, context) ||
      !ReadOptional(json, "rate", s.rate, error, context) || !ReadOptional(json, "burst", s.burst, error, context) ||
      !ReadRange(json, "lifetime", s.lifetime, error, context) || !ReadRange(json, "speed", s.speed, error, context) ||
      !ReadOptional(json, "angle", s.angle, error, context) ||
      !ReadOptional(json, "spread", s.spread, error, context) ||
      !ReadVec2Field(json, "area", s.area, error, context) || !ReadRange(json, "size", s.size, error, context) ||
      !ReadOptional(json, "growth", s.growth, error, context) ||
      !ReadColor(json, "startColor", s.startColor, error, context) ||
      !ReadColor(json, "endColor", s.endColor, error, context) ||
      !ReadVec2Field(json, "gravity", s.gravity, error, context) ||
      !ReadOptional(json, "drag", s.drag, error, context) || !ReadOptional(json, "spin", s.spin, error, context) ||
      !ReadOptional(json, "streak", s.streak, error, context) || !ReadOptional(json, "shape", shape, error, context) ||
      !ReadOptional(json, "soft", s.soft, error, context) ||
      !ReadOptional(json, "emitting", out.emitting, error, context) ||
      !ReadOptional(json, "sortingOrder", out.sortingOrder, error, context)) {
    return false;
  }
  const auto found = shapes.find(shape);
  if (found == shapes.end()) {
    error = context + ": unknown particle shape \"" + shape + "\"";
    return false;
  }
  s.shape = found->second;
  if (s.capacity < 0 || s.capacity > LookParticles::kMaxCapacity || s.burst < 0 || s.rate < 0.0f) {
    error = context + ": capacity must be 0 to " + std::to_string(LookParticles::kMaxCapacity) +
            ", burst and rate not negative";
    return false;
  }
  return true;
}

bool ReadTrail(const Json& json, LookTrail& trail, std::string& error, const std::string& context) {
  if (!ReadOptional(json, "seconds", trail.seconds, error, context) ||
      !ReadOptional(json, "width", trail.width, error, context) ||
      !ReadOptional(json, "endWidth", trail.endWidth, error, context) ||
      !ReadColor(json, "color", trail.color, error, context) ||
      !ReadColor(json, "endColor", trail.endColor, error, context) ||
      !ReadOptional(json, "minSpacing", trail.minSpacing, error, context) ||
      !ReadOptional(json, "sortingOrder", trail.sortingOrder, error, context)) {
    return false;
  }
  if (!(trail.seconds > 0.0f) || trail.width < 0.0f || trail.endWidth < 0.0f) {
    error = context + ": the seconds must be positive and the widths not negative";
    return false;
  }
  return true;
}

bool ReadMotion(const Json& json, LookMotion& motion, std::string& error, const std::string& context) {
  if (!ReadVec2Field(json, "bob", motion.bob, error, context) ||
      !ReadOptional(json, "bobPeriod", motion.bobPeriod, error, context) ||
      !ReadOptional(json, "spin", motion.spin, error, context) ||
      !ReadOptional(json, "pulseScale", motion.pulseScale, error, context) ||
      !ReadOptional(json, "pulseAlpha", motion.pulseAlpha, error, context) ||
      !ReadOptional(json, "pulsePeriod", motion.pulsePeriod, error, context) ||
      !ReadOptional(json, "roll", motion.roll, error, context)) {
    return false;
  }
  if (!(motion.bobPeriod > 0.0f) || !(motion.pulsePeriod > 0.0f) || motion.roll < 0.0f) {
    error = context + ": periods must be positive and the roll radius not negative";
    return false;
  }
  return true;
}

bool ReadLife(const Json& json, EffectLifeSettings& life, std::string& error, const std::string& context) {
  bool hold = false;
  if (!ReadOptional(json, "duration", life.duration, error, context) ||
      !ReadOptional(json, "scaleFrom", life.scaleFrom, error, context) ||
      !ReadOptional(json, "scaleTo", life.scaleTo, error, context) ||
      !ReadOptional(json, "fadeFrom", life.fadeFrom, error, context) ||
      !ReadOptional(json, "hold", hold, error, context)) {
    return false;
  }
  if (hold) life.end = EffectLifeSettings::End::Hold;
  if (!(life.duration > 0.0f) || life.fadeFrom < 0.0f || life.fadeFrom > 1.0f) {
    error = context + ": the duration must be positive and fadeFrom within 0..1";
    return false;
  }
  return true;
}

}  // namespace

bool LookNode::Read(const Json& json, LookNode& node, std::string& error, const std::string& context) {
  if (!json.is_object() || !json.contains("name") || !json["name"].is_string()) {
    error = context + ": needs a \"name\"";
    return false;
  }
  node.name = json["name"].get<std::string>();
  const std::string here = context + " (" + node.name + ")";
  const auto section = [&](auto reader) {
    return [&error, reader](const Json& j, auto& value, const std::string& where) {
      return reader(j, value, error, where);
    };
  };
  return ReadVec2Field(json, "position", node.position, error, here) &&
         ReadOptional(json, "rotation", node.rotation, error, here) &&
         ReadVec2Field(json, "scale", node.scale, error, here) &&
         ReadOptional(json, "active", node.active, error, here) &&
         ReadOptional(json, "field", node.field, error, here) &&
         ReadSection(json, "shape", node.shape, error, here, section(ReadShape)) &&
         ReadSection(json, "glow", node.glow, error, here, section(ReadGlow)) &&
         ReadSection(json, "particles", node.particles, error, here, section(ReadParticles)) &&
         ReadSection(json, "trail", node.trail, error, here, section(ReadTrail)) &&
         ReadSection(json, "motion", node.motion, error, here, section(ReadMotion)) &&
         ReadSection(json, "life", node.life, error, here, section(ReadLife)) &&
         ReadAll(json, "children", node.children, error, here);
}

// Entries read before a fault stay in `out`, so its contents count only when this returns true.
bool LookNode::ReadAll(const Json& root, const char* field, std::vector<LookNode>& out, std::string& error,
                       const std::string& context) {
  // Builds the path that messages carry. With an empty context, entry 0 of "effects" is read as
  // "effects 0"; Read adds the name, giving "effects 0 (LandDust)", and that node's child 1
  // becomes "effects 0 (LandDust) children 1".
  const std::string prefix = context.empty() ? "" : context + " ";
  return JsonData::ReadEach(root, field, error, [&](const Json& entry, size_t i) {
    LookNode node;
    if (!Read(entry, node, error, prefix + field + " " + std::to_string(i))) return false;
    out.push_back(std::move(node));
    return true;
  });
}

// Placement comes before Dress because Motion and EffectLife record the transform they find in
// Awake as their rest state. Placed later, the object would bob around or scale from the wrong
// values.
Engine::Object& LookNode::Build(Engine::Scene& scene, Engine::Transform* parent, const BuiltFn& built) const {
  Engine::Object& object = scene.CreateObject(name, parent);
  Engine::Transform& t = object.transform();
  t.SetLocalPosition({position.x, position.y, 0.0f});
  t.SetLocalRotation(Engine::Mathf::FromEulerZ(rotation));
  t.SetLocalScale({scale.x, scale.y, 1.0f});
  Dress(object, built);
  return object;
}

void LookNode::Dress(Engine::Object& object, const BuiltFn& built) const {
  Engine::Scene& scene = object.scene();
  Engine::Transform& t = object.transform();
  if (glow) {
    auto& renderer = object.AddComponent<Engine::GlowRenderer>();
    renderer.radius = glow->radius;
    renderer.ring = glow->ring;
    renderer.core = glow->core;
    renderer.color = glow->color;
    renderer.sortingOrder = glow->sortingOrder;
  }
  if (shape) {
    auto& renderer = object.AddComponent<Engine::ShapeRenderer>();
    renderer.kind = shape->kind;
    renderer.size = shape->size;
    renderer.radius = shape->radius;
    renderer.points = shape->points;
    renderer.filled = shape->filled;
    renderer.lineWidth = shape->lineWidth;
    renderer.color = shape->color;
    renderer.sortingOrder = shape->sortingOrder;
  }
  if (particles) {
    auto& system = object.AddComponent<Engine::ParticleSystem>();
    system.settings = particles->settings;
    system.emitting = particles->emitting;
    system.sortingOrder = particles->sortingOrder;
  }
  if (trail) {
    auto& streak = object.AddComponent<Trail>();
    streak.seconds = trail->seconds;
    streak.width = trail->width;
    streak.endWidth = trail->endWidth;
    streak.headColor = trail->color;
    streak.endColor = trail->endColor;
    streak.minSpacing = trail->minSpacing;
    streak.sortingOrder = trail->sortingOrder;
  }
  for (const LookNode& child : children) child.Build(scene, &t, built);
  if (motion) {
    auto& moving = object.AddComponent<Motion>();
    moving.bob = motion->bob;
    moving.bobPeriod = motion->bobPeriod;
    moving.spin = motion->spin;
    moving.pulseScale = motion->pulseScale;
    moving.pulseAlpha = motion->pulseAlpha;
    moving.pulsePeriod = motion->pulsePeriod;
    moving.roll = motion->roll;
  }
  if (life) {
    auto& living = object.AddComponent<EffectLife>();
    static_cast<EffectLifeSettings&>(living) = *life;
    if (!sound.empty()) {
      living.aus = &object.AddComponent<Engine::AudioSource>();
      living.aus->clip = sound;
    }
  }
  if (built) built(object, *this);
  object.SetActive(active);
}

}  // namespace Orvane
