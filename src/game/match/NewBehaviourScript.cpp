/*
 * Looks the marker up by name while the weak reference is empty, which includes after the marker
 * is destroyed, and on other frames turns the pointer towards it.
 */
#include "game/match/NewBehaviourScript.h"

#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/math/Mathf.h"
#include "game/match/DamageCircleSc.h"

void NewBehaviourScript::Update() {
  const std::shared_ptr<Engine::Object> marker = target.lock();
  if (!marker) {
    if (Engine::Object* found = scene().Find(DamageCircleSc::kTargetCircle)) target = found->weak_from_this();
    return;
  }
  const Engine::Transform* arrow = transform().parent();
  const Engine::Vec3 from = arrow ? arrow->position() : transform().position();
  const Engine::Vec3 d = marker->transform().position() - from;
  const float angle = std::atan2(d.y, d.x) * Engine::Mathf::Rad2Deg;
  // At 0.02 s per frame the share is 2 * 0.02 = 0.04, so 4% of the remaining turn.
  transform().SetRotation(Engine::Mathf::Slerp(transform().rotation(), Engine::Mathf::FromEulerZ(angle),
                                               kTurnRate * app().time().deltaTime));
}
