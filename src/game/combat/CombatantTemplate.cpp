#include "game/combat/CombatantTemplate.h"

#include <functional>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/anim/SkeletonRenderer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/TemplateRegistry.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/bots/AIController.h"
#include "game/combat/CombatantLayout.h"
#include "game/combat/CombatantLook.h"
#include "game/combat/FootstepsAudioManager.h"
#include "game/combat/MovementController.h"
#include "game/combat/PlayerController.h"
#include "game/match/NewBehaviourScript.h"
#include "game/session/DataPaths.h"
#include "game/session/GameApplication.h"
#include "game/session/JsonData.h"

namespace Orvane {

namespace {

using JsonData::Json;
using JsonData::ReadOptional;
using JsonData::ReadVec2Field;

// The combatant's references that a node may fill, by field name.
const std::map<std::string, std::function<void(PlayerController&, Engine::Object&)>>& FieldBinders() {
  // Built once, on first use. FieldsKnown and Build both look names up here, so a new reference
  // that nodes may fill needs just one more entry.
  static const std::map<std::string, std::function<void(PlayerController&, Engine::Object&)>> binders{
      {"weaponHandler", [](PlayerController& p, Engine::Object& o) { p.weaponHandler = &o.transform(); }},
      {"grenadePoint", [](PlayerController& p, Engine::Object& o) { p.grenadePoint = &o.transform(); }},
      {"DirectionArrow", [](PlayerController& p, Engine::Object& o) { p.DirectionArrow = &o; }},
      {"LFogParticles", [](PlayerController& p, Engine::Object& o) { p.LFogParticles = &o; }},
      {"RFogParticles", [](PlayerController& p, Engine::Object& o) { p.RFogParticles = &o; }},
      {"invulnerabilityIndicator", [](PlayerController& p, Engine::Object& o) { p.invulnerabilityIndicator = &o; }},
  };
  return binders;
}

// Every node's field names a reference the combatant has.
bool FieldsKnown(const std::vector<LookNode>& nodes, std::string& error) {
  for (const LookNode& node : nodes) {
    // An empty field means the node fills no reference. Checking names at load time lets Build use
    // at(), which would throw on an unknown one.
    if (!node.field.empty() && !FieldBinders().count(node.field)) {
      error = "node " + node.name + ": no combatant field \"" + node.field + "\"";
      return false;
    }
    // Nested nodes may name fields too, so the check descends; the first unknown name ends the
    // whole search and leaves its message in `error`.
    if (!FieldsKnown(node.children, error)) return false;
  }
  return true;
}

bool ReadSection(const Json& root, const char* field, const std::function<bool(const Json&, const std::string&)>& read,
                 std::string& error) {
  // A missing section counts as success, and what it would have filled keeps the default from the
  // class.
  if (!root.contains(field)) return true;
  if (!root[field].is_object()) {
    error = std::string("\"") + field + "\" is not an object";
    return false;
  }
  return read(root[field], field);
}

}  // namespace

std::optional<CombatantTemplate> CombatantTemplate::Parse(const std::string& json, std::string& error) {
  const std::optional<Json> parsed = JsonData::ParseObject(json, error);
  if (!parsed) return std::nullopt;
  const Json& root = *parsed;
  CombatantTemplate t;
  const bool ok =
      ReadOptional(root, "tag", t.tag, error) && ReadOptional(root, "grenadeTemplate", t.grenadeTemplate, error) &&
      ReadOptional(root, "meleeWeapon", t.meleeWeapon, error) &&
      ReadOptional(root, "grenadeThrowForce", t.grenadeThrowForce, error) &&
      ReadOptional(root, "emotePopupTemplate", t.emotePopupTemplate, error) &&
      ReadOptional(root, "hurtSFX", t.hurtSFX, error) &&
      ReadOptional(root, "throwGrenadeSFX", t.throwGrenadeSFX, error) &&
      ReadOptional(root, "UseHealthkitSFX", t.UseHealthkitSFX, error) &&
      ReadOptional(root, "pickupWeaponSFX", t.pickupWeaponSFX, error) &&
      ReadOptional(root, "pickupPowerUpSFX", t.pickupPowerUpSFX, error) &&
      ReadOptional(root, "thrustSFX", t.thrustSFX, error) &&
      ReadOptional(root, "animator", t.animator, error) &&
      ReadOptional(root, "lookSortingOrder", t.lookSortingOrder, error) &&
      ReadSection(root, "layer",
                  [&](const Json& layer, const std::string& context) {
                    return ReadOptional(layer, "index", t.layer, error, context) &&
                           ReadOptional(layer, "name", t.layerName, error, context);
                  },
                  error) &&
      ReadSection(root, "body",
                  [&](const Json& body, const std::string& context) {
                    return ReadOptional(body, "mass", t.mass, error, context) &&
                           ReadOptional(body, "gravityScale", t.gravityScale, error, context) &&
                           ReadOptional(body, "freezeRotation", t.freezeRotation, error, context);
                  },
                  error) &&
      ReadSection(root, "collider",
                  [&](const Json& collider, const std::string& context) {
                    return ReadVec2Field(collider, "size", t.colliderSize, error, context) &&
                           ReadVec2Field(collider, "offset", t.colliderOffset, error, context) &&
                           ReadOptional(collider, "friction", t.colliderFriction, error, context);
                  },
                  error) &&
      ReadSection(root, "groundProbe",
                  [&](const Json& probe, const std::string& context) {
                    return ReadOptional(probe, "radius", t.groundCheckerRadius, error, context) &&
                           ReadVec2Field(probe, "offset", t.groundCheckerOffset, error, context);
                  },
                  error) &&
      LookNode::ReadAll(root, "children", t.children, error, "") && FieldsKnown(t.children, error);
  if (!ok) return std::nullopt;
  if (t.children.size() < static_cast<size_t>(CombatantLayout::kAddressedChildren)) {
    error = "\"children\" must hold at least the " + std::to_string(CombatantLayout::kAddressedChildren) +
            " children the combatant addresses by index";
    return std::nullopt;
  }
  if (!t.children[CombatantLayout::kLook].children.empty()) {
    error = "children 0 carries the skeleton, which draws the look: it has no children of its own";
    return std::nullopt;
  }
  if (t.layer <= Engine::Layers::kIgnoreRaycast || t.layer >= Engine::LayerMask::kLayerCount || t.layerName.empty()) {
    error = "\"layer\" needs an index from 3 to 31 and a name";
    return std::nullopt;
  }
  if (!(t.mass > 0.0f) || !(t.colliderSize.x > 0.0f) || !(t.colliderSize.y > 0.0f) ||
      !(t.groundCheckerRadius > 0.0f)) {
    error = "the body's mass, the collider's size and the probe's radius must be positive";
    return std::nullopt;
  }
  return t;
}

std::optional<CombatantTemplate> CombatantTemplate::Load(const std::filesystem::path& file, std::string& error) {
  return JsonData::LoadFile(file, error, &CombatantTemplate::Parse);
}

std::filesystem::path CombatantTemplate::DefaultFile() { return DataPaths::Root() / "combatant.json"; }

void CombatantTemplate::Register(GameApplication& app, const std::vector<std::string>& templateNames,
                                 const std::vector<CharacterData>& characters) {
  std::string error;
  auto loaded = Load(DefaultFile(), error);
  if (!loaded) {
    Engine::Application::CurrentLog().Error("Combatant templates left out: ", error);
    return;
  }
  // The builders outlive this call, so they hold the template and the character list through
  // shared pointers instead of referring to locals or arguments.
  const auto shared = std::make_shared<const CombatantTemplate>(std::move(*loaded));
  std::shared_ptr<const Engine::AnimatorController> controller;
  if (!shared->animator.empty()) {
    controller = Engine::AnimationLibrary::Controller(DataPaths::Root() / shared->animator, error);
    // A failed controller is not fatal: the pointer stays null, the combatants are still
    // registered, and Build skips SetController.
    if (!controller) Engine::Application::CurrentLog().Error("Combatants animate without a state machine: ", error);
  }
  const auto looks = std::make_shared<const std::vector<CharacterData>>(characters);
  for (const std::string& name : templateNames) {
    // `name` is captured by value because the loop variable refers into the caller's vector, which
    // may be gone when the builder runs.
    app.templates().Register(name, [shared, looks, controller, name](Engine::Object& root) {
      shared->Build(root, *looks, name, controller);
    });
  }
}

void CombatantTemplate::Build(Engine::Object& root, const std::vector<CharacterData>& characters,
                              const std::string& templateName,
                              const std::shared_ptr<const Engine::AnimatorController>& controller) const {
  Engine::Scene& scene = root.scene();
  root.SetTag(tag);
  Engine::PhysicsWorld& physics = scene.physics();
  // The layer's name and its collision rule belong to the scene's physics world, not to the
  // object, so they are set here for whichever scene the combatant is built in.
  physics.layers().SetName(layer, layerName);
  physics.IgnoreLayerCollision(layer, layer);
  root.SetLayer(layer);
  // The bot brain first, so the combatant's step takes the inputs it decided in the frame before; then the
  // combatant, whose step hands the movement its input before the movement runs.
  auto& brain = root.AddComponent<AIController>();
  auto& player = root.AddComponent<PlayerController>();
  player.ai = &brain;
  auto& body = root.AddComponent<Engine::Rigidbody2D>();
  body.SetMass(mass);
  body.SetGravityScale(gravityScale);
  body.SetFreezeRotation(freezeRotation);
  auto& collider = root.AddComponent<Engine::BoxCollider2D>();
  collider.SetSize(colliderSize);
  collider.SetOffset(colliderOffset);
  collider.SetFriction(colliderFriction);
  auto& movement = root.AddComponent<MovementController>();
  movement.rg = &body;
  movement.groundCheckerRadius = groundCheckerRadius;
  movement.groundCheckerOffset = groundCheckerOffset;

  player.movementController = &movement;
  player.aus = &root.AddComponent<Engine::AudioSource>();
  player.grenadeTemplate = grenadeTemplate;
  player.grenadeThrowForce = grenadeThrowForce;
  player.emotePopupTemplate = emotePopupTemplate;
  player.hurtSFX = hurtSFX;
  player.throwGrenadeSFX = throwGrenadeSFX;
  player.UseHealthkitSFX = UseHealthkitSFX;
  player.pickupWeaponSFX = pickupWeaponSFX;
  player.pickupPowerUpSFX = pickupPowerUpSFX;
  player.thrustSFX = thrustSFX;

  // The nodes are built in file order before anything else is parented to the root here, so that
  // child indexes match positions in `children`. This expects a root that has no children yet.
  for (const LookNode& node : children) {
    node.Build(scene, &root.transform(), [&player](Engine::Object& object, const LookNode& built) {
      if (!built.field.empty()) FieldBinders().at(built.field)(player, object);
    });
  }
  // The arrow's pointer turns towards the next safe circle by itself.
  if (player.DirectionArrow) {
    if (Engine::Transform* pointer = player.DirectionArrow->transform().GetChild(0)) {
      pointer->object().AddComponent<NewBehaviourScript>();
    }
  }
  if (!meleeWeapon.empty()) {
    // The melee template is looked up when a combatant is built, so it may be registered after
    // Register has run. It comes after the nodes: with seven of them, indexes 0 to 6 stay theirs
    // and the melee object gets 7. If the name is unknown, the combatant is built without it.
    if (const Engine::TemplateRegistry::Builder* buildMelee = scene.app().templates().Find(meleeWeapon)) {
      (*buildMelee)(scene.CreateObject(meleeWeapon, &root.transform()));
    } else {
      Engine::Application::CurrentLog().Error("Combatant ", templateName, ": no melee weapon template \"", meleeWeapon,
                                              "\"");
    }
  }

  // Child 0: the state machine and the skeleton it plays, which draws the look.
  Engine::Object& look = root.transform().GetChild(CombatantLayout::kLook)->object();
  auto& animator = look.AddComponent<Engine::Animator>();
  if (controller) animator.SetController(controller);
  look.AddComponent<Engine::SkeletonAnimation>();
  look.AddComponent<Engine::SkeletonRenderer>().sortingOrder = lookSortingOrder;
  look.AddComponent<FootstepsAudioManager>().player = &player;
  look.AddComponent<CombatantLook>().player = &player;
  // Each character entry points at the one shared Animator. The list keeps the order of
  // `characters`, so the loop index can serve as curCharacter: a match on the third entry stores
  // 2. Without a match curCharacter keeps its value, and with several matches the last one wins.
  for (size_t i = 0; i < characters.size(); ++i) {
    player.characters.push_back({characters[i], &animator});
    if (characters[i].playerTemplateName == templateName) player.curCharacter = static_cast<int>(i);
  }
  // Comes last, once the character list, the chosen index and the look's components are in place.
  player.WearCurrentLook();
}

}  // namespace Orvane
