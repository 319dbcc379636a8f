#pragma once
// Shapes as content: the engine's drawn shapes read from the game's JSON files (the combatant's figure, weapons,
// projectiles, effects), and the drawing built from them.
#include <functional>
#include <string>
#include <vector>

#include "engine/math/Mathf.h"
#include "engine/render/Color.h"
#include "engine/render/ShapeRenderer.h"
#include "game/session/JsonData.h"

namespace Engine {
class Object;
}

namespace Orvane::ShapeData {

/// One drawn shape; `color` is "#RRGGBB[AA]" or a colour name.
struct Shape {
  Engine::ShapeRenderer::Kind kind = Engine::ShapeRenderer::Kind::Rectangle;
  Engine::Vec2 size{1.0f};
  float radius = 0.5f;
  std::vector<Engine::Vec2> points;
  bool filled = true;
  float lineWidth = 0.05f;
  std::string color = "white";
  int sortingOrder = 0;
};

/// A shape placed in its parent's space: a drawing is a list of parts.
struct Part {
  Engine::Vec2 position{0.0f};
  /// Degrees about z.
  float rotation = 0.0f;
  Shape shape;
};

/// Reads a "shape" object (its colour must parse); false with `error` naming the field (after `context`).
bool Read(const JsonData::Json& json, Shape& shape, std::string& error, const std::string& context);
/// Reads the array `field` of parts ({"shape": {...}, "position": [x, y], "rotation": degrees}); a missing field
/// reads as empty.
bool ReadParts(const JsonData::Json& root, const char* field, std::vector<Part>& parts, std::string& error,
               const std::string& context);
/// Reads an optional two-number field into `out`; false with `error` when it is present and not two numbers.
bool ReadVec2Field(const JsonData::Json& object, const char* field, Engine::Vec2& out, std::string& error,
                   const std::string& context);

/// A ShapeRenderer on `object` drawing `shape` in `color`.
Engine::ShapeRenderer& AddRenderer(Engine::Object& object, const Shape& shape, Engine::Color color);
/// One child of `parent` per part, each drawing its shape in its own colour.
void Build(Engine::Object& parent, const std::vector<Part>& parts);

}  // namespace Orvane::ShapeData
