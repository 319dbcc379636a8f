#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimJson.h"
#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/SkeletonData.h"

namespace Engine {

using AnimJson::Element;
using AnimJson::Fail;
using AnimJson::Field;
using AnimJson::Json;

// ParseType compares against these words, so changing one changes which files load as well as what
// the error messages say.
std::string_view AnimatorParameterTypeName(AnimatorParameterType type) {
  switch (type) {
    case AnimatorParameterType::Bool:
      return "bool";
    case AnimatorParameterType::Int:
      return "int";
    case AnimatorParameterType::Float:
      return "float";
    case AnimatorParameterType::Trigger:
      return "trigger";
  }
  // Reached only by a value outside the enum, for instance one made by a cast.
  return "?";
}

namespace {

// Compares the text with each type's own name, so reading and printing cannot drift apart. A new
// type must be added to this list too, or its name is refused. Fail does not come back, hence no
// return after it.
AnimatorParameterType ParseType(const std::string& text, const std::string& where) {
  for (auto type : {AnimatorParameterType::Bool, AnimatorParameterType::Int, AnimatorParameterType::Float,
                    AnimatorParameterType::Trigger}) {
    if (text == AnimatorParameterTypeName(type)) return type;
  }
  Fail(where, "unknown parameter type \"" + text + "\" (expected bool, int, float or trigger)");
}

// A file without "parameters" is valid and gives an empty vector. The order written is kept,
// because an entry's position becomes the index that conditions and drivers store.
std::vector<AnimatorParameter> ReadParameters(const Json& root) {
  std::vector<AnimatorParameter> out;
  const Json* list = AnimJson::Optional(root, "parameters");
  if (!list) return out;
  AnimJson::RequireArray(*list, "parameters");
  for (size_t i = 0; i < list->size(); ++i) {
    const std::string where = Element("parameters", i);
    const Json& entry = AnimJson::RequireObject((*list)[i], where);
    AnimJson::OnlyKeys(entry, {"name", "type", "default"}, where);
    AnimatorParameter p;
    p.name = AnimJson::String(AnimJson::Require(entry, "name", where), Field(where, "name"));
    if (p.name.empty()) Fail(Field(where, "name"), "empty name");
    p.type = ParseType(AnimJson::String(AnimJson::Require(entry, "type", where), Field(where, "type")),
                       Field(where, "type"));
    if (const Json* value = AnimJson::Optional(entry, "default")) {
      const std::string at = Field(where, "default");
      // Defaults of every type share one float: true becomes 1, the int 3 becomes 3.0. Without a
      // "default" the struct's 0 stays, which means false for a bool.
      switch (p.type) {
        case AnimatorParameterType::Bool:
          p.defaultValue = AnimJson::Boolean(*value, at) ? 1.0f : 0.0f;
          break;
        case AnimatorParameterType::Int:
          p.defaultValue = static_cast<float>(AnimJson::Integer(*value, at));
          break;
        case AnimatorParameterType::Float:
          p.defaultValue = AnimJson::Number(*value, at);
          break;
        case AnimatorParameterType::Trigger:
          Fail(at, "a trigger has no default");
      }
    }
    // Compared before the push, so an entry never meets itself. Unique names are what let later
    // lookups by name settle on a single index.
    for (const AnimatorParameter& other : out) {
      if (other.name == p.name) Fail(where, "parameter \"" + p.name + "\" is declared twice");
    }
    out.push_back(std::move(p));
  }
  return out;
}

// Finds the parameter first, because its type decides which test is allowed: none for a trigger,
// "is" for a bool, "greater" or "less" for numbers, and "equals" or "notEquals" for ints alone.
// For example, "less": 10 on an int parameter at index 2 gives parameter 2, mode Less, threshold
// 10.
AnimatorCondition ReadCondition(const Json& entry, const std::vector<AnimatorParameter>& parameters,
                                const std::string& where) {
  AnimJson::RequireObject(entry, where);
  AnimJson::OnlyKeys(entry, {"parameter", "is", "equals", "notEquals", "greater", "less"}, where);
  const std::string name = AnimJson::String(AnimJson::Require(entry, "parameter", where), Field(where, "parameter"));
  AnimatorCondition c;
  // At most one entry can match, since ReadParameters refuses duplicates; with no match the index
  // keeps its initial -1, which the next check reports.
  for (size_t i = 0; i < parameters.size(); ++i) {
    if (parameters[i].name == name) c.parameter = static_cast<int>(i);
  }
  if (c.parameter < 0) Fail(Field(where, "parameter"), "no parameter \"" + name + "\"");
  const AnimatorParameterType type = parameters[static_cast<size_t>(c.parameter)].type;

  // A range needs two conditions in the "when" list: above 1 and below 5 is one entry with
  // "greater": 1 and another with "less": 5.
  int tests = 0;
  for (const char* key : {"is", "equals", "notEquals", "greater", "less"}) tests += entry.contains(key) ? 1 : 0;
  if (tests > 1) Fail(where, "one test per condition (is, equals, notEquals, greater or less)");
  const std::string kind = "\"" + name + "\" is " + std::string(AnimatorParameterTypeName(type));
  switch (type) {
    case AnimatorParameterType::Trigger:
      if (tests != 0) Fail(where, kind + ": a trigger condition has no test");
      // The same mode as a bool with "is": true, so a condition on a trigger asks for it to be
      // set.
      c.mode = AnimatorCondition::Mode::If;
      return c;
    case AnimatorParameterType::Bool:
      if (!entry.contains("is")) Fail(where, kind + ": expected \"is\": true or false");
      c.mode = AnimJson::Boolean(entry["is"], Field(where, "is")) ? AnimatorCondition::Mode::If
                                                                  : AnimatorCondition::Mode::IfNot;
      return c;
    case AnimatorParameterType::Int:
    case AnimatorParameterType::Float:
      break;
  }
  const bool isInt = type == AnimatorParameterType::Int;
  // Called only for a key that contains has already found. An int parameter must be compared with
  // a whole number, so 2.5 is no threshold for it, though the result is stored as a float either
  // way.
  const auto threshold = [&](const char* key) {
    return isInt ? static_cast<float>(AnimJson::Integer(entry[key], Field(where, key)))
                 : AnimJson::Number(entry[key], Field(where, key));
  };
  if (entry.contains("greater")) {
    c.mode = AnimatorCondition::Mode::Greater;
    c.threshold = threshold("greater");
  } else if (entry.contains("less")) {
    c.mode = AnimatorCondition::Mode::Less;
    c.threshold = threshold("less");
  } else if (isInt && entry.contains("equals")) {
    c.mode = AnimatorCondition::Mode::Equals;
    c.threshold = threshold("equals");
  } else if (isInt && entry.contains("notEquals")) {
    c.mode = AnimatorCondition::Mode::NotEquals;
    c.threshold = threshold("notEquals");
  } else {
    // Also catches a number tested with "is", a float tested for equality and an entry with no
    // test; the message offers equality only where it is allowed.
    Fail(where, kind + ": expected " + (isInt ? "\"equals\", \"notEquals\", " : "") + "\"greater\" or \"less\"");
  }
  return c;
}

// Fails instead of returning -1, because -1 is kAnyState: an unknown "from" would otherwise turn
// into a transition from every state.
int StateIndex(const AnimatorLayer& layer, const std::string& name, const std::string& where) {
  for (size_t i = 0; i < layer.states.size(); ++i) {
    if (layer.states[i].name == name) return static_cast<int>(i);
  }
  Fail(where, "no state \"" + name + "\" in layer \"" + layer.name + "\"");
}

AnimatorTransition ReadTransition(const Json& entry, const AnimatorLayer& layer,
                                  const std::vector<AnimatorParameter>& parameters, const std::string& where) {
  AnimJson::RequireObject(entry, where);
  AnimJson::OnlyKeys(entry, {"from", "to", "when", "exitTime", "duration", "canTransitionToSelf"}, where);
  AnimatorTransition t;
  const std::string from = AnimJson::String(AnimJson::Require(entry, "from", where), Field(where, "from"));
  t.from = from == "*" ? AnimatorTransition::kAnyState : StateIndex(layer, from, Field(where, "from"));
  t.to = StateIndex(layer, AnimJson::String(AnimJson::Require(entry, "to", where), Field(where, "to")),
                    Field(where, "to"));
  if (const Json* when = AnimJson::Optional(entry, "when")) {
    const std::string at = Field(where, "when");
    AnimJson::RequireArray(*when, at);
    for (size_t i = 0; i < when->size(); ++i) {
      t.conditions.push_back(ReadCondition((*when)[i], parameters, Element(at, i)));
    }
  }
  if (const Json* exit = AnimJson::Optional(entry, "exitTime")) {
    t.exitTime = AnimJson::Number(*exit, Field(where, "exitTime"));
    if (*t.exitTime < 0.0f) Fail(Field(where, "exitTime"), "must not be negative");
  }
  t.duration = AnimJson::Number(entry, "duration", where, 0.0f);
  if (t.duration < 0.0f) Fail(Field(where, "duration"), "must not be negative");
  t.canTransitionToSelf = AnimJson::Boolean(entry, "canTransitionToSelf", where, false);
  if (t.canTransitionToSelf && t.from != AnimatorTransition::kAnyState) {
    Fail(Field(where, "canTransitionToSelf"), "only for transitions from \"*\"");
  }
  if (t.conditions.empty() && !t.exitTime) {
    Fail(where, "needs conditions (\"when\") or an \"exitTime\", or it would fire every frame");
  }
  return t;
}

// Reads all states before the default state and the transitions, because those name states that
// may stand anywhere in the list. `skeleton` may be null, in which case the states carry their own
// lengths.
AnimatorLayer ReadLayer(const Json& entry, const std::vector<AnimatorParameter>& parameters,
                        const SkeletonData* skeleton, const std::string& where) {
  AnimJson::RequireObject(entry, where);
  AnimJson::OnlyKeys(entry, {"name", "defaultState", "states", "transitions"}, where);
  AnimatorLayer layer;
  layer.name = AnimJson::String(AnimJson::Require(entry, "name", where), Field(where, "name"));
  const std::string statesAt = Field(where, "states");
  const Json& states = AnimJson::RequireArray(AnimJson::Require(entry, "states", where), statesAt);
  if (states.empty()) Fail(statesAt, "a layer needs at least one state");
  for (size_t i = 0; i < states.size(); ++i) {
    const std::string at = Element(statesAt, i);
    const Json& s = AnimJson::RequireObject(states[i], at);
    AnimJson::OnlyKeys(s, {"name", "animation", "loop", "speed", "length"}, at);
    AnimatorState state;
    state.name = AnimJson::String(AnimJson::Require(s, "name", at), Field(at, "name"));
    // ReadTransition takes "*" as any state, so a state of that name could never be the source of
    // a transition.
    if (state.name.empty() || state.name == "*") Fail(Field(at, "name"), "not a usable state name");
    // An explicit null means the same as leaving the key out: the state has no animation.
    if (const Json* animation = AnimJson::Optional(s, "animation"); animation && !animation->is_null()) {
      state.animation = AnimJson::String(*animation, Field(at, "animation"));
    }
    state.loop = AnimJson::Boolean(s, "loop", at, true);
    state.speed = AnimJson::Number(s, "speed", at, 1.0f);
    if (state.speed < 0.0f) Fail(Field(at, "speed"), "must not be negative");
    if (skeleton && !state.animation.empty()) {
      // A pass lasts as long as the animation; a pose of no duration passes at once.
      const Animation* animation = skeleton->FindAnimation(state.animation);
      if (!animation) Fail(Field(at, "animation"), "the skeleton has no animation \"" + state.animation + "\"");
      // Refused rather than ignored, so the file cannot state a length that differs from the one
      // in use.
      if (s.contains("length")) Fail(Field(at, "length"), "comes from the animation");
      // The floor keeps the length above 0, as the other branch demands of a written one: a
      // duration of 0 becomes 0.0001, while 1.2 stays 1.2.
      state.length = std::max(animation->duration, 1e-4f);
    } else {
      // Used for a state without an animation, and for every state when there is no skeleton; an
      // animation name is then kept but not checked.
      state.length = AnimJson::Number(s, "length", at, 1.0f);
      if (state.length <= 0.0f) Fail(Field(at, "length"), "must be above 0");
    }
    for (const AnimatorState& other : layer.states) {
      if (other.name == state.name) Fail(at, "state \"" + state.name + "\" is declared twice");
    }
    layer.states.push_back(std::move(state));
  }
  layer.defaultState = StateIndex(
      layer, AnimJson::String(AnimJson::Require(entry, "defaultState", where), Field(where, "defaultState")),
      Field(where, "defaultState"));
  if (const Json* list = AnimJson::Optional(entry, "transitions")) {
    const std::string at = Field(where, "transitions");
    AnimJson::RequireArray(*list, at);
    // Holds the transitions from named states until the list is done. Written as A to B, * to C, B
    // to A, they end up as * to C, A to B, B to A.
    std::vector<AnimatorTransition> own;
    for (size_t i = 0; i < list->size(); ++i) {
      AnimatorTransition t = ReadTransition((*list)[i], layer, parameters, Element(at, i));
      (t.from == AnimatorTransition::kAnyState ? layer.transitions : own).push_back(std::move(t));
    }
    layer.transitions.insert(layer.transitions.end(), own.begin(), own.end());
  }
  return layer;
}

// Checks a driver against the parameters, layers and skeleton already read. With factor 0.5 and
// the default limits, a parameter of 200 is clamped to 180 and turns the bone by 90 degrees at
// full strength.
AnimatorDriver ReadDriver(const Json& entry, const std::vector<AnimatorParameter>& parameters,
                          const std::vector<AnimatorLayer>& layers, const SkeletonData* skeleton,
                          const std::string& where) {
  AnimJson::RequireObject(entry, where);
  AnimJson::OnlyKeys(entry, {"parameter", "bone", "factor", "min", "max", "layer"}, where);
  if (!skeleton) Fail(where, "drivers need the controller to name its \"skeleton\"");
  AnimatorDriver d;
  const std::string name = AnimJson::String(AnimJson::Require(entry, "parameter", where), Field(where, "parameter"));
  const auto p = std::find_if(parameters.begin(), parameters.end(), [&](const auto& x) { return x.name == name; });
  if (p == parameters.end()) Fail(Field(where, "parameter"), "no parameter \"" + name + "\"");
  if (p->type != AnimatorParameterType::Float && p->type != AnimatorParameterType::Int) {
    Fail(Field(where, "parameter"), "\"" + name + "\" is " + std::string(AnimatorParameterTypeName(p->type)) +
                                        ": a driver needs a float or an int");
  }
  // The distance from the start of the vector is the parameter's index, the same number
  // FindParameter gives.
  d.parameter = static_cast<int>(p - parameters.begin());
  const std::string bone = AnimJson::String(AnimJson::Require(entry, "bone", where), Field(where, "bone"));
  d.bone = skeleton->FindBone(bone);
  if (d.bone < 0) Fail(Field(where, "bone"), "the skeleton has no bone \"" + bone + "\"");
  d.factor = AnimJson::Number(entry, "factor", where, 1.0f);
  d.min = AnimJson::Number(entry, "min", where, -180.0f);
  d.max = AnimJson::Number(entry, "max", where, 180.0f);
  // Equal limits pass and pin the parameter to one value; reversed ones would leave the clamp
  // without a valid range.
  if (d.min > d.max) Fail(where, "\"min\" is above \"max\"");
  // Without a "layer" the index keeps its default of -1, which ties the driver to no layer.
  if (const Json* layer = AnimJson::Optional(entry, "layer")) {
    const std::string layerName = AnimJson::String(*layer, Field(where, "layer"));
    const auto l = std::find_if(layers.begin(), layers.end(), [&](const auto& x) { return x.name == layerName; });
    if (l == layers.end()) Fail(Field(where, "layer"), "no layer \"" + layerName + "\"");
    d.layer = static_cast<int>(l - layers.begin());
  }
  return d;
}

}  // namespace

// Fills a controller that is still mutable and hands it out as const only when all of it has been
// read. After a failure the half-filled one is dropped, so the caller gets nullptr and never a
// partial controller.
std::shared_ptr<const AnimatorController> AnimatorController::Parse(const std::string& json, std::string& error,
                                                                    const std::string& file,
                                                                    const std::filesystem::path& folder) {
  const auto parsed = AnimJson::Guarded(file, error, [&] {
    const Json root = AnimJson::ParseObject(json);
    AnimJson::OnlyKeys(root, {"skeleton", "parameters", "layers", "drivers"}, "");
    auto controller = std::make_shared<AnimatorController>();
    if (const Json* skeleton = AnimJson::Optional(root, "skeleton")) {
      // An absolute path replaces `folder` when joined. With the default empty folder a relative
      // path stays as written and so depends on the working directory.
      const std::filesystem::path path = folder / AnimJson::String(*skeleton, "skeleton");
      std::string skeletonError;
      // The controller shares ownership, so the data that the drivers' bone indices refer to lives
      // at least as long as the controller.
      controller->skeleton_ = AnimationLibrary::Skeleton(path, skeletonError);
      if (!controller->skeleton_) Fail("skeleton", skeletonError);
    }
    controller->parameters_ = ReadParameters(root);
    const Json& layers = AnimJson::RequireArray(AnimJson::Require(root, "layers", ""), "layers");
    if (layers.empty()) Fail("layers", "a controller needs at least one layer");
    for (size_t i = 0; i < layers.size(); ++i) {
      controller->layers_.push_back(
          ReadLayer(layers[i], controller->parameters_, controller->skeleton_.get(), Element("layers", i)));
    }
    if (const Json* drivers = AnimJson::Optional(root, "drivers")) {
      AnimJson::RequireArray(*drivers, "drivers");
      for (size_t i = 0; i < drivers->size(); ++i) {
        controller->drivers_.push_back(ReadDriver((*drivers)[i], controller->parameters_, controller->layers_,
                                                  controller->skeleton_.get(), Element("drivers", i)));
      }
    }
    return std::shared_ptr<const AnimatorController>(std::move(controller));
  });
  // Guarded's result is empty after a failure; otherwise it holds the finished pointer.
  return parsed ? *parsed : nullptr;
}

// Passes the file's own folder on to Parse, so a relative skeleton path does not depend on where
// the program was started.
std::shared_ptr<const AnimatorController> AnimatorController::Load(const std::filesystem::path& file,
                                                                   std::string& error) {
  const auto text = AnimJson::Guarded(file.string(), error, [&] { return AnimJson::ReadFile(file); });
  if (!text) {
    error = "cannot read " + file.string();
    return nullptr;
  }
  return Parse(*text, error, file.string(), file.parent_path());
}

// Compares exactly, case included, and walks the list on each call.
int AnimatorController::FindParameter(std::string_view name) const {
  for (size_t i = 0; i < parameters_.size(); ++i) {
    if (parameters_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

int AnimatorController::FindState(int layer, std::string_view name) const {
  // The negative test comes before the cast, which would turn -1 into a huge index. A layer out of
  // range gives the same -1 as an unknown name.
  if (layer < 0 || static_cast<size_t>(layer) >= layers_.size()) return -1;
  const auto& states = layers_[static_cast<size_t>(layer)].states;
  for (size_t i = 0; i < states.size(); ++i) {
    if (states[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace Engine
