#pragma once
// The match's pause menu: a panel over the match with Resume, Fullscreen, Sound, Music and Leave match. The
// match goes on behind it (the others play on); while it is open the local combatant takes no horizontal input
// (PlayerController reads `isMenuShown`). It opens on the button "Pause" (Escape, a gamepad's Start) unless the
// match is played on the on-screen controls, and from the on-screen pause button; "Pause" again closes it.
// Its buttons take clicks and touches; the keys and a gamepad move the mark between them ("Vertical": arrows,
// W/S, the d-pad, the left stick) and press the marked one (Enter, or "Jump": Space, pad A). Sound and Music
// switch the stored preferences of those names, which GameAudio honours at once.
#include <array>

#include "engine/core/Component.h"

namespace Engine {
class Object;
class Scene;
class UIButton;
}  // namespace Engine

namespace Orvane {

class GameManager;

class PauseMenu : public Engine::Component {
 public:
  enum class Item { Resume, Fullscreen, Sound, Music, Leave };
  static constexpr int kItems = 5;
  static constexpr const char* kObjectName = "PauseMenu";
  static constexpr const char* kClickSound = "click";

  GameManager* gm = nullptr;

  /// Builds the menu, closed, into `scene` and makes it the one `gm`'s combatants ask.
  static PauseMenu& Build(Engine::Scene& scene, GameManager& gm);

  /// Whether the menu is open this frame; settled at this component's update, before any combatant's.
  bool isMenuShown() const { return isMenuShown_; }
  /// Opens (marking Resume) or closes the menu.
  void ShowMenu(bool show);
  /// What the item's button does, with the button's click.
  void Choose(Item item);
  Item marked() const { return static_cast<Item>(marked_); }
  /// Active exactly while the menu is open.
  Engine::Object& panel() const { return *panel_; }
  Engine::UIButton& button(Item item) const { return *buttons_[static_cast<size_t>(item)]; }

  void Update() override;

 private:
  /// The keys' and the gamepad's way through the open menu.
  void Navigate();
  /// Labels from the current settings; the marked button lit.
  void Refresh();

  Engine::Object* panel_ = nullptr;
  std::array<Engine::UIButton*, kItems> buttons_{};
  bool isMenuShown_ = false;
  int marked_ = 0;
  float lastVertical_ = 0.0f;
};

}  // namespace Orvane
