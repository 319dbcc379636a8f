#pragma once
// The combatant template as content (data/combatant.json): the body, collider and ground probe, the children
// the code addresses by index or by field, drawn with simple shapes, and one look per character (the figure in
// that character's colours). Every combatant template name builds the same object; the look worn follows the
// owner's chosen character.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Mathf.h"
#include "engine/render/ShapeRenderer.h"
#include "game/session/CharacterData.h"

namespace Engine {
class AnimatorController;
class Object;
}  // namespace Engine

namespace Orvane {

class GameApplication;

class CombatantTemplate {
 public:
  /// One drawn shape; `color` is "#RRGGBB[AA]", a colour name, or the name of a look's colour ("body").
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
  /// One object of the hierarchy; `field` names the combatant's reference to it.
  struct Node {
    std::string name;
    Engine::Vec2 position{0.0f};
    bool active = true;
    std::string field;
    std::optional<Shape> shape;
    std::vector<Node> children;
  };

  std::string tag = "Player";
  std::string grenadeTemplate;
  float grenadeThrowForce = 20.0f;
  std::string emotePopupTemplate;
  std::vector<std::string> hurtSFX;
  std::string throwGrenadeSFX;
  std::string UseHealthkitSFX;
  /// The animation state machine of child 0, relative to the data folder.
  std::string animator;
  float mass = 1.0f;
  float gravityScale = 1.0f;
  bool freezeRotation = true;
  Engine::Vec2 colliderSize{1.0f};
  Engine::Vec2 colliderOffset{0.0f};
  float colliderFriction = 0.0f;
  float groundCheckerRadius = 0.25f;
  Engine::Vec2 groundCheckerOffset{0.0f};
  /// The root's children in order; at least the ones addressed by index.
  std::vector<Node> children;
  /// Drawn once per character under child 0, in each character's colours.
  std::vector<Node> figure;
  /// Per character template name: colour name -> colour.
  std::map<std::string, std::map<std::string, std::string>> looks;

  /// Parses the template; on a fault returns nothing with `error` naming the field.
  static std::optional<CombatantTemplate> Parse(const std::string& json, std::string& error);
  static std::optional<CombatantTemplate> Load(const std::filesystem::path& file, std::string& error);
  static std::filesystem::path DefaultFile();

  /// Registers one builder per name with `app`, each wearing `characters` (in the one character order) and
  /// starting with the look of the character whose template has that name (the first otherwise).
  static void Register(GameApplication& app, const std::vector<std::string>& templateNames,
                       const std::vector<CharacterData>& characters);

  /// Builds the combatant into `root`.
  void Build(Engine::Object& root, const std::vector<CharacterData>& characters, const std::string& templateName,
             const std::shared_ptr<const Engine::AnimatorController>& controller) const;
};

}  // namespace Orvane
