/*
 * Awake creates the camera and then the sky, arena and title as separate scene objects, keeping
 * plain pointers to the ones that move. Update animates those from the game clock, mostly by
 * recomputing positions and colours from the current time instead of adding to them, so they do
 * not drift. Update uses the pointers without checking them, so Awake must have run first and the
 * objects must stay alive as long as this component.
 */
#include "game/frontend/MenuBackdrop.h"

#include <cmath>
#include <numbers>

#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/TextRenderer.h"
#include "engine/render/ui/UIText.h"

namespace Orvane {

using Engine::Color;
using Engine::ShapeRenderer;
using Engine::Vec2;
using Engine::Vec3;
using Kind = Engine::ShapeRenderer::Kind;

namespace {
// Palette: deep navy night, steel platforms, teal and coral fighters, amber shots.
constexpr Color kNight{12, 14, 26, 255};
constexpr Color kTeal{64, 224, 208, 255};
constexpr Color kCoral{255, 107, 107, 255};
constexpr Color kAmber{255, 190, 80, 255};
constexpr Color kSteel{34, 40, 66, 255};
constexpr Color kGround{20, 24, 42, 255};
constexpr Color kTitle{236, 240, 255, 255};
constexpr Color kSubtitle{150, 162, 196, 255};
constexpr Color kDusk{70, 80, 170, 255};
constexpr Color kMoon{214, 224, 255, 255};

// Sets both the camera's height and the line where motes wrap. The scenery's coordinates are
// written out for a half height of 5, so they need adjusting along with it.
constexpr float kViewHalfHeight = 5.0f;
constexpr float kShotPeriod = 1.6f;  // seconds for a shot to cross the arena
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

Color WithAlpha(Color c, int alpha) {
  // Clamped before narrowing: 300 becomes 255, where a bare cast would wrap it to 44.
  c.a = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
  return c;
}
}  // namespace

ShapeRenderer& MenuBackdrop::AddShape(const std::string& name, Vec2 at, Kind kind, Color color, int order) {
  Engine::Object& object = scene().CreateObject(name);
  object.transform().SetPosition(Vec3(at, 0.0f));
  auto& shape = object.AddComponent<ShapeRenderer>();
  shape.kind = kind;
  shape.color = color;
  shape.sortingOrder = order;
  return shape;
}

Engine::TextRenderer& MenuBackdrop::AddText(const std::string& name, Vec2 at, const std::string& text, float size,
                                          Color color, int order) {
  Engine::Object& object = scene().CreateObject(name);
  object.transform().SetPosition(Vec3(at, 0.0f));
  auto& label = object.AddComponent<Engine::TextRenderer>();
  label.text = text;
  label.fontSize = size;
  label.color = color;
  label.sortingOrder = order;
  return label;
}

void MenuBackdrop::Awake() {
  auto& camera = scene().CreateObject("Main Camera").AddComponent<Engine::Camera>();
  camera.orthographicSize = kViewHalfHeight;
  camera.backgroundColor = kNight;
  BuildBackdrop();
  BuildArena();
  BuildTitle();
}

void MenuBackdrop::BuildBackdrop() {
  Engine::Random& random = app().random();
  // The sky brightens towards the horizon in thin bands, which reads as a smooth gradient.
  constexpr int kBands = 40;
  constexpr float kSkyBottom = -4.3f;
  constexpr float kSkyTop = 1.5f;
  // 5.8 units over 40 bands makes each 0.145 high. Centres are half a band in, so neighbours meet
  // without a gap.
  constexpr float kBand = (kSkyTop - kSkyBottom) / kBands;
  for (int i = 0; i < kBands; ++i) {
    const float up = (static_cast<float>(i) + 0.5f) / kBands;  // 0 at the horizon, 1 at the top
    // The square makes the tint fade quickly with height: the lowest band gets 107, the topmost 0.
    const int alpha = static_cast<int>(110.0f * (1.0f - up) * (1.0f - up));
    AddShape("Sky", {0.0f, kSkyBottom + kBand * (static_cast<float>(i) + 0.5f)}, Kind::Rectangle,
             WithAlpha(kDusk, alpha), -20)
        .size = Vec2(20.0f, kBand);
  }
  const Vec2 moon(6.2f, 3.3f);
  // Twelve faint discs shrink from radius 1.6 to 0.83. They overlap more towards the middle, so
  // the glow builds up there and thins out at the rim.
  for (int ring = 0; ring < 12; ++ring) {
    AddShape("Moon Glow", moon, Kind::Circle, WithAlpha(kMoon, 6), -19).radius = 1.6f - 0.07f * ring;
  }
  AddShape("Moon", moon, Kind::Circle, WithAlpha(kMoon, 200), -18).radius = 0.72f;
  AddShape("Moon Shade", moon + Vec2(0.28f, 0.16f), Kind::Circle, WithAlpha(kNight, 120), -18).radius = 0.6f;

  for (int i = 0; i < 48; ++i) {
    const Vec2 at(random.Range(-9.0f, 9.0f), random.Range(-1.5f, 5.0f));
    const auto alpha = static_cast<uint8_t>(random.Range(50, 170));
    auto& star = AddShape("Star", at, Kind::Circle, WithAlpha(kTitle, alpha), -17);
    star.radius = random.Range(0.015f, 0.045f);
    // The starting alpha is kept because Update overwrites the shape's own; the random phase keeps
    // the stars from twinkling in step.
    stars_.push_back({&star, alpha, random.Range(0.0f, kTwoPi)});
  }

  const Color accents[] = {kTeal, kCoral, kAmber};
  for (int i = 0; i < 16; ++i) {
    const Vec2 at(random.Range(-8.5f, 8.5f), random.Range(-5.5f, 5.5f));
    const Color color = WithAlpha(accents[i % 3], random.Range(70, 150));
    auto& mote = AddShape("Mote", at, i % 2 ? Kind::Circle : Kind::Rectangle, color, -5);
    // Odd motes are circles and use the radius, even ones are squares and use the size; setting
    // both serves either kind. A radius of 0.1 gives a square of 0.16.
    mote.radius = random.Range(0.05f, 0.12f);
    mote.size = Vec2(mote.radius * 1.6f);
    motes_.push_back({&mote.transform(), at.x, random.Range(0.15f, 0.5f), random.Range(0.1f, 0.4f),
                      random.Range(0.0f, kTwoPi), random.Range(-60.0f, 60.0f)});
  }
}

void MenuBackdrop::BuildArena() {
  // Centre -4.75 and height 0.9 span -5.2 to -4.3: the ground runs past the lower edge of the view
  // and its top meets the lowest sky band.
  AddShape("Ground", {0.0f, -4.75f}, Kind::Rectangle, kGround, 0).size = Vec2(20.0f, 0.9f);
  AddShape("Ground Edge", {0.0f, -4.3f}, Kind::Rectangle, WithAlpha(kTeal, 60), 1).size = Vec2(20.0f, 0.03f);
  const Vec2 platforms[] = {{-5.6f, -2.3f}, {5.6f, -2.3f}, {0.0f, -3.2f}};
  const float widths[] = {3.0f, 3.0f, 4.2f};
  for (int i = 0; i < 3; ++i) {
    AddShape("Platform", platforms[i], Kind::Rectangle, kSteel, 0).size = Vec2(widths[i], 0.28f);
    // The offset of 0.14 is half the platform's thickness, which puts the bright strip on its
    // upper edge.
    AddShape("Platform Edge", platforms[i] + Vec2(0.0f, 0.14f), Kind::Rectangle, WithAlpha(kTeal, 110), 1).size =
        Vec2(widths[i], 0.035f);
  }
  const Color sides[] = {kCoral, kTeal};
  for (int i = 0; i < 2; ++i) {
    const float x = i == 0 ? -5.6f : 5.6f;
    Engine::Object& fighter = scene().CreateObject(i == 0 ? "Fighter Coral" : "Fighter Teal");
    fighter.transform().SetPosition(Vec3(x, -1.82f, 0.0f));
    auto& body = fighter.AddComponent<ShapeRenderer>();
    body.size = Vec2(0.34f, 0.52f);
    body.color = sides[i];
    body.sortingOrder = 2;
    auto& head = AddShape("Head", {x, -1.36f}, Kind::Circle, sides[i], 2);
    head.radius = 0.15f;
    // As a child of the body, the head follows the bobbing that Update applies to the body alone.
    head.transform().SetParent(&fighter.transform());
    fighters_.push_back(&fighter.transform());
  }
  auto& shot = AddShape("Shot", {-5.2f, -1.8f}, Kind::Circle, kAmber, 3);
  shot.radius = 0.07f;
  shot_ = &shot.transform();
  trail_ = &AddShape("Trail", {0.0f, 0.0f}, Kind::Line, WithAlpha(kAmber, 120), 3);
  trail_->lineWidth = 0.035f;
}

void MenuBackdrop::BuildTitle() {
  // The glow is the same word shifted by 0.06 right and down, one sorting order below the title,
  // so it shows as a coloured rim.
  glow_ = &AddText("Title Glow", {0.06f, 1.14f}, "ORVANE", 2.1f, WithAlpha(kTeal, 120), 10);
  glow_->bold = true;
  AddText("Title", {0.0f, 1.2f}, "ORVANE", 2.1f, kTitle, 11).bold = true;
  underline_ = &AddShape("Underline", {0.0f, -0.05f}, Kind::Line, kTeal, 11);
  underline_->lineWidth = 0.05f;
  AddText("Subtitle", {0.0f, -0.6f}, "a side-view arena shooter  \xC2\xB7  last one standing", 0.4f, kSubtitle, 11);

  auto& hint = scene().CreateObject("Hint").AddComponent<Engine::UIText>();
  hint.text = "press <color=#ffbe50>Esc</color> to quit";
  hint.anchor = Vec2(0.5f, 0.0f);
  hint.position = Vec2(0.0f, 30.0f);
  hint.size = Vec2(600.0f, 30.0f);
  hint.fontSize = 17.0f;
  hint.color = Color{110, 120, 152, 255};
}

void MenuBackdrop::Update() {
  if (app().input().GetKeyDown(Engine::Key::Escape)) app().Quit();
  const float t = app().time().time;

  for (Mote& mote : motes_) {
    Vec3 p = mote.transform->position();
    p.y += mote.rise * app().time().deltaTime;
    // The extra half unit exceeds the largest mote's size, so the jump from 5.5 to -5.5 happens
    // out of view.
    if (p.y > kViewHalfHeight + 0.5f) p.y = -kViewHalfHeight - 0.5f;  // wrap to the bottom
    // The sway is taken around the stored base, not the current x, so it cannot add up over time.
    p.x = mote.baseX + mote.sway * std::sin(t * 0.7f + mote.phase);
    mote.transform->SetPosition(p);
    mote.transform->SetRotation(Engine::Mathf::FromEulerZ(t * mote.spin));
  }
  for (Star& star : stars_) {
    // The factor runs from 0.3 to 1, so a star of alpha 100 varies between 30 and 100 and cannot
    // overflow the byte.
    star.shape->color.a = static_cast<uint8_t>(star.alpha * (0.65f + 0.35f * std::sin(t * 1.3f + star.phase)));
  }
  for (size_t i = 0; i < fighters_.size(); ++i) {
    Vec3 p = fighters_[i]->position();
    // The height repeats the one BuildArena uses; change both together. The 1.7 radians between
    // the fighters keep them from bobbing in unison.
    p.y = -1.82f + 0.04f * std::sin(t * 3.0f + static_cast<float>(i) * 1.7f);
    fighters_[i]->SetPosition(p);
  }

  // A shot flies from the coral fighter to the teal one, then back, leaving a short trail.
  const float phase = std::fmod(t, 2.0f * kShotPeriod) / kShotPeriod;
  // The phase runs from 0 up to 2, and its second half is mirrored for the way back. At t = 2.4
  // the phase is 1.5 and this is 0.5, which puts the shot at x = 0 at the top of its arc, y =
  // -1.45.
  const float along = phase < 1.0f ? phase : 2.0f - phase;
  const float x = -5.2f + 10.4f * along;
  const float y = -1.8f + 0.35f * std::sin(along * std::numbers::pi_v<float>);
  shot_->SetPosition(Vec3(x, y, 0.0f));
  // The tail lies opposite to the direction of flight: to the left on the way out, to the right on
  // the way back.
  const float back = phase < 1.0f ? -0.9f : 0.9f;
  trail_->points = {{x + back, y - 0.05f * back}, {x, y}};

  const float pulse = 0.5f + 0.5f * std::sin(t * 2.2f);
  // One pulse between 0 and 1 drives glow and underline together. The alphas stay in 70 to 180 and
  // 150 to 250, within a byte.
  glow_->color.a = static_cast<uint8_t>(70 + 110 * pulse);
  const float half = 2.6f + 0.5f * pulse;
  underline_->points = {{-half, 0.0f}, {half, 0.0f}};
  underline_->color.a = static_cast<uint8_t>(150 + 100 * pulse);
}

}  // namespace Orvane
