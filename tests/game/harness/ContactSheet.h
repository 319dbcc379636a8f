#pragma once
// Close-ups of parts of a peer's scene, drawn off-screen into the cells of one sheet: each shot shows only what
// is drawn under one object (a combatant, a weapon, an effect), through the scene's own renderers, centred
// where the test says. Cells can be compared with each other and the sheet saved as a PNG to look at.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Mathf.h"
#include "engine/render/Color.h"

namespace Engine {
class Object;
class Scene;
class SdlRenderer;
}  // namespace Engine

namespace Orvane::Testing {

class ContactSheet {
 public:
  static constexpr Engine::Color kBackdrop{12, 14, 26, 255};

  /// A sheet of `columns` x `rows` cells of `cellPixels` square, each showing `cellWorld` world units across.
  ContactSheet(int columns, int rows, int cellPixels = 160, float cellWorld = 3.0f);
  ~ContactSheet();

  /// Draws what lies under `subject` (itself and its descendants), centred on `center`, into cell `index`;
  /// the rest of the scene is left out for the shot. Run it with the scene's application current.
  void Shoot(int index, Engine::Scene& scene, const Engine::Object& subject, Engine::Vec2 center);

  /// How many pixels of two cells differ.
  int Differing(int a, int b) const;
  /// How many pixels of a cell are not the backdrop.
  int Drawn(int index) const;
  /// How many pixels of a cell `match` accepts.
  int Count(int index, const std::function<bool(Engine::Color)>& match) const;
  /// Writes the sheet when ORVANE_LOOK_DIR names a folder; true when written or not asked for.
  bool SaveIfAsked(const std::string& name) const;

 private:
  int columns_;
  int rows_;
  int cellPixels_;
  float cellWorld_;
  std::unique_ptr<Engine::SdlRenderer> renderer_;
  std::vector<std::vector<Engine::Color>> cells_;
};

}  // namespace Orvane::Testing
