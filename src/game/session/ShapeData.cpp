/*
 * Turns JSON descriptions of drawn shapes into plain data, and that data into scene objects with
 * renderers. ReadParts walks an array and passes each entry's shape to Read; both stop at the
 * first fault and return false with a message that starts with the caller's context. Build takes
 * the finished list and makes one child object per part, using AddRenderer for the drawing.
 * Colours stay text in the data and become engine colours only in Build.
 */
#include "game/session/ShapeData.h"

#include <map>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"

namespace Orvane::ShapeData {

using JsonData::Json;
using JsonData::ReadOptional;

bool ReadVec2Field(const Json& object, const char* field, Engine::Vec2& out, std::string& error,
                   const std::string& context) {
  // An absent field counts as success and leaves `out` alone, so the caller's default stands.
  if (!object.contains(field)) return true;
  if (JsonData::ReadVec2(object[field], out)) return true;
  error = context + ": \"" + field + "\" must be two numbers";
  return false;
}

// Fills `shape` field by field, so a failure can leave it partly changed. Points are appended to
// those already there, so pass a fresh Shape.
bool Read(const Json& json, Shape& shape, std::string& error, const std::string& context) {
  using Kind = Engine::ShapeRenderer::Kind;
  static const std::map<std::string, Kind> kinds{
      {"rectangle", Kind::Rectangle}, {"circle", Kind::Circle}, {"polygon", Kind::Polygon}, {"line", Kind::Line}};
  if (!json.is_object()) {
    error = context + ": \"shape\" is not an object";
    return false;
  }
  std::string kind = "rectangle";
  if (!ReadOptional(json, "kind", kind, error, context)) return false;
  const auto found = kinds.find(kind);
  if (found == kinds.end()) {
    error = context + ": unknown shape kind \"" + kind + "\"";
    return false;
  }
  shape.kind = found->second;
  if (!ReadVec2Field(json, "size", shape.size, error, context) ||
      !ReadOptional(json, "radius", shape.radius, error, context) ||
      !ReadOptional(json, "filled", shape.filled, error, context) ||
      !ReadOptional(json, "lineWidth", shape.lineWidth, error, context) ||
      !ReadOptional(json, "color", shape.color, error, context) ||
      !ReadOptional(json, "sortingOrder", shape.sortingOrder, error, context)) {
    return false;
  }
  // Refusing a bad colour at load keeps Build's white fallback from hiding it.
  if (!Engine::Color::Parse(shape.color)) {
    error = context + ": \"" + shape.color + "\" is not a colour";
    return false;
  }
  return JsonData::ReadEach(json, "points", error, [&](const Json& point, size_t) {
    Engine::Vec2 p(0.0f);
    if (!JsonData::ReadVec2(point, p)) {
      error = context + ": every point must be two numbers";
      return false;
    }
    shape.points.push_back(p);
    return true;
  });
}

bool ReadParts(const Json& root, const char* field, std::vector<Part>& parts, std::string& error,
               const std::string& context) {
  return JsonData::ReadEach(root, field, error, [&](const Json& entry, size_t i) {
    // Context "axe", field "parts" and index 2 give "axe parts 2", which prefixes the errors of
    // nested fields too.
    const std::string here = context + " " + field + " " + std::to_string(i);
    // This must come before entry["shape"] below, which reads the key without checking that it
    // exists.
    if (!entry.is_object() || !entry.contains("shape")) {
      error = here + ": needs a \"shape\"";
      return false;
    }
    Part part;
    if (!ReadVec2Field(entry, "position", part.position, error, here) ||
        !ReadOptional(entry, "rotation", part.rotation, error, here) ||
        !Read(entry["shape"], part.shape, error, here)) {
      return false;
    }
    // Added only once the whole entry is read; parts before a faulty entry remain in the list.
    parts.push_back(std::move(part));
    return true;
  });
}

// Draws in the `color` argument and ignores shape.color, so a caller can tint a shape without
// altering its data.
Engine::ShapeRenderer& AddRenderer(Engine::Object& object, const Shape& shape, Engine::Color color) {
  auto& renderer = object.AddComponent<Engine::ShapeRenderer>();
  renderer.kind = shape.kind;
  renderer.size = shape.size;
  renderer.radius = shape.radius;
  renderer.points = shape.points;
  renderer.filled = shape.filled;
  renderer.lineWidth = shape.lineWidth;
  renderer.color = color;
  renderer.sortingOrder = shape.sortingOrder;
  return renderer;
}

void Build(Engine::Object& parent, const std::vector<Part>& parts) {
  for (size_t i = 0; i < parts.size(); ++i) {
    // Under a parent named "Axe" the children are "AxePart0", "AxePart1" and so on.
    Engine::Object& part = parent.scene().CreateObject(parent.name() + "Part" + std::to_string(i), &parent.transform());
    part.transform().SetLocalPosition({parts[i].position.x, parts[i].position.y, 0.0f});
    part.transform().SetLocalRotation(Engine::Mathf::FromEulerZ(parts[i].rotation));
    AddRenderer(part, parts[i].shape, Engine::Color::Parse(parts[i].shape.color).value_or(Engine::Color::White()));
  }
}

}  // namespace Orvane::ShapeData
