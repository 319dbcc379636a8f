#include "game/ui/PauseMenu.h"

#include <memory>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/ui/UIButton.h"
#include "engine/render/ui/UIImage.h"
#include "engine/render/ui/UIText.h"
#include "game/combat/ControlsManager.h"
#include "game/match/GameManager.h"
#include "game/session/GameApplication.h"
#include "game/session/StoredKeys.h"

namespace Orvane {

namespace {

using Engine::Color;
using Engine::Vec2;

// Over the match, its controls and their help.
constexpr int kSortingOrder = 200;
constexpr Vec2 kCard{420.0f, 440.0f};
constexpr Vec2 kButton{300.0f, 50.0f};
// The title screen's palette: night, steel, teal for what is chosen, coral for leaving.
constexpr Color kDim{4, 6, 14, 150};
constexpr Color kNight{16, 19, 36, 244};
constexpr Color kTeal{64, 224, 208, 255};
constexpr Color kTitle{236, 240, 255, 255};
constexpr Color kSteel{34, 40, 66, 255};
constexpr Color kSteelPressed{24, 28, 48, 255};
constexpr Color kChosen{34, 120, 112, 255};
constexpr Color kLeave{104, 42, 52, 255};
constexpr Color kLeaveChosen{168, 62, 70, 255};

struct ItemLook {
  const char* name;
  float y;  ///< pixels from the screen's centre
};
constexpr ItemLook kLooks[PauseMenu::kItems] = {
    {"ResumeButton", 95.0f}, {"FullscreenButton", 35.0f}, {"SoundButton", -25.0f},
    {"MusicButton", -85.0f}, {"LeaveButton", -165.0f},
};

template <class W>
W& AddWidget(Engine::Scene& scene, const char* name, Engine::Object& parent, Vec2 position, Vec2 size, int order) {
  W& widget = scene.CreateObject(name, &parent.transform()).AddComponent<W>();
  widget.position = position;
  widget.size = size;
  widget.sortingOrder = kSortingOrder + order;
  return widget;
}

const char* OnOff(bool on) { return on ? "On" : "Off"; }

bool StoredOn(const Engine::Prefs& prefs, const char* key) { return prefs.GetInt(key) == 1; }

}  // namespace

PauseMenu& PauseMenu::Build(Engine::Scene& scene, GameManager& gm) {
  Engine::Object& root = scene.CreateObject(kObjectName);
  PauseMenu& menu = root.AddComponent<PauseMenu>();
  menu.gm = &gm;
  Engine::Object& panel = scene.CreateObject("MenuPanel", &root.transform());
  menu.panel_ = &panel;

  // The dimmed match behind takes the pointer: a click beside the card neither fires nor works a stick.
  AddWidget<Engine::UIImage>(scene, "Dim", panel, Vec2(0.0f), Vec2(8192.0f), 0).color = kDim;
  AddWidget<Engine::UIImage>(scene, "Card", panel, Vec2(0.0f), kCard, 1).color = kNight;
  auto& rule = AddWidget<Engine::UIImage>(scene, "Rule", panel, Vec2(0.0f, kCard.y * 0.5f - 2.0f),
                                          Vec2(kCard.x, 4.0f), 2);
  rule.color = kTeal;
  rule.raycastTarget = false;
  auto& title = AddWidget<Engine::UIText>(scene, "Title", panel, Vec2(0.0f, 165.0f), Vec2(kCard.x, 60.0f), 2);
  title.text = "Paused";
  title.fontSize = 40.0f;
  title.bold = true;
  title.color = kTitle;

  for (int i = 0; i < kItems; ++i) {
    const ItemLook& look = kLooks[i];
    auto& button = AddWidget<Engine::UIButton>(scene, look.name, panel, Vec2(0.0f, look.y), kButton, 2);
    button.fontSize = 22.0f;
    button.pressedColor = kSteelPressed;
    button.AddListener([&menu, item = static_cast<Item>(i)] { menu.Choose(item); });
    menu.buttons_[static_cast<size_t>(i)] = &button;
  }
  panel.SetActive(false);
  menu.Refresh();

  std::weak_ptr<Engine::Object> alive = root.weak_from_this();
  gm.combat.isMenuShown = [alive] {
    const auto object = alive.lock();
    const PauseMenu* shown = object ? object->GetComponent<PauseMenu>() : nullptr;
    return shown && shown->isMenuShown();
  };
  return menu;
}

void PauseMenu::ShowMenu(bool show) {
  if (show && !panel_->activeSelf()) marked_ = 0;
  panel_->SetActive(show);
  Refresh();
}

void PauseMenu::Choose(Item item) {
  Engine::Prefs& prefs = app().prefs();
  switch (item) {
    case Item::Resume:
      ShowMenu(false);
      break;
    case Item::Fullscreen:
      GameApplication::Current().ToggleFullscreen();
      break;
    case Item::Sound:
      prefs.SetInt(StoredKeys::kSound, StoredOn(prefs, StoredKeys::kSound) ? 0 : 1);
      break;
    case Item::Music:
      prefs.SetInt(StoredKeys::kMusic, StoredOn(prefs, StoredKeys::kMusic) ? 0 : 1);
      break;
    case Item::Leave:
      ShowMenu(false);
      if (gm) gm->QuitMatch();
      break;
  }
  // After the switch, so that switching the sound on is heard and switching it off is not.
  GameApplication::Current().gameAudio().Play(kClickSound);
  Refresh();
}

void PauseMenu::Update() {
  const Engine::Input& input = app().input();
  const auto* controls = gm ? dynamic_cast<const ControlsManager*>(gm->controlsManager) : nullptr;
  // On the on-screen controls the key is left alone (a phone's back key); their pause button opens it.
  const bool keyPause = input.GetButtonDown("Pause") && !(gm && gm->useMobileControls);
  const bool wasShown = panel_->activeSelf();
  if (controls && controls->pausePressed) {
    ShowMenu(true);
  } else if (keyPause) {
    ShowMenu(!wasShown);
  }
  isMenuShown_ = panel_->activeSelf();
  // Not in the frame it opened: the press that opened it is not a choice.
  if (isMenuShown_ && wasShown) Navigate();
  lastVertical_ = input.GetAxisRaw("Vertical");
  if (isMenuShown_) Refresh();  // a switch may have come from elsewhere (F11)
}

void PauseMenu::Navigate() {
  const Engine::Input& input = app().input();
  const float vertical = input.GetAxisRaw("Vertical");
  // One step per push: a held key or stick does not run through the list.
  if (vertical != 0.0f && lastVertical_ == 0.0f) marked_ = (marked_ + (vertical > 0.0f ? kItems - 1 : 1)) % kItems;
  if (input.GetKeyDown(Engine::Key::Return) || input.GetButtonDown("Jump")) Choose(marked());
}

void PauseMenu::Refresh() {
  const Engine::Prefs& prefs = app().prefs();
  button(Item::Resume).label = "Resume";
  button(Item::Fullscreen).label = std::string("Fullscreen: ") + OnOff(app().renderer().fullscreen());
  button(Item::Sound).label = std::string("Sound: ") + OnOff(StoredOn(prefs, StoredKeys::kSound));
  button(Item::Music).label = std::string("Music: ") + OnOff(StoredOn(prefs, StoredKeys::kMusic));
  button(Item::Leave).label = "Leave match";
  for (int i = 0; i < kItems; ++i) {
    const bool leave = static_cast<Item>(i) == Item::Leave;
    const bool lit = i == marked_;
    buttons_[static_cast<size_t>(i)]->color = leave ? (lit ? kLeaveChosen : kLeave) : (lit ? kChosen : kSteel);
  }
}

}  // namespace Orvane
