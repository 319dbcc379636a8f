#pragma once
// Timed routines as C++20 coroutines: `co_await WaitForSeconds{0.5f}`, `co_await NextFrame{}`,
// `co_await EndOfFrame{}`, `co_await WaitForSecondsRealtime{1}`, `co_await WaitUntil{pred}` or `co_await child()`.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>

#include "engine/core/Time.h"

namespace Engine {

using RoutineId = uint64_t;

enum class WaitKind { None, GameSeconds, RealSeconds, NextFrame, EndOfFrame, Until };

/// What a suspended routine waits for; kept by the scheduler for the whole chain of nested routines.
struct RoutineWait {
  WaitKind kind = WaitKind::None;
  double until = 0.0;
  int frame = 0;  ///< the frame in which it suspended: no wait but end-of-frame resumes in that frame
  std::function<bool()> predicate;
  std::coroutine_handle<> innermost;
};

/// The clock a suspended routine reads when it starts waiting.
struct RoutineClock {
  double gameTime = 0.0;
  double realTime = 0.0;
  int frame = 0;
};

class Routine {
 public:
  struct promise_type {
    RoutineWait* wait = nullptr;
    const RoutineClock* clock = nullptr;
    std::coroutine_handle<> continuation;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        if (auto next = h.promise().continuation) return next;
        return std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool valid() const { return static_cast<bool>(handle_); }
  /// Hands the coroutine frame over to the scheduler.
  Handle Release();

  // A routine awaited inside another runs as part of it, sharing its wait state.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  template <class P>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
    handle_.promise().wait = parent.promise().wait;
    handle_.promise().clock = parent.promise().clock;
    handle_.promise().continuation = parent;
    return handle_;
  }
  void await_resume() const noexcept {}

 private:
  Handle handle_;
};

namespace detail {
template <class Self>
struct WaitAwaiter {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept {
    RoutineWait& wait = *h.promise().wait;
    const RoutineClock& clock = *h.promise().clock;
    wait.innermost = h;
    wait.frame = clock.frame;
    static_cast<Self*>(this)->Arm(wait, clock);
  }
  void await_resume() const noexcept {}
};
}  // namespace detail

struct WaitForSeconds : detail::WaitAwaiter<WaitForSeconds> {
  explicit WaitForSeconds(float s) : seconds(s) {}
  float seconds;
  void Arm(RoutineWait& w, const RoutineClock& c) {
    w.kind = WaitKind::GameSeconds;
    w.until = c.gameTime + Time::Seconds(seconds);
  }
};

struct WaitForSecondsRealtime : detail::WaitAwaiter<WaitForSecondsRealtime> {
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  float seconds;
  void Arm(RoutineWait& w, const RoutineClock& c) {
    w.kind = WaitKind::RealSeconds;
    w.until = c.realTime + Time::Seconds(seconds);
  }
};

struct NextFrame : detail::WaitAwaiter<NextFrame> {
  void Arm(RoutineWait& w, const RoutineClock&) { w.kind = WaitKind::NextFrame; }
};

struct EndOfFrame : detail::WaitAwaiter<EndOfFrame> {
  void Arm(RoutineWait& w, const RoutineClock&) { w.kind = WaitKind::EndOfFrame; }
};

struct WaitUntil : detail::WaitAwaiter<WaitUntil> {
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
  void Arm(RoutineWait& w, const RoutineClock&) { w.kind = WaitKind::Until; w.predicate = std::move(predicate); }
};

}  // namespace Engine
