#pragma once
// What the client shows over any scene: the latest status lines (top left), the countdown or "Fight!" in large
// letters, and in the main menu a Match button when the player presses Match by hand.
#include <functional>

#include "engine/core/Component.h"

namespace Engine {
class UIButton;
class UIImage;
class UIText;
}  // namespace Engine

namespace Orvane {

class MatchNarrator;
class StatusBoard;

class StatusPanel : public Engine::Component {
 public:
  /// Seconds "Fight!" stays up.
  static constexpr float kFightShownFor = 1.5f;
  /// What the Match button sounds like when pressed.
  static constexpr const char* kClickSound = "click";

  const StatusBoard* board = nullptr;
  const MatchNarrator* narrator = nullptr;
  /// Set: a Match button that calls it, interactable while the narrator can search.
  std::function<void()> onMatch;

  void Start() override;
  void Update() override;

 private:
  Engine::UIImage* backing_ = nullptr;
  Engine::UIText* lines_ = nullptr;
  Engine::UIText* headline_ = nullptr;
  Engine::UIButton* match_ = nullptr;
  size_t shownVersion_ = static_cast<size_t>(-1);
  float fightShown_ = 0.0f;
};

}  // namespace Orvane
