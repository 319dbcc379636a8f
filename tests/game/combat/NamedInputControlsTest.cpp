// The stand-in controls read the engine's named input into the record the combatant reads.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/input/ScriptedInputBackend.h"
#include "game/combat/NamedInputControls.h"

namespace Orvane {
namespace {

using Engine::Key;

// One row of the key table: the keys held down and the fields of the record that the first frame
// must show. The rows below fill it by position, so a field added or moved here shifts the meaning
// of each row.
struct KeysCase {
  std::string name;
  std::vector<Key> held;
  float horizontalRaw;
  float verticalRaw;
  bool jump;
  bool fire;
  bool melee;
  bool grenade;
  bool kit;
  std::array<bool, 3> emotes;
};

// An application whose input reports `state` for two frames, with the controls on an object of its scene.
class ControlsApp : public Engine::Application {
 public:
  // WithInput is static because it runs before the base class exists. scope_ is initialised after
  // the base and before the body, so it is already in place when the body creates the object.
  explicit ControlsApp(const Engine::InputState& state) : Engine::Application(WithInput(state)), scope_(*this) {
    controls_ = &scene().CreateObject("Controls").AddComponent<NamedInputControls>();
  }
  NamedInputControls& controls() { return *controls_; }

 private:
  static Engine::ApplicationOptions WithInput(const Engine::InputState& state) {
    auto backend = std::make_unique<Engine::ScriptedInputBackend>();
    // Two queued frames cover the two ticks of FirstFrameHeld; a test that ticks further needs a
    // larger count.
    backend->Queue(state, 2);
    Engine::ApplicationOptions options;
    options.input = std::move(backend);
    return options;
  }
  Scope scope_;
  NamedInputControls* controls_ = nullptr;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// KeysCase. Failures then show the row's name instead of raw bytes.
void PrintTo(const KeysCase& c, std::ostream* os) { *os << c.name; }

class NamedInputKeys : public ::testing::TestWithParam<KeysCase> {};

TEST_P(NamedInputKeys, FirstFrameHeld) {
  const KeysCase& c = GetParam();
  Engine::InputState state;
  for (Key key : c.held) state.Set(key, true);
  ControlsApp app(state);
  NamedInputControls& controls = app.controls();

  app.Tick(0.1);
  PlayerInput first = controls.Read();
  EXPECT_EQ(first.horizontalRaw, c.horizontalRaw);
  EXPECT_EQ(first.verticalRaw, c.verticalRaw);
  // One tick of 0.1 s at 3 units/s moves the smoothed axis by 0.3, so D gives 0.3 and the left
  // arrow gives -0.3, while the raw axis is already at 1 or -1.
  EXPECT_NEAR(first.horizontal, 0.3f * c.horizontalRaw, 1e-5f);  // smoothed at 3 units/s
  EXPECT_EQ(first.jump, c.jump);
  EXPECT_EQ(first.shootingplayer, c.fire);
  EXPECT_EQ(first.meleePressed, c.melee);
  EXPECT_EQ(first.grenadePressed, c.grenade);
  EXPECT_EQ(first.healthKitPressed, c.kit);
  EXPECT_EQ(first.emotePressed, c.emotes);
  EXPECT_FALSE(first.aimPoint.has_value());

  // Held on: what was pressed is no longer pressed, what is held stays held.
  app.Tick(0.1);
  PlayerInput second = controls.Read();
  EXPECT_EQ(second.jump, c.jump);
  EXPECT_EQ(second.shootingplayer, c.fire);
  EXPECT_FALSE(second.meleePressed || second.grenadePressed || second.healthKitPressed);
  EXPECT_EQ(second.emotePressed, (std::array<bool, 3>{}));
}

// The lambda turns each row's name into part of the test's name, so names must be unique and made
// of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, NamedInputKeys,
    ::testing::Values(KeysCase{"Nothing", {}, 0, 0, false, false, false, false, false, {}},
                      KeysCase{"RightAndUp", {Key::D, Key::W}, 1, 1, false, false, false, false, false, {}},
                      KeysCase{"LeftArrowAndDown", {Key::Left, Key::S}, -1, -1, false, false, false, false, false, {}},
                      KeysCase{"JumpAndFire", {Key::Space, Key::Mouse0}, 0, 0, true, true, false, false, false, {}},
                      KeysCase{"MeleeGrenadeKit", {Key::Q, Key::E, Key::H}, 0, 0, false, false, true, true, true, {}},
                      KeysCase{"ThreeEmotes",
                               {Key::Alpha1, Key::Alpha2, Key::Alpha3},
                               0, 0, false, false, false, false, false, {true, true, true}}),
    [](const ::testing::TestParamInfo<KeysCase>& info) { return info.param.name; });

// The pointer is screen data, separate from the aim point, which the key test expects to be empty.
TEST(NamedInputPointer, ThePointerIsPassedInScreenPixels) {
  Engine::InputState state;
  state.pointer = {120.0f, 45.0f};
  ControlsApp app(state);
  app.Tick(0.1);
  EXPECT_EQ(app.controls().Read().pointer, Engine::Vec2(120.0f, 45.0f));
}

}  // namespace
}  // namespace Orvane
