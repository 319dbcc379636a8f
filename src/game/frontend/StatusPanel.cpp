/*
 * Start builds the widgets as children of this panel, and Update fills them from two optional
 * sources. The board's lines are laid out again only when its version changes, while the
 * narrator's headline and the button's state are refreshed every frame. The match button exists
 * only if its callback was set before Start.
 */
#include "game/frontend/StatusPanel.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/Painter.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMarkup.h"
#include "engine/render/ui/UIButton.h"
#include "engine/render/ui/UIImage.h"
#include "engine/render/ui/UIText.h"
#include "game/frontend/MatchNarrator.h"
#include "game/frontend/StatusBoard.h"

namespace Orvane {

namespace {
constexpr int kOverEverything = 100;
constexpr float kLineHeight = 21.0f;  // pixels, of the 18 px status font
}

void StatusPanel::Start() {
  Engine::Scene& scene = this->scene();
  // A dark pane behind the lines keeps them readable over any scene.
  backing_ = &scene.CreateObject("Status Backing", &transform()).AddComponent<Engine::UIImage>();
  backing_->anchor = Engine::Vec2(0.0f, 1.0f);
  backing_->pivot = Engine::Vec2(0.0f, 1.0f);
  backing_->position = Engine::Vec2(12.0f, -12.0f);
  backing_->color = Engine::Color{8, 10, 20, 170};
  backing_->raycastTarget = false;
  // One order below the text, so the pane stays behind the lines it backs.
  backing_->sortingOrder = kOverEverything - 1;

  lines_ = &scene.CreateObject("Status Lines", &transform()).AddComponent<Engine::UIText>();
  lines_->anchor = Engine::Vec2(0.0f, 1.0f);
  lines_->pivot = Engine::Vec2(0.0f, 1.0f);
  lines_->position = Engine::Vec2(24.0f, -20.0f);
  // The width is the upper limit for the pane; the height is set in Update from the number of
  // lines.
  lines_->size = Engine::Vec2(620.0f, 0.0f);
  lines_->alignment = Engine::TextAlignment::Left;
  lines_->fontSize = 18.0f;
  lines_->color = Engine::Color{190, 200, 228, 255};
  lines_->sortingOrder = kOverEverything;

  headline_ = &scene.CreateObject("Headline", &transform()).AddComponent<Engine::UIText>();
  headline_->anchor = Engine::Vec2(0.5f, 0.62f);
  headline_->size = Engine::Vec2(600.0f, 140.0f);
  headline_->fontSize = 96.0f;
  headline_->bold = true;
  headline_->color = Engine::Color{255, 190, 80, 255};
  headline_->sortingOrder = kOverEverything;

  if (onMatch) {
    match_ = &scene.CreateObject("Match Button", &transform()).AddComponent<Engine::UIButton>();
    match_->anchor = Engine::Vec2(0.5f, 0.5f);
    match_->position = Engine::Vec2(0.0f, -150.0f);
    match_->size = Engine::Vec2(240.0f, 56.0f);
    match_->label = "Match";
    match_->fontSize = 26.0f;
    match_->color = Engine::Color{34, 120, 112, 255};
    match_->pressedColor = Engine::Color{24, 84, 78, 255};
    match_->sortingOrder = kOverEverything;
    match_->clickSound = kClickSound;
    match_->AddListener([this] { onMatch(); });
  }
}

void StatusPanel::Update() {
  // The version is compared because the number of lines stops changing once the board is full.
  if (board && board->version() != shownVersion_) {
    shownVersion_ = board->version();
    std::string text;
    for (const std::string& line : board->lines()) text += (text.empty() ? "" : "\n") + line;
    lines_->text = text;
    lines_->size.y = kLineHeight * static_cast<float>(board->lines().size());  // text is centred: keep the top fixed
    Engine::Vec2 pane = lines_->size;
    // Only a drawing renderer can measure text; the null one draws nothing, so the pane's size is moot.
    if (auto* painter = dynamic_cast<Engine::Painter*>(&app().renderer())) {
      // The pane shrinks to the measured text but never grows past the width of the text box.
      pane.x = std::min(pane.x, painter->MeasureText(Engine::TextMarkup::Parse(text, lines_->color), lines_->fontSize,
                                                     lines_->bold).x);
    }
    // The padding matches the offsets from Start: 12 pixels on each side, 8 above and below. Three
    // lines measured 300 wide give a pane of 324 by 79; an empty board gives none.
    backing_->size = board->lines().empty() ? Engine::Vec2(0.0f) : pane + Engine::Vec2(24.0f, 16.0f);
  }
  if (narrator) {
    const std::string& headline = narrator->headline();
    // The narrator keeps its last headline until the scene changes, so the panel times this one
    // itself. Unscaled time lets it expire whatever the game's time scale, and any other headline
    // resets the timer for the next match.
    fightShown_ = headline == MatchNarrator::kFight ? fightShown_ + app().time().unscaledDeltaTime : 0.0f;
    headline_->text = fightShown_ > kFightShownFor ? "" : headline;
    // The button follows the narrator's state as of its last poll, so it is disabled while a press
    // would do nothing.
    if (match_) match_->interactable = narrator->canPress();
  }
}

}  // namespace Orvane
