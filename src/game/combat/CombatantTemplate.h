#pragma once
// The combatant template as content (data/combatant.json): the body, collider, ground probe and physics layer,
// the children the code addresses by index or by field (effects drawn with shapes, glows and particles), and on
// child 0 the skeleton with its animation state machine, in the skin of the character worn. Every combatant
// template name builds the same object; the skin follows the owner's chosen character.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Mathf.h"
#include "game/fx/LookNode.h"
#include "game/session/CharacterData.h"

namespace Engine {
class AnimatorController;
class Object;
}  // namespace Engine

namespace Orvane {

class GameApplication;

class CombatantTemplate {
 public:
  std::string tag = "Player";
  std::string grenadeTemplate;
  /// Template of the melee object, built as the last child.
  std::string meleeWeapon;
  float grenadeThrowForce = 20.0f;
  std::string emotePopupTemplate;
  std::vector<std::string> hurtSFX;
  std::string throwGrenadeSFX;
  std::string UseHealthkitSFX;
  std::string pickupWeaponSFX;
  std::string pickupPowerUpSFX;
  std::string thrustSFX;
  /// The animation state machine of child 0 (which names its skeleton), relative to the data folder.
  std::string animator;
  int lookSortingOrder = 5;
  /// The combatants' physics layer: combatants pass through each other (probes and queries still see them).
  int layer = 8;
  std::string layerName = "Combatant";
  float mass = 1.0f;
  float gravityScale = 1.0f;
  bool freezeRotation = true;
  Engine::Vec2 colliderSize{1.0f};
  Engine::Vec2 colliderOffset{0.0f};
  float colliderFriction = 0.0f;
  float groundCheckerRadius = 0.25f;
  Engine::Vec2 groundCheckerOffset{0.0f};
  /// The root's children in order; at least the ones addressed by index.
  std::vector<LookNode> children;

  /// Parses the template; on a fault returns nothing with `error` naming the field.
  static std::optional<CombatantTemplate> Parse(const std::string& json, std::string& error);
  static std::optional<CombatantTemplate> Load(const std::filesystem::path& file, std::string& error);
  static std::filesystem::path DefaultFile();

  /// Registers one builder per name with `app`, each wearing `characters` (in the one character order) and
  /// starting in the skin of the character whose template has that name (the first otherwise).
  static void Register(GameApplication& app, const std::vector<std::string>& templateNames,
                       const std::vector<CharacterData>& characters);

  /// Builds the combatant into `root`.
  void Build(Engine::Object& root, const std::vector<CharacterData>& characters, const std::string& templateName,
             const std::shared_ptr<const Engine::AnimatorController>& controller) const;
};

}  // namespace Orvane
