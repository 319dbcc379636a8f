#include "game/bots/BotTemplates.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "base/hash/StableHash.h"
#include "engine/core/Application.h"
#include "game/session/DataPaths.h"
#include "game/session/JsonData.h"

namespace Orvane {

namespace {

using JsonData::Json;
using JsonData::ReadOptional;

bool ReadFields(const Json& json, BotTemplate& bot, std::string& error, const std::string& context) {
  if (!json.is_object()) {
    error = context + ": not an object";
    return false;
  }
  if (json.contains("colliderHeightChecker") &&
      !JsonData::ReadVec2(json["colliderHeightChecker"], bot.colliderHeightChecker)) {
    error = context + ": \"colliderHeightChecker\" must be two numbers";
    return false;
  }
  return ReadOptional(json, "aggressiveness", bot.aggressiveness, error, context) &&
         ReadOptional(json, "sightRange", bot.sightRange, error, context) &&
         ReadOptional(json, "maxJumpHeight", bot.maxJumpHeight, error, context) &&
         ReadOptional(json, "maxJumpDistance", bot.maxJumpDistance, error, context) &&
         ReadOptional(json, "sideGroundCheckerOffset", bot.sideGroundCheckerOffset, error, context) &&
         ReadOptional(json, "maxFloorAngle", bot.maxFloorAngle, error, context) &&
         ReadOptional(json, "wallCheckerDistance", bot.wallCheckerDistance, error, context) &&
         ReadOptional(json, "worldTag", bot.worldTag, error, context) &&
         ReadOptional(json, "pickupsTag", bot.pickupsTag, error, context);
}

// The brain divides by aggressiveness and scans by the distances: each must be in its range.
bool Check(const BotTemplate& bot, std::string& error, const std::string& context) {
  const auto fail = [&](const std::string& why) {
    error = context + ": " + why;
    return false;
  };
  if (bot.name.empty()) return fail("needs a \"name\"");
  if (bot.aggressiveness < 1 || bot.aggressiveness > 10) return fail("\"aggressiveness\" must be 1 to 10");
  // Written as a negated range so that NaN fails too: every comparison with NaN is false.
  if (!(bot.sightRange >= 1.0f && bot.sightRange <= 100.0f)) return fail("\"sightRange\" must be 1 to 100");
  for (const float distance : {bot.maxJumpHeight, bot.maxJumpDistance, bot.sideGroundCheckerOffset,
                               bot.wallCheckerDistance, bot.colliderHeightChecker.x, bot.colliderHeightChecker.y}) {
    // A bound keeps the scanning probes' ray count small.
    if (!std::isfinite(distance) || std::fabs(distance) > 100.0f) {
      return fail("the navigation distances must be finite numbers within 100 units");
    }
  }
  // The side ground offset and the collider height pair are absent here, so they may be negative,
  // down to -100.
  if (bot.maxJumpHeight < 0.0f || bot.maxJumpDistance < 0.0f || bot.wallCheckerDistance < 0.0f) {
    return fail("\"maxJumpHeight\", \"maxJumpDistance\" and \"wallCheckerDistance\" must not be negative");
  }
  if (!(bot.maxFloorAngle >= 0.0f && bot.maxFloorAngle <= 90.0f)) return fail("\"maxFloorAngle\" must be 0 to 90");
  return true;
}

}  // namespace

std::optional<BotTemplates> BotTemplates::Parse(const std::string& json, std::string& error) {
  const std::optional<Json> parsed = JsonData::ParseObject(json, error);
  if (!parsed) return std::nullopt;
  const Json& root = *parsed;
  BotTemplates result;
  // Holds the defaults for all entries. It is filled before any template is read, wherever
  // "navigation" stands in the file, and its values are range-checked only as part of each entry.
  BotTemplate common;
  if (!ReadOptional(root, "autoplay", result.autoplay, error) ||
      !ReadOptional(root, "botSpawnerTemplate", result.botSpawnerTemplate, error) ||
      (root.contains("navigation") && !ReadFields(root["navigation"], common, error, "navigation"))) {
    return std::nullopt;
  }
  std::set<std::string> names;
  const bool read = JsonData::ReadEach(root, "templates", error, [&](const Json& entry, size_t i) {
    const std::string context = "templates " + std::to_string(i);
    // A fresh copy per entry keeps one template's overrides from leaking into the next.
    BotTemplate bot = common;
    if (!ReadFields(entry, bot, error, context) || !ReadOptional(entry, "name", bot.name, error, context) ||
        !Check(bot, error, context)) {
      return false;
    }
    // The set takes a copy of the name, so moving `bot` into the list afterwards does not disturb
    // it. Names are compared exactly, including case.
    if (!names.insert(bot.name).second) {
      error = context + ": the name \"" + bot.name + "\" is taken";
      return false;
    }
    result.templates.push_back(std::move(bot));
    return true;
  });
  if (!read) return std::nullopt;
  if (result.templates.empty()) {
    error = "\"templates\" must list at least one bot template";
    return std::nullopt;
  }
  // An empty "autoplay" is accepted. Find then returns null for it, since Check lets no template
  // have an empty name.
  if (!result.autoplay.empty() && !result.Find(result.autoplay)) {
    error = "\"autoplay\" names no template";
    return std::nullopt;
  }
  return result;
}

std::optional<BotTemplates> BotTemplates::Load(const std::filesystem::path& file, std::string& error) {
  return JsonData::LoadFile(file, error, &BotTemplates::Parse);
}

std::filesystem::path BotTemplates::DefaultFile() { return DataPaths::Root() / "bots.json"; }

const BotTemplates& BotTemplates::Default() {
  // The static is set up on the first call, and a failed load is kept just like a good one: later
  // calls return the same empty list and do not try the file again.
  static const BotTemplates loaded = [] {
    std::string error;
    if (auto templates = Load(DefaultFile(), error)) return std::move(*templates);
    Engine::Application::CurrentLog().Error("Bot templates left out, bots keep their brains' defaults: ", error);
    return BotTemplates{};
  }();
  return loaded;
}

const BotTemplate* BotTemplates::ForBot(int botIndex, const std::string& firstBotName) const {
  if (templates.empty() || botIndex < 0) return nullptr;
  // The hash must give the same value on every peer, and the result also depends on the list's
  // size and order. With 3 templates and a start of 2, bots 0, 1, 2 and 3 get entries 2, 0, 1 and
  // 2.
  const uint64_t start = Base::StableHash().Add(firstBotName).value() % templates.size();
  return &templates[(start + static_cast<uint64_t>(botIndex)) % templates.size()];
}

const BotTemplate* BotTemplates::Find(const std::string& name) const {
  const auto found =
      std::find_if(templates.begin(), templates.end(), [&](const BotTemplate& t) { return t.name == name; });
  return found == templates.end() ? nullptr : &*found;
}

}  // namespace Orvane
