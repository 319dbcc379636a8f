#include "engine/input/Input.h"

namespace Engine {

namespace {
constexpr float kAxisSpeed = 3.0f;  // units per second, towards the pressed direction and back to 0

struct ButtonKeys {
  const char* name;
  Key a;
  Key b;
};
// Mouse buttons and keys for the named buttons.
constexpr ButtonKeys kButtons[] = {
    {"Jump", Key::Space, Key::None},
    {"Fire1", Key::Mouse0, Key::LeftControl},
    {"Fire2", Key::Mouse1, Key::Q},
    {"Fire3", Key::Mouse2, Key::E},
};

const ButtonKeys* FindButton(const std::string& name) {
  for (const auto& b : kButtons) {
    if (name == b.name) return &b;
  }
  return nullptr;
}

bool Held(const ButtonKeys& b, const InputState& s) {
  return s.keys[static_cast<size_t>(b.a)] || (b.b != Key::None && s.keys[static_cast<size_t>(b.b)]);
}
}  // namespace

Input::Input(std::unique_ptr<InputBackend> backend) : backend_(std::move(backend)) {}

bool Input::Poll(float dt) {
  before_ = now_;
  bool quit = false;
  backend_->Poll(now_, quit);
  Smooth(horizontal_, GetAxisRaw("Horizontal"), dt);
  Smooth(vertical_, GetAxisRaw("Vertical"), dt);
  return quit;
}

void Input::Smooth(float& value, float raw, float dt) {
  if (raw != 0.0f && value * raw < 0.0f) value = 0.0f;  // reversing snaps to 0 first
  value = Mathf::MoveTowards(value, raw, kAxisSpeed * dt);
}

float Input::RawAxis(Key negativeA, Key negativeB, Key positiveA, Key positiveB) const {
  float value = 0.0f;
  if (GetKey(negativeA) || GetKey(negativeB)) value -= 1.0f;
  if (GetKey(positiveA) || GetKey(positiveB)) value += 1.0f;
  return value;
}

float Input::GetAxisRaw(const std::string& name) const {
  if (name == "Horizontal") return RawAxis(Key::A, Key::Left, Key::D, Key::Right);
  if (name == "Vertical") return RawAxis(Key::S, Key::Down, Key::W, Key::Up);
  return 0.0f;
}

float Input::GetAxis(const std::string& name) const {
  if (name == "Horizontal") return horizontal_;
  if (name == "Vertical") return vertical_;
  return 0.0f;
}

bool Input::GetButton(const std::string& name) const {
  const ButtonKeys* b = FindButton(name);
  return b && Held(*b, now_);
}

bool Input::GetButtonDown(const std::string& name) const {
  const ButtonKeys* b = FindButton(name);
  return b && Held(*b, now_) && !Held(*b, before_);
}

bool Input::GetButtonUp(const std::string& name) const {
  const ButtonKeys* b = FindButton(name);
  return b && !Held(*b, now_) && Held(*b, before_);
}

}  // namespace Engine
