/*
 * Checks calls that a component schedules by method name: when they run, how they repeat, and what
 * cancels or outlives them. Each test builds an Application, enters its Scope, adds a component to
 * an object and, for timed calls, steps the clock by hand with Tick, so frame times are exact and
 * nothing waits on real time. Ticker notes each callback in a journal, which gives the order
 * within a frame, and the game time of each Step. The last test calls registered methods directly
 * to check their arguments.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/log/LogCapture.h"
#include "engine/core/Application.h"
#include "engine/core/Scene.h"

namespace Engine {
namespace {

class Ticker : public Component {
 public:
  void Awake() override {
    // Delayed calls find their method by the string given here, so a name that is not registered
    // cannot be called even if the method exists.
    RegisterMethod("Step", &Ticker::Step);
    RegisterMethod("Other", &Ticker::Other);
  }
  void Update() override { journal.push_back("Update"); }
  void LateUpdate() override { journal.push_back("LateUpdate"); }
  void Step() {
    journal.push_back("Step");
    stepTimes.push_back(time().time);
  }
  void Other() { journal.push_back("Other"); }
  const Time& time() const { return app().time(); }

  std::vector<std::string> journal;
  std::vector<double> stepTimes;
};

int Count(const std::vector<std::string>& journal, const std::string& what) {
  return static_cast<int>(std::count(journal.begin(), journal.end(), what));
}

TEST(DelayedCall, RunsOnceAtOrAfterItsDelayBetweenUpdateAndLate) {
  Application app;
  Application::Scope scope(app);
  auto& ticker = app.scene().CreateObject("t").AddComponent<Ticker>();
  ticker.Invoke("Step", 0.3f);
  // Fourteen ticks of 0.02 s reach only 0.28 s, short of the 0.3 s delay.
  for (int i = 0; i < 14; ++i) app.Tick(0.02);
  EXPECT_EQ(Count(ticker.journal, "Step"), 0);
  app.Tick(0.02);  // game time reaches 0.30, give or take rounding
  app.Tick(0.02);
  ASSERT_EQ(Count(ticker.journal, "Step"), 1);
  const auto step = std::find(ticker.journal.begin(), ticker.journal.end(), "Step");
  // Stepping back one entry is valid because the earlier frames have already filled the journal.
  EXPECT_EQ(*(step - 1), "Update");
  EXPECT_EQ(*(step + 1), "LateUpdate");
  for (int i = 0; i < 20; ++i) app.Tick(0.02);
  EXPECT_EQ(Count(ticker.journal, "Step"), 1);
}

TEST(DelayedCall, RepeatsEveryIntervalAfterTheFirstDelay) {
  Application app;
  Application::Scope scope(app);
  auto& ticker = app.scene().CreateObject("t").AddComponent<Ticker>();
  ticker.InvokeRepeating("Step", 1.0f, 0.5f);
  for (int i = 0; i < 100; ++i) app.Tick(0.025);  // 2.5 s
  ASSERT_EQ(ticker.stepTimes.size(), 4u);           // at 1.0, 1.5, 2.0, 2.5
  EXPECT_NEAR(ticker.stepTimes[0], 1.0f, 0.03f);
  EXPECT_NEAR(ticker.stepTimes[3], 2.5f, 0.03f);
}

TEST(DelayedCall, RepeatsWithoutDriftingFromItsFrames) {
  Application app;
  Application::Scope scope(app);
  auto& ticker = app.scene().CreateObject("t").AddComponent<Ticker>();
  // Five frames of 0.02 s make one interval, so 5000 frames hold 1000 runs, on frames 5, 10, 15
  // and so on. If each run were timed from the frame it happened on, small lags and rounding would
  // add up and shift later runs to other frames.
  ticker.InvokeRepeating("Step", 0.1f, 0.1f);
  std::vector<int> frames;
  for (int frame = 1; frame <= 5000; ++frame) {
    const size_t before = ticker.stepTimes.size();
    app.Tick(0.02);
    if (ticker.stepTimes.size() != before) frames.push_back(frame);
  }
  ASSERT_EQ(frames.size(), 1000u);
  for (size_t i = 0; i < frames.size(); ++i) ASSERT_EQ(frames[i], 5 * static_cast<int>(i + 1)) << i;
}

TEST(DelayedCall, RepeatWithoutAnIntervalRunsOncePerFrame) {
  struct Case {
    float delay;
    float interval;
    int firstFrame;
  };
  // A zero or negative interval means once per frame, starting when the delay is over: at once for
  // no delay, and on frame 5 for 0.1 s at 0.02 s a frame.
  for (const Case c : {Case{0.0f, 0.0f, 1}, Case{0.0f, -1.0f, 1}, Case{0.1f, 0.0f, 5}}) {
    Application app;
    Application::Scope scope(app);
    auto& ticker = app.scene().CreateObject("t").AddComponent<Ticker>();
    ticker.InvokeRepeating("Step", c.delay, c.interval);
    std::vector<int> perFrame;
    for (int i = 0; i < 10; ++i) {
      const size_t before = ticker.stepTimes.size();
      // Frame 8 lasts a third of a second and must still bring exactly one call.
      app.Tick(i == 7 ? 1.0 / 3.0 : 0.02);  // a long frame catches up nothing
      perFrame.push_back(static_cast<int>(ticker.stepTimes.size() - before));
    }
    for (int frame = 1; frame <= 10; ++frame) {
      EXPECT_EQ(perFrame[frame - 1], frame >= c.firstFrame ? 1 : 0)
          << "delay " << c.delay << " interval " << c.interval << " frame " << frame;
    }
    EXPECT_TRUE(ticker.IsInvoking("Step"));
  }
}

TEST(DelayedCall, CancelByNameOrAll) {
  Application app;
  Application::Scope scope(app);
  auto& ticker = app.scene().CreateObject("t").AddComponent<Ticker>();
  ticker.Invoke("Step", 0.1f);
  ticker.Invoke("Other", 0.1f);
  ticker.CancelInvoke("Step");
  EXPECT_FALSE(ticker.IsInvoking("Step"));
  EXPECT_TRUE(ticker.IsInvoking("Other"));
  for (int i = 0; i < 10; ++i) app.Tick(0.02);
  EXPECT_EQ(Count(ticker.journal, "Step"), 0);
  EXPECT_EQ(Count(ticker.journal, "Other"), 1);

  // The second half repeats the check with a repeating call and a single one pending, both ended
  // by CancelInvoke without a name. Step never ran in the first half, so its count must still be 0
  // at the end.
  ticker.InvokeRepeating("Step", 0.0f, 0.1f);
  ticker.Invoke("Other", 0.5f);
  ticker.CancelInvoke();
  EXPECT_FALSE(ticker.IsInvoking());
  for (int i = 0; i < 50; ++i) app.Tick(0.02);
  EXPECT_EQ(Count(ticker.journal, "Step"), 0);
}

TEST(DelayedCall, SurvivesDisableAndDeactivationButEndsWithTheObject) {
  Application app;
  Application::Scope scope(app);
  Object& object = app.scene().CreateObject("t");
  auto& ticker = object.AddComponent<Ticker>();
  ticker.Invoke("Step", 0.1f);
  // Both the component and its object are switched off, and the pending call must run all the
  // same.
  ticker.SetEnabled(false);
  object.SetActive(false);
  for (int i = 0; i < 10; ++i) app.Tick(0.02);
  EXPECT_EQ(Count(ticker.journal, "Step"), 1);

  object.SetActive(true);
  ticker.InvokeRepeating("Step", 0.1f, 0.1f);
  // The ticker reference must not be used from here on, so the test looks only at the scene. The
  // repeat would first be due after 0.1 s, and the ticks below run well past that.
  app.scene().Destroy(object);
  app.Tick(0.02);
  for (int i = 0; i < 20; ++i) app.Tick(0.02);  // would crash under ASan if a call outlived its object
  EXPECT_TRUE(app.scene().objects().empty());
}

TEST(DelayedCall, UnknownMethodIsLoggedNotCalled) {
  Application app;
  Application::Scope scope(app);
  // The capture has to exist before the call is scheduled and run, or the message could be missed.
  // The "t" in the expected text is the object's name.
  Base::LogCapture capture(app.log());
  auto& ticker = app.scene().CreateObject("t").AddComponent<Ticker>();
  ticker.Invoke("Missing", 0.0f);
  app.Tick(0.02);
  EXPECT_TRUE(capture.Contains("t.Missing couldn't be called (no such method)"));
}

TEST(NamedMethods, TypedArgumentsAreChecked) {
  struct Target : Component {
    void Hurt(std::string from, int value, bool gun) {
      got = from + ":" + std::to_string(value) + ":" + (gun ? "gun" : "melee");
    }
    std::string got;
  };
  Application app;
  Application::Scope scope(app);
  auto& target = app.scene().CreateObject("t").AddComponent<Target>();
  target.RegisterMethod("Hurt", &Target::Hurt);
  struct Case {
    std::vector<Value> args;
    CallStatus status;
    std::string got;
  };
  // A whole number may widen to the int parameter, but a float is refused even when its value is
  // whole, and a number is not turned into a string.
  const Case cases[] = {
      {{std::string("Ann"), int32_t{7}, true}, CallStatus::Ok, "Ann:7:gun"},
      {{std::string("Bo"), uint8_t{3}, false}, CallStatus::Ok, "Bo:3:melee"},  // a byte widens to int
      {{std::string("Ann"), int32_t{7}}, CallStatus::WrongArgumentCount, ""},
      {{std::string("Ann"), 7.0f, true}, CallStatus::WrongArgumentType, ""},
      {{int32_t{1}, int32_t{7}, true}, CallStatus::WrongArgumentType, ""},
  };
  for (const Case& c : cases) {
    // Cleared before each call, so a refused call that ran the method anyway would leave text
    // behind and fail the second check.
    target.got.clear();
    EXPECT_EQ(target.methods().Call("Hurt", c.args), c.status);
    EXPECT_EQ(target.got, c.got);
  }
  EXPECT_EQ(target.methods().Call("Nope", {}), CallStatus::NoSuchMethod);
}

}  // namespace
}  // namespace Engine
