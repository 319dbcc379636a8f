/*
 * Feeds scripted mouse and touch input through a whole application and checks which widget hears
 * about it. Input is queued on the backend, a tick lets the event system find the topmost widget
 * under the pointer, and the widget that took the press gets the drags and the release. Buttons
 * show the effect as clicks and a pressed state, while probes count the raw callbacks. Timing
 * matters throughout, since queued input has no effect until a frame runs.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/render/ui/EventSystem.h"
#include "engine/render/ui/UIButton.h"
#include "engine/render/ui/UIImage.h"

namespace Engine {
namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;
// The middle of the screen is (200, 150), where widgets sit unless a test changes their anchor and
// pivot.
const Vec2 kCentre(kWidth / 2.0f, kHeight / 2.0f);
// Off the centred widgets, but inside a widget placed in the corner at the origin, which the drag
// test relies on.
const Vec2 kOutside(10.0f, 10.0f);

struct Delivered {
  int downs = 0;
  int ups = 0;
  int clicks = 0;
  std::vector<Vec2> drags;
};

// Records what the event system delivers, outside itself so a destroyed probe's record stays readable.
class Probe : public UIImage {
 public:
  Delivered own;
  // Points at the probe's own counts until a test redirects it. The target has to stay alive for
  // as long as the probe can receive events.
  Delivered* record = &own;
  void OnPointerDown(const PointerEvent&) override { ++record->downs; }
  void OnDrag(const PointerEvent& e) override { record->drags.push_back(e.delta); }
  void OnPointerUp(const PointerEvent&) override { ++record->ups; }
  void OnPointerClick(const PointerEvent&) override { ++record->clicks; }
};

class RenderEventSystem : public ::testing::Test {
 protected:
  RenderEventSystem() {
    auto input = std::make_unique<ScriptedInputBackend>();
    // The plain pointer is taken before ownership moves into the options and on to the
    // application, so it is valid only while app_ lives.
    input_ = input.get();
    ApplicationOptions options;
    options.input = std::move(input);
    options.renderer = std::make_unique<NullRenderer>(kWidth, kHeight);
    app_ = std::make_unique<Application>(std::move(options));
    app_->scene().CreateObject("EventSystem").AddComponent<EventSystem>();
  }

  template <class W>
  W& Widget(const char* name, Vec2 size, int order = 0) {
    // Each widget gets an object of its own. Creation order counts, because it decides between
    // widgets of equal sorting order.
    auto& widget = app_->scene().CreateObject(name).AddComponent<W>();
    widget.size = size;
    widget.sortingOrder = order;
    return widget;
  }
  // Sets the pointer's position and button state and runs exactly one frame. Repeating it with
  // down still true means holding or dragging, not a second press.
  void Press(Vec2 at, bool down) {
    input_->QueuePointer(at, down);
    app_->Tick(1.0 / 60.0);
  }

  ScriptedInputBackend* input_;
  std::unique_ptr<Application> app_;
};

TEST_F(RenderEventSystem, ReleaseOverThePressedButtonClicks) {
  auto& button = Widget<UIButton>("Play", Vec2(100.0f, 40.0f));
  int clicks = 0;
  button.AddListener([&] { ++clicks; });
  Press(kCentre, true);
  EXPECT_TRUE(button.pressed());
  EXPECT_EQ(clicks, 0);
  Press(kCentre, false);
  EXPECT_FALSE(button.pressed());
  EXPECT_EQ(clicks, 1);
}

struct ReleaseCase {
  Vec2 pressAt;
  Vec2 releaseAt;
  bool interactable;
  int clicks;
};

// Named by where the pointer goes down and up, and whether the button takes clicks,
// e.g. "press200,150_release10,10".
void PrintTo(const ReleaseCase& c, std::ostream* os) {
  *os << "press" << c.pressAt.x << "," << c.pressAt.y << "_release" << c.releaseAt.x << "," << c.releaseAt.y
      << (c.interactable ? "" : "_notInteractable");
}

class RenderEventSystemRelease : public RenderEventSystem, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(RenderEventSystemRelease, ClickNeedsPressAndReleaseOverAnInteractableButton) {
  auto& button = Widget<UIButton>("Play", Vec2(100.0f, 40.0f));
  button.interactable = GetParam().interactable;
  int clicks = 0;
  button.AddListener([&] { ++clicks; });
  Press(GetParam().pressAt, true);
  Press(GetParam().releaseAt, false);
  EXPECT_EQ(clicks, GetParam().clicks);
  EXPECT_FALSE(button.pressed());
}

// The fourth case moves while pressed but still clicks: (40, 15) from the centre is inside a 100
// by 40 button, which reaches 50 across and 20 up. Going down outside and coming up over the
// button gives no click.
INSTANTIATE_TEST_SUITE_P(RenderCases, RenderEventSystemRelease,
                         ::testing::Values(ReleaseCase{kCentre, kCentre, true, 1},
                                           ReleaseCase{kCentre, kOutside, true, 0},
                                           ReleaseCase{kOutside, kCentre, true, 0},
                                           ReleaseCase{kCentre, kCentre + Vec2(40.0f, 15.0f), true, 1},
                                           ReleaseCase{kCentre, kCentre, false, 0}));

TEST_F(RenderEventSystem, TheTopMostWidgetTakesThePointer) {
  // All three are centred on the same point, so only the sorting order and then the creation order
  // can choose between them.
  auto& high = Widget<Probe>("High", Vec2(50.0f), 5);
  auto& low = Widget<Probe>("Low", Vec2(200.0f), 1);
  auto& sameLater = Widget<Probe>("Later", Vec2(20.0f), 1);
  Press(kCentre, true);
  Press(kCentre, false);
  EXPECT_EQ(high.own.clicks, 1);
  EXPECT_EQ(low.own.clicks + sameLater.own.clicks, 0);

  high.raycastTarget = false;  // lets the pointer through; among equal orders the later one is on top
  Press(kCentre, true);
  Press(kCentre, false);
  EXPECT_EQ(sameLater.own.clicks, 1);
  EXPECT_EQ(low.own.clicks, 0);

  // At 60 to the right only the widest widget is hit: it reaches 100 from the centre, the others
  // 25 and 10.
  Press(kCentre + Vec2(60.0f, 0.0f), true);
  Press(kCentre + Vec2(60.0f, 0.0f), false);
  EXPECT_EQ(low.own.clicks, 1);
}

TEST_F(RenderEventSystem, DragAndReleaseGoToThePressedWidget) {
  auto& probe = Widget<Probe>("Handle", Vec2(40.0f));
  auto& other = Widget<Probe>("Other", Vec2(40.0f));
  // Anchor and pivot of zero put this 40 by 40 widget in the corner from (0, 0) to (40, 40), so it
  // covers the point of release.
  other.anchor = Vec2(0.0f);
  other.pivot = Vec2(0.0f);
  Press(kCentre, true);
  Press(kCentre + Vec2(5.0f, 0.0f), true);
  Press(kCentre + Vec2(5.0f, 0.0f), true);  // no movement, no drag
  Press(kOutside, true);
  Press(kOutside, false);
  EXPECT_EQ(probe.own.downs, 1);
  ASSERT_EQ(probe.own.drags.size(), 2u);
  EXPECT_EQ(probe.own.drags[0], Vec2(5.0f, 0.0f));
  // Each delta counts from the previous position, not from the press: (10, 10) less (205, 150) is
  // (-195, -140).
  EXPECT_EQ(probe.own.drags[1], kOutside - kCentre - Vec2(5.0f, 0.0f));
  // The pressed widget hears of the release even though the pointer is elsewhere, but a click
  // would need the release to be over it.
  EXPECT_EQ(probe.own.ups, 1);
  EXPECT_EQ(probe.own.clicks, 0);
  EXPECT_EQ(other.own.downs + other.own.ups + other.own.clicks, 0);  // released over it, but it was not pressed
}

TEST_F(RenderEventSystem, AWidgetDestroyedWhilePressedGetsNothingMore) {
  Delivered record;
  auto& probe = Widget<Probe>("Doomed", Vec2(40.0f));
  // The counts go to a local, since the probe's own are destroyed with it.
  probe.record = &record;
  Press(kCentre, true);
  app_->scene().Destroy(probe.object());
  // The pointer stays still in this frame, so no drag is due while the widget still exists. The
  // movement and the release come once it is gone.
  Press(kCentre, true);  // the object is gone at the end of this frame
  Press(kCentre + Vec2(3.0f, 0.0f), true);
  Press(kCentre, false);
  EXPECT_EQ(record.downs, 1);
  EXPECT_TRUE(record.drags.empty());
  EXPECT_EQ(record.ups + record.clicks, 0);
}

TEST_F(RenderEventSystem, AClickShorterThanAFrameClicksOnce) {
  auto& button = Widget<UIButton>("Play", Vec2(100.0f, 40.0f));
  int clicks = 0;
  button.AddListener([&] { ++clicks; });
  // Press and release are queued together, yet they take effect in successive frames, so a widget
  // can show its pressed state for one frame. The third tick checks that the click does not
  // repeat.
  input_->QueueClick(kCentre);
  app_->Tick(1.0 / 60.0);
  EXPECT_TRUE(button.pressed()) << "pressed in the frame of the click";
  app_->Tick(1.0 / 60.0);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(button.pressed());
  app_->Tick(1.0 / 60.0);
  EXPECT_EQ(clicks, 1);
}

TEST_F(RenderEventSystem, FingersHoldDifferentWidgetsAtOnce) {
  // A stick on the left and a button on the right, each held by its own finger, and the mouse on a third.
  auto& stick = Widget<Probe>("Stick", Vec2(100.0f));
  // The stick fills the corner from (0, 0) to (100, 100), and the fire button the opposite one
  // from x 300 to 400.
  stick.anchor = Vec2(0.0f);
  stick.pivot = Vec2(0.0f);
  auto& fire = Widget<Probe>("Fire", Vec2(100.0f));
  fire.anchor = Vec2(1.0f, 0.0f);
  fire.pivot = Vec2(1.0f, 0.0f);
  auto& menu = Widget<Probe>("Menu", Vec2(60.0f));
  const Vec2 onStick(50.0f, 50.0f);
  const Vec2 onFire(kWidth - 50.0f, 50.0f);
  // Delivers all the given touch events within one frame. The leading number in each event
  // identifies the finger.
  const auto frame = [&](std::vector<TouchEvent> events) {
    input_->QueueTouches(std::move(events));
    app_->Tick(1.0 / 60.0);
  };
  frame({{11, TouchEventKind::Down, onStick}});
  frame({{11, TouchEventKind::Move, onStick + Vec2(20.0f, 5.0f)}, {12, TouchEventKind::Down, onFire}});
  // The mouse click needs two frames: the press lands in the tick below and the release in the
  // following touch frame, while both fingers are busy.
  input_->QueueClick(kCentre);
  app_->Tick(1.0 / 60.0);
  frame({{11, TouchEventKind::Move, onStick + Vec2(30.0f, 5.0f)}, {12, TouchEventKind::Up, onFire}});
  EXPECT_EQ(stick.own.downs, 1);
  // Movement is tracked per finger: from (20, 5) to (30, 5) the second drag is (10, 0), untouched
  // by the other finger or the mouse.
  EXPECT_EQ(stick.own.drags, (std::vector<Vec2>{Vec2(20.0f, 5.0f), Vec2(10.0f, 0.0f)}));
  EXPECT_EQ(stick.own.ups, 0) << "the stick is still held while the other finger lifts";
  EXPECT_EQ(fire.own.downs, 1);
  EXPECT_EQ(fire.own.ups, 1);
  EXPECT_EQ(fire.own.clicks, 1);
  EXPECT_TRUE(fire.own.drags.empty());
  EXPECT_EQ(menu.own.clicks, 1);
  // The finger leaves at (200, 295), far from the stick, which still gets its release but no
  // click.
  frame({{11, TouchEventKind::Up, Vec2(kWidth / 2.0f, kHeight - 5.0f)}});  // lifted over nothing
  EXPECT_EQ(stick.own.ups, 1);
  EXPECT_EQ(stick.own.clicks, 0);
}

TEST_F(RenderEventSystem, InactiveWidgetsAreNotHit) {
  auto& probe = Widget<Probe>("Hidden", Vec2(40.0f));
  probe.object().SetActive(false);
  // WidgetAt answers directly from the scene's present state, so no frame has to run between these
  // changes. A hit needs both an active object and an enabled widget.
  EXPECT_EQ(EventSystem::WidgetAt(app_->scene(), kCentre, kWidth, kHeight), nullptr);
  probe.object().SetActive(true);
  EXPECT_EQ(EventSystem::WidgetAt(app_->scene(), kCentre, kWidth, kHeight), &probe);
  probe.SetEnabled(false);
  EXPECT_EQ(EventSystem::WidgetAt(app_->scene(), kCentre, kWidth, kHeight), nullptr);
}

}  // namespace
}  // namespace Engine
