#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Application.h"
#include "engine/core/Object.h"

namespace Engine {

namespace {
// currentStateName returns a reference, so its "no state" answer needs a string that outlives the
// call.
const std::string kNoState;

float Sanitized(float value) { return std::isfinite(value) && value > 0.0f ? value : 0.0f; }
}  // namespace

void Animator::Awake() {
  // A controller that was set directly takes precedence over the file.
  if (controller_ || controllerFile.empty()) return;
  std::string error;
  auto loaded = AnimationLibrary::Controller(controllerFile, error);
  if (!loaded) {
    app().log().Error("animator on \"", object().name(), "\": ", error);
    return;
  }
  SetController(std::move(loaded));
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  values_.clear();
  layers_.clear();
  warned_.clear();
  if (!controller_) return;
  for (const AnimatorParameter& p : controller_->parameters()) values_.push_back(p.defaultValue);
  layers_.resize(controller_->layers().size());
  for (size_t i = 0; i < layers_.size(); ++i) {
    Enter(static_cast<int>(i), controller_->layers()[i].defaultState, 0.0f, 0.0f);
  }
  BindSkeleton();
}

void Animator::Start() {
  if (!skeleton_) BindSkeleton();
}

void Animator::BindSkeleton() {
  SkeletonAnimation* found = object().GetComponent<SkeletonAnimation>();
  // On failure the animator stays unbound and the states run on their clocks alone; Start tries
  // once more.
  if (!found || !controller_ || !found->EnsureSkeleton(controller_->skeleton())) return;
  // A second controller on the same component must not add the listener again, or the drivers
  // would turn their bones twice.
  if (found != skeleton_) {
    skeleton_ = found;
    skeleton_->SetDriven(true);
    skeleton_->AddPoseListener([this](Skeleton& s) { ApplyDrivers(s); });
  }
  skeleton_->state().ClearTracks();
  // Replays each layer from its current clock without a fade, so a skeleton bound late joins in at
  // the right moment.
  for (int l = 0; l < layerCount(); ++l) PlayOnSkeleton(l, 0.0f);
  skeleton_->Pose();
}

void Animator::PlayOnSkeleton(int layer, float fadeDuration) {
  // Reads the layer's state and clock, so both must be set before this is called.
  const LayerRuntime& rt = layers_[static_cast<size_t>(layer)];
  const AnimatorState& state = controller_->layers()[static_cast<size_t>(layer)].states[static_cast<size_t>(rt.state)];
  AnimationState& tracks = skeleton_->state();
  // A state without an animation fades its track out and leaves the pose to the lower layers.
  if (state.animation.empty()) {
    tracks.SetEmptyAnimation(layer, fadeDuration);
  } else if (!tracks.SetAnimation(layer, state.animation, state.loop, fadeDuration, state.speed, rt.time)) {
    WarnOnce("animation " + state.animation, "the skeleton has no animation \"" + state.animation + "\"");
    tracks.SetEmptyAnimation(layer, fadeDuration);
  }
}

void Animator::ApplyDrivers(Skeleton& skeleton) const {
  for (const AnimatorDriver& d : controller_->drivers()) {
    const auto value = static_cast<float>(values_[static_cast<size_t>(d.parameter)]);
    // A driver tied to a layer fades with that layer's animation; a negative layer means full
    // strength.
    const float strength = d.layer < 0 ? 1.0f : skeleton_->state().playingWeight(d.layer);
    // With range -30 to 30, factor 0.5 and strength 0.8, a value of 50 is cut to 30 and adds 12 to
    // the rotation.
    skeleton.boneRotation(d.bone) += std::clamp(value, d.min, d.max) * d.factor * strength;
  }
}

void Animator::WarnOnce(std::string_view name, const std::string& message) const {
  // Only the name is compared, so one warning silences later ones for that name, whatever their
  // text, until SetController clears the list.
  if (std::find(warned_.begin(), warned_.end(), name) != warned_.end()) return;
  warned_.emplace_back(name);
  app().log().Warning("animator on \"", object().name(), "\": ", message, "; ignored");
}

int Animator::ParameterFor(std::string_view name, AnimatorParameterType type) const {
  // Gives -1 for an unknown name or a parameter of another type, and the setters then change
  // nothing.
  const int index = controller_ ? controller_->FindParameter(name) : -1;
  if (index < 0) {
    WarnOnce(name, "no parameter \"" + std::string(name) + "\"");
    return -1;
  }
  const AnimatorParameterType actual = controller_->parameters()[static_cast<size_t>(index)].type;
  if (actual != type) {
    WarnOnce(name, "parameter \"" + std::string(name) + "\" is " + std::string(AnimatorParameterTypeName(actual)) +
                       ", not " + std::string(AnimatorParameterTypeName(type)));
    return -1;
  }
  return index;
}

void Animator::SetBool(std::string_view name, bool value) {
  if (const int i = ParameterFor(name, AnimatorParameterType::Bool); i >= 0) values_[static_cast<size_t>(i)] = value;
}

void Animator::SetInteger(std::string_view name, int value) {
  if (const int i = ParameterFor(name, AnimatorParameterType::Int); i >= 0) values_[static_cast<size_t>(i)] = value;
}

void Animator::SetFloat(std::string_view name, float value) {
  if (const int i = ParameterFor(name, AnimatorParameterType::Float); i >= 0) values_[static_cast<size_t>(i)] = value;
}

void Animator::SetTrigger(std::string_view name) {
  if (const int i = ParameterFor(name, AnimatorParameterType::Trigger); i >= 0) values_[static_cast<size_t>(i)] = 1.0;
}

void Animator::ResetTrigger(std::string_view name) {
  if (const int i = ParameterFor(name, AnimatorParameterType::Trigger); i >= 0) values_[static_cast<size_t>(i)] = 0.0;
}

bool Animator::GetBool(std::string_view name) const {
  // Getters neither warn nor check the type: an unknown name reads as false or 0, and GetBool is
  // true for a parameter of any type that is not 0.
  const int i = controller_ ? controller_->FindParameter(name) : -1;
  return i >= 0 && values_[static_cast<size_t>(i)] != 0.0;
}

int Animator::GetInteger(std::string_view name) const {
  const int i = controller_ ? controller_->FindParameter(name) : -1;
  return i >= 0 ? static_cast<int>(values_[static_cast<size_t>(i)]) : 0;
}

float Animator::GetFloat(std::string_view name) const {
  const int i = controller_ ? controller_->FindParameter(name) : -1;
  return i >= 0 ? static_cast<float>(values_[static_cast<size_t>(i)]) : 0.0f;
}

bool Animator::IsTriggerSet(std::string_view name) const {
  const int i = controller_ ? controller_->FindParameter(name) : -1;
  return i >= 0 && controller_->parameters()[static_cast<size_t>(i)].type == AnimatorParameterType::Trigger &&
         values_[static_cast<size_t>(i)] != 0.0;
}

const std::string& Animator::currentStateName(int layer) const {
  if (!controller_ || layer < 0 || layer >= layerCount()) return kNoState;
  return controller_->layers()[static_cast<size_t>(layer)]
      .states[static_cast<size_t>(layers_[static_cast<size_t>(layer)].state)]
      .name;
}

float Animator::normalizedTime(int layer) const {
  if (!controller_ || layer < 0 || layer >= layerCount()) return 0.0f;
  const LayerRuntime& rt = layers_[static_cast<size_t>(layer)];
  // Counts whole passes as well: 3 s into a state of length 2 gives 1.5, halfway through the
  // second pass.
  return rt.time / controller_->layers()[static_cast<size_t>(layer)].states[static_cast<size_t>(rt.state)].length;
}

bool Animator::isInTransition(int layer) const {
  return controller_ && layer >= 0 && layer < layerCount() && layers_[static_cast<size_t>(layer)].fadeDuration > 0.0f;
}

void Animator::Enter(int layer, int state, float normalizedTime, float fadeDuration) {
  LayerRuntime& rt = layers_[static_cast<size_t>(layer)];
  rt.state = state;
  rt.time =
      normalizedTime * controller_->layers()[static_cast<size_t>(layer)].states[static_cast<size_t>(state)].length;
  rt.fadeElapsed = 0.0f;
  rt.fadeDuration = fadeDuration;
  if (skeleton_) PlayOnSkeleton(layer, fadeDuration);
}

void Animator::Switch(std::string_view state, int layer, float normalizedTime, float fadeDuration) {
  if (!controller_) return;
  // A negative layer searches from the first layer up and switches only the first one that has the
  // state. A layer past the end leaves the range empty and ends in the warning.
  const int first = layer < 0 ? 0 : layer;
  const int last = layer < 0 ? layerCount() - 1 : std::min(layer, layerCount() - 1);
  for (int l = first; l <= last; ++l) {
    if (const int s = controller_->FindState(l, state); s >= 0) {
      Enter(l, s, normalizedTime, fadeDuration);
      return;
    }
  }
  WarnOnce(state, "no state \"" + std::string(state) + "\"" +
                      (layer < 0 ? std::string() : " in layer " + std::to_string(layer)));
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
  Switch(state, layer, Sanitized(normalizedTime), 0.0f);
}

void Animator::CrossFade(std::string_view state, float duration, int layer) {
  Switch(state, layer, 0.0f, Sanitized(duration));
}

bool Animator::Holds(const AnimatorCondition& c) const {
  const double value = values_[static_cast<size_t>(c.parameter)];
  switch (c.mode) {
    case AnimatorCondition::Mode::If:
      return value != 0.0;
    case AnimatorCondition::Mode::IfNot:
      return value == 0.0;
    case AnimatorCondition::Mode::Greater:
      return value > c.threshold;
    case AnimatorCondition::Mode::Less:
      return value < c.threshold;
    case AnimatorCondition::Mode::Equals:
      return value == c.threshold;
    case AnimatorCondition::Mode::NotEquals:
      return value != c.threshold;
  }
  return false;
}

bool Animator::Due(const AnimatorTransition& t, const LayerRuntime& rt, float stateLength) const {
  if (t.from != AnimatorTransition::kAnyState && t.from != rt.state) return false;
  // Without this, an any-state transition whose conditions stay true would restart its own target
  // on every step.
  if (t.from == AnimatorTransition::kAnyState && t.to == rt.state && !t.canTransitionToSelf) return false;
  // The clock is not wrapped, so an exit time of 0.75 in a state of length 2 is reached at 1.5 s
  // and stays reached in later passes.
  if (t.exitTime && rt.time / stateLength < *t.exitTime) return false;
  // Every condition must hold; a transition without conditions is due as soon as the tests above
  // pass.
  for (const AnimatorCondition& c : t.conditions) {
    if (!Holds(c)) return false;
  }
  return true;
}

void Animator::Step(float deltaTime) {
  if (!controller_) return;
  const float scaled = Sanitized(deltaTime) * Sanitized(speed);
  // The tracks move with the states' clocks; a state entered below starts its animation at 0 like its clock.
  if (skeleton_) {
    // The tracks get the speed through timeScale, so the time handed over next is left unscaled.
    skeleton_->state().timeScale = Sanitized(speed);
    skeleton_->AdvanceTime(Sanitized(deltaTime));
  }
  for (size_t l = 0; l < layers_.size(); ++l) {
    const AnimatorLayer& layer = controller_->layers()[l];
    LayerRuntime& rt = layers_[l];
    rt.time += scaled * layer.states[static_cast<size_t>(rt.state)].speed;
    if (rt.fadeDuration > 0.0f) {
      rt.fadeElapsed += scaled;
      // A fade duration of 0 is what marks the layer as no longer in transition for
      // isInTransition.
      if (rt.fadeElapsed >= rt.fadeDuration) rt.fadeDuration = rt.fadeElapsed = 0.0f;
    }
    const float length = layer.states[static_cast<size_t>(rt.state)].length;
    for (const AnimatorTransition& t : layer.transitions) {
      if (!Due(t, rt, length)) continue;
      // Triggers are used up only by the transition that is taken. Layers run in order, so a later
      // layer no longer sees a trigger that an earlier one used in this step.
      for (const AnimatorCondition& c : t.conditions) {
        if (controller_->parameters()[static_cast<size_t>(c.parameter)].type == AnimatorParameterType::Trigger) {
          values_[static_cast<size_t>(c.parameter)] = 0.0;
        }
      }
      Enter(static_cast<int>(l), t.to, 0.0f, t.duration);
      // The first due transition in the layer's list wins, and the state it enters is not tested
      // until the next step.
      break;
    }
  }
  // Posed after the layers have switched, so a state entered in this step already shows.
  if (skeleton_) skeleton_->Pose();
}

void Animator::LateUpdate() { Step(app().time().deltaTime); }

}  // namespace Engine
