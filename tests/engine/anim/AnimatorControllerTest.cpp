/*
 * Checks how a controller's JSON becomes an AnimatorController, and what the caller gets when it
 * can't. A table of faulty documents runs through one parameterised test, which wants a null
 * result and an error that starts with the source name and tells where the fault lies. Two plain
 * tests cover the rest: one parses a good document and reads back its layers, states, transitions
 * and lookups, the other goes through Load and real paths. Both entry points report failure the
 * same way, by a null pointer plus text in the caller's error string.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/anim/AnimatorController.h"

namespace Engine {
namespace {

// One faulty document and the error it must give. It holds bare pointers, which stay valid because
// the rows below point at string literals.
struct Malformed {
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters, digits or underscores, as GoogleTest demands.
  const char* name;
  const char* json;
  const char* message;  // a part of the error text
};

// Paths in the messages count from 0, so layers[0].states[1] is the second state of the first
// layer. The parameter rows leave "layers" empty yet expect the parameter's own error, so
// parameters must be checked before the rule against empty layers; UnknownTopField asks the same
// for unknown fields. In NotJson the text is 12 characters long and the error points at column 13,
// just past its end.
const Malformed kMalformed[] = {
    {"NotJson", R"({"layers": [)", "not valid JSON (parse error at line 1, column 13"},
    {"NotAnObject", R"([1, 2])", "expected a JSON object at the top"},
    {"NoLayers", R"({"parameters": []})", "missing field \"layers\""},
    {"EmptyLayers", R"({"layers": []})", "layers: a controller needs at least one layer"},
    {"UnknownTopField", R"({"layers": [], "layer": 1})", "layer: unknown field"},
    {"UnknownParameterType", R"({"parameters": [{"name": "x", "type": "boolean"}], "layers": []})",
     "parameters[0].type: unknown parameter type \"boolean\""},
    {"DuplicateParameter",
     R"({"parameters": [{"name": "x", "type": "bool"}, {"name": "x", "type": "int"}], "layers": []})",
     "parameters[1]: parameter \"x\" is declared twice"},
    {"WrongDefaultType", R"({"parameters": [{"name": "x", "type": "int", "default": 1.5}], "layers": []})",
     "parameters[0].default: expected a whole number"},
    {"TriggerDefault", R"({"parameters": [{"name": "x", "type": "trigger", "default": true}], "layers": []})",
     "a trigger has no default"},
    {"NoStates", R"({"layers": [{"name": "L", "defaultState": "a", "states": []}]})",
     "layers[0].states: a layer needs at least one state"},
    {"UnknownDefaultState", R"({"layers": [{"name": "L", "defaultState": "z", "states": [{"name": "a"}]}]})",
     "layers[0].defaultState: no state \"z\" in layer \"L\""},
    {"DuplicateState",
     R"({"layers": [{"name": "L", "defaultState": "a", "states": [{"name": "a"}, {"name": "a"}]}]})",
     "layers[0].states[1]: state \"a\" is declared twice"},
    {"NegativeSpeed",
     R"({"layers": [{"name": "L", "defaultState": "a", "states": [{"name": "a", "speed": -1}]}]})",
     "layers[0].states[0].speed: must not be negative"},
    {"ZeroLength", R"({"layers": [{"name": "L", "defaultState": "a", "states": [{"name": "a", "length": 0}]}]})",
     "layers[0].states[0].length: must be above 0"},
    {"TransitionToUnknownState",
     R"({"parameters": [{"name": "p", "type": "trigger"}], "layers": [{"name": "L", "defaultState": "a",
        "states": [{"name": "a"}], "transitions": [{"from": "a", "to": "b", "when": [{"parameter": "p"}]}]}]})",
     "layers[0].transitions[0].to: no state \"b\""},
    {"ConditionOnUnknownParameter",
     R"({"layers": [{"name": "L", "defaultState": "a", "states": [{"name": "a"}, {"name": "b"}],
        "transitions": [{"from": "a", "to": "b", "when": [{"parameter": "Run", "is": true}]}]}]})",
     "layers[0].transitions[0].when[0].parameter: no parameter \"Run\""},
    {"BoolWithoutIs",
     R"({"parameters": [{"name": "p", "type": "bool"}], "layers": [{"name": "L", "defaultState": "a",
        "states": [{"name": "a"}, {"name": "b"}], "transitions": [{"from": "a", "to": "b",
        "when": [{"parameter": "p", "greater": 1}]}]}]})",
     "\"p\" is bool: expected \"is\": true or false"},
    {"FloatEquals",
     R"({"parameters": [{"name": "p", "type": "float"}], "layers": [{"name": "L", "defaultState": "a",
        "states": [{"name": "a"}, {"name": "b"}], "transitions": [{"from": "a", "to": "b",
        "when": [{"parameter": "p", "equals": 1}]}]}]})",
     "\"p\" is float: expected \"greater\" or \"less\""},
    {"TriggerWithTest",
     R"({"parameters": [{"name": "p", "type": "trigger"}], "layers": [{"name": "L", "defaultState": "a",
        "states": [{"name": "a"}, {"name": "b"}], "transitions": [{"from": "a", "to": "b",
        "when": [{"parameter": "p", "is": true}]}]}]})",
     "a trigger condition has no test"},
    {"TwoTests",
     R"({"parameters": [{"name": "p", "type": "int"}], "layers": [{"name": "L", "defaultState": "a",
        "states": [{"name": "a"}, {"name": "b"}], "transitions": [{"from": "a", "to": "b",
        "when": [{"parameter": "p", "greater": 1, "less": 3}]}]}]})",
     "one test per condition"},
    {"AlwaysFiring",
     R"({"layers": [{"name": "L", "defaultState": "a", "states": [{"name": "a"}, {"name": "b"}],
        "transitions": [{"from": "a", "to": "b"}]}]})",
     "layers[0].transitions[0]: needs conditions (\"when\") or an \"exitTime\""},
    {"NegativeDuration",
     R"({"layers": [{"name": "L", "defaultState": "a", "states": [{"name": "a"}, {"name": "b"}],
        "transitions": [{"from": "a", "to": "b", "exitTime": 1, "duration": -0.1}]}]})",
     "layers[0].transitions[0].duration: must not be negative"},
    {"SelfTransitionFromAState",
     R"({"layers": [{"name": "L", "defaultState": "a", "states": [{"name": "a"}, {"name": "b"}],
        "transitions": [{"from": "a", "to": "b", "exitTime": 1, "canTransitionToSelf": true}]}]})",
     "canTransitionToSelf: only for transitions from \"*\""},
    {"HugeNumber",
     R"({"layers": [{"name": "L", "defaultState": "a", "states": [{"name": "a", "speed": 1e300}]}]})",
     "layers[0].states[0].speed: number out of range"},
    {"MisspeltField",
     R"({"layers": [{"name": "L", "defaultState": "a", "states": [{"name": "a", "lopo": true}]}]})",
     "layers[0].states[0].lopo: unknown field"},
};

class AnimatorControllerMalformed : public ::testing::TestWithParam<Malformed> {};

// The third argument of Parse is the name to report as the source; no file of that name is opened
// here, since the text is passed in directly.
TEST_P(AnimatorControllerMalformed, IsRefusedWithAMessageThatSaysWhere) {
  std::string error;
  EXPECT_EQ(AnimatorController::Parse(GetParam().json, error, "c.json"), nullptr);
  // A substring match, so a row may give just the telling part of the message and leave out the
  // path before it.
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
  // Searching backwards from position 0 can match at the very start or not at all, which makes
  // this a "starts with" test: 0 if the prefix is there, npos if not.
  EXPECT_EQ(error.rfind("c.json: ", 0), 0u) << error;
}

// Without the naming function the cases would be numbered, and inserting a row would rename those
// after it.
INSTANTIATE_TEST_SUITE_P(Cases, AnimatorControllerMalformed, ::testing::ValuesIn(kMalformed),
                         [](const auto& info) { return std::string(info.param.name); });

// The document sets values that are easy to tell apart, and puts its default state second and its
// "*" transition last, so that a result of index 0 or of plain file order would show up as an
// error.
TEST(AnimatorController, ReadsLayersStatesAndTransitionsWithAnyStateFirst) {
  std::string error;
  const auto c = AnimatorController::Parse(R"({
    "parameters": [{"name": "go", "type": "trigger"}, {"name": "dead", "type": "bool"}],
    "layers": [{"name": "Body", "defaultState": "b",
      "states": [{"name": "a", "animation": "walk", "loop": false, "speed": 2, "length": 0.5},
                 {"name": "b", "animation": null}],
      "transitions": [{"from": "a", "to": "b", "exitTime": 0.75, "duration": 0.2},
                      {"from": "*", "to": "a", "when": [{"parameter": "go"}], "canTransitionToSelf": true}]}]})",
                                           error);
  // Fatal, because the lines below dereference the pointer; the size checks further down guard the
  // indexing in the same way.
  ASSERT_TRUE(c) << error;
  ASSERT_EQ(c->layers().size(), 1u);
  const AnimatorLayer& layer = c->layers()[0];
  // The name "b" has been resolved to its index in the states array.
  EXPECT_EQ(layer.defaultState, 1);
  EXPECT_EQ(layer.states[0].animation, "walk");
  EXPECT_FALSE(layer.states[0].loop);
  EXPECT_FLOAT_EQ(layer.states[0].speed, 2.0f);
  EXPECT_FLOAT_EQ(layer.states[0].length, 0.5f);
  // A null animation is accepted and reads back as an empty name.
  EXPECT_TRUE(layer.states[1].animation.empty());
  ASSERT_EQ(layer.transitions.size(), 2u);
  // Written second in the JSON but stored first: transitions from any state move ahead of those
  // with a named source, so code that walks the list in order meets them first.
  EXPECT_EQ(layer.transitions[0].from, AnimatorTransition::kAnyState);
  EXPECT_TRUE(layer.transitions[0].canTransitionToSelf);
  // The transition from "a" was written first and now follows; its source is the index of "a", 0.
  EXPECT_EQ(layer.transitions[1].from, 0);
  EXPECT_FLOAT_EQ(*layer.transitions[1].exitTime, 0.75f);
  EXPECT_FLOAT_EQ(layer.transitions[1].duration, 0.2f);
  EXPECT_EQ(c->FindParameter("dead"), 1);
  // Lookup is case-sensitive, and -1 stands for not found.
  EXPECT_EQ(c->FindParameter("Dead"), -1);
  EXPECT_EQ(c->FindState(0, "b"), 1);
  // There is one layer, so index 3 is out of range; the lookup answers -1 for that too.
  EXPECT_EQ(c->FindState(3, "b"), -1);
}

TEST(AnimatorController, LoadNamesTheFileThatCannotBeRead) {
  std::string error;
  EXPECT_EQ(AnimatorController::Load("/nonexistent/x.json", error), nullptr);
  EXPECT_EQ(error, "cannot read /nonexistent/x.json");

  // The process id keeps test runs that share the temp directory from overwriting each other's
  // file.
  const auto file = std::filesystem::temp_directory_path() / ("orvane-anim-" + std::to_string(getpid()) + ".json");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before Load reads it.
  std::ofstream(file) << R"({"layers": [{"name": "L", "defaultState": "x", "states": [{"name": "a"}]}]})";
  EXPECT_EQ(AnimatorController::Load(file, error), nullptr);
  // The string still held the first failure's text, so an exact match also shows that a new error
  // replaces the old one. Load puts the full path where the table test had "c.json".
  EXPECT_EQ(error, file.string() + ": layers[0].defaultState: no state \"x\" in layer \"L\"");
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace Engine
