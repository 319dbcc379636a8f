#include "game/session/MatchProtocol.h"

#include <cmath>

#include "engine/math/Mathf.h"
#include "game/session/NetPlayer.h"
#include "net/client/RoomClient.h"

namespace Orvane::MatchProtocol {

namespace {

// The value at `key` as a T: missing, refused for another type, or the value for `check` to pass or refuse.
template <class T, class Check>
SharedValue<T> Read(const Net::Hashtable& table, const std::string& key, Check check) {
  // With a map count of 4, a stored "map" of 9 is refused with the reason: "map" is not an index
  // below 4 (9). The check supplies only the words after the key, so each one has to read on from
  // it.
  auto it = table.find(key);
  if (it == table.end()) return SharedValue<T>::Missing();
  // Get gives no value when the entry holds another type, so a writer must store exactly the T its
  // reader asks for, such as int32_t for counts.
  const T* value = it->second.Get<T>();
  if (!value) return SharedValue<T>::Refused("\"" + key + "\" has the wrong type");
  if (std::string why = check(*value); !why.empty()) return SharedValue<T>::Refused("\"" + key + "\" " + why);
  return SharedValue<T>::Of(*value);
}

std::string NoCheck(const auto&) { return {}; }

// Both ends of the range are accepted. The same test serves ReadServiceTime and the writers of
// times.
std::string CheckServiceTime(double t) {
  if (std::isfinite(t) && t >= 0.0 && t <= kMaxServiceTime) return {};
  return "is not a service time (" + std::to_string(t) + ")";
}

std::string CheckCount(int32_t n) {
  if (n >= 0 && n <= kMaxCount) return {};
  return "is not a count (" + std::to_string(n) + ")";
}

// A count of zero leaves no valid index, so every value is refused.
std::string CheckIndex(int32_t n, int count) {
  if (n >= 0 && n < count) return {};
  return "is not an index below " + std::to_string(count) + " (" + std::to_string(n) + ")";
}

// The bound is 2^24, which converts to float exactly, so the comparison is not shifted by
// rounding.
bool IsCount(float component) {
  return std::isfinite(component) && component >= 0.0f && component <= static_cast<float>(kMaxCount);
}

// An empty list passes; comparing the length with the number of bots is left to the callers.
std::string CheckScores(const std::vector<BotScore>& scores) {
  for (const BotScore& s : scores) {
    if (!IsCount(s.x) || !IsCount(s.y) || !IsCount(s.z)) return "holds a score that is not a count";
  }
  return {};
}

SharedValue<bool> ReadBool(const Net::Hashtable& table, const char* key) {
  return Read<bool>(table, key, NoCheck<bool>);
}

// The key is a std::string because the spawn keys are put together at run time from a prefix and a
// point index.
SharedValue<double> ReadServiceTime(const Net::Hashtable& table, const std::string& key) {
  return Read<double>(table, key, CheckServiceTime);
}

bool Write(Net::RoomClient& client, const Net::Hashtable& changes) { return client.SetRoomProperties(changes); }

}  // namespace

// Point 3 gives "NextWeaponSpawn3". Reader and writer both build the key here, and
// MasterOnlyRoomKeys covers it with its '*' entry, so a change to the prefix reaches all three.
std::string NextWeaponSpawnKey(int point) { return kNextWeaponSpawn + std::to_string(point); }
std::string NextPowerUpSpawnKey(int point) { return kNextPowerUpSpawn + std::to_string(point); }

// Six players leave 5 places; 1, 0 or a negative number leaves none. Without the test, a negative
// result would wrap to a huge size_t.
size_t BotPlaces(int maxPlayers) { return maxPlayers > 1 ? static_cast<size_t>(maxPlayers - 1) : 0; }

int32_t ScoreCount(float component) { return Engine::Mathf::RoundToInt(component); }

// --- Rooms the game creates --------------------------------------------------------------------------------

std::vector<std::string> MasterOnlyRoomKeys() {
  // The prefixes become std::string first because two C strings cannot be joined with +. A new
  // room key that only the master may write has to be added to this list.
  return {kStarted,      kMap,      kIsInMatchmaking, kCustomAllowBots,
          kBotNames,     kBotCharacters, kGameStartsIn, kRankings,
          kDraw,         std::string(kNextWeaponSpawn) + "*", std::string(kNextPowerUpSpawn) + "*"};
}

std::vector<std::string> SelfOnlyPlayerKeys() { return {kScore, kDeaths, kOtherScore, kCharacter}; }

namespace {
// Shared base of both room kinds, so that quick-match and custom rooms cannot differ in their
// write rules. The callers add only the properties and the lobby keys.
Net::RoomOptions RoomWithWriteRules(int maxPlayers) {
  Net::RoomOptions options;
  options.maxPlayers = static_cast<uint8_t>(maxPlayers);
  options.visible = true;
  options.cleanupOnLeave = false;
  options.masterOnlyKeys = MasterOnlyRoomKeys();
  options.selfOnlyPlayerKeys = SelfOnlyPlayerKeys();
  return options;
}
}  // namespace

Net::RoomOptions QuickMatchRoom(int maxPlayers, int32_t map) {
  Net::RoomOptions options = RoomWithWriteRules(maxPlayers);
  options.props = {{kStarted, Net::Value(false)}, {kMap, Net::Value(map)}, {kIsInMatchmaking, Net::Value(true)}};
  options.lobbyKeys = {kIsInMatchmaking};
  return options;
}

Net::RoomOptions CustomRoom(int maxPlayers, int32_t map, bool allowBots) {
  Net::RoomOptions options = RoomWithWriteRules(maxPlayers);
  // Setting "isInMatchmaking" to false explicitly keeps the room from matching QuickMatchFilter,
  // which asks for true.
  options.props = {{kStarted, Net::Value(false)},
                   {kMap, Net::Value(map)},
                   {kCustomAllowBots, Net::Value(allowBots)},
                   {kIsInMatchmaking, Net::Value(false)}};
  options.lobbyKeys = {kStarted, kMap, kCustomAllowBots, kIsInMatchmaking};
  return options;
}

Net::Hashtable QuickMatchFilter(int32_t map) {
  return {{kIsInMatchmaking, Net::Value(true)}, {kMap, Net::Value(map)}};
}

// --- Reading room properties -------------------------------------------------------------------------------

SharedValue<bool> ReadStarted(const Net::Hashtable& room) { return ReadBool(room, kStarted); }
SharedValue<bool> ReadIsInMatchmaking(const Net::Hashtable& room) { return ReadBool(room, kIsInMatchmaking); }
SharedValue<bool> ReadCustomAllowBots(const Net::Hashtable& room) { return ReadBool(room, kCustomAllowBots); }
SharedValue<bool> ReadDraw(const Net::Hashtable& room) { return ReadBool(room, kDraw); }

SharedValue<int32_t> ReadMap(const Net::Hashtable& room, int mapCount) {
  return Read<int32_t>(room, kMap, [&](int32_t map) { return CheckIndex(map, mapCount); });
}

SharedValue<double> ReadGameStartsIn(const Net::Hashtable& room) { return ReadServiceTime(room, kGameStartsIn); }
SharedValue<double> ReadGameStartTime(const Net::Hashtable& room) { return ReadServiceTime(room, kGameStartTime); }
SharedValue<double> ReadNextWeaponSpawn(const Net::Hashtable& room, int point) {
  return ReadServiceTime(room, NextWeaponSpawnKey(point));
}
SharedValue<double> ReadNextPowerUpSpawn(const Net::Hashtable& room, int point) {
  return ReadServiceTime(room, NextPowerUpSpawnKey(point));
}

// Only the number of names is limited; the names themselves are not compared with the
// participants.
SharedValue<std::vector<std::string>> ReadRankings(const Net::Hashtable& room, size_t maxEntries) {
  return Read<std::vector<std::string>>(room, kRankings, [&](const std::vector<std::string>& names) -> std::string {
    if (names.size() <= maxEntries) return {};
    return "names " + std::to_string(names.size()) + " participants, more than " + std::to_string(maxEntries);
  });
}

SharedValue<BotArrays> ReadBots(const Net::Hashtable& room, size_t maxBots, int characterCount) {
  const auto names = Read<std::vector<std::string>>(room, kBotNames, [&](const auto& n) -> std::string {
    if (n.size() <= maxBots) return {};
    return "holds " + std::to_string(n.size()) + " bots, more than the " + std::to_string(maxBots) +
           " places the room has for them";
  });
  if (!names) {
    return names.missing() ? SharedValue<BotArrays>::Missing() : SharedValue<BotArrays>::Refused(names.reason());
  }
  const size_t count = names->size();
  const auto lengthIs = [count](const auto& array) -> std::string {
    if (array.size() == count) return {};
    return "has " + std::to_string(array.size()) + " entries for " + std::to_string(count) + " bots";
  };
  const auto scores = Read<std::vector<BotScore>>(room, kBotScores, [&](const std::vector<BotScore>& s) {
    std::string why = lengthIs(s);
    return why.empty() ? CheckScores(s) : why;
  });
  const auto characters = Read<std::vector<int32_t>>(room, kBotCharacters, [&](const std::vector<int32_t>& c) {
    if (std::string why = lengthIs(c); !why.empty()) return why;
    for (int32_t character : c) {
      if (std::string why = CheckIndex(character, characterCount); !why.empty()) return "holds a character that " + why;
    }
    return std::string();
  });
  for (const auto* part : {&scores.reason(), &characters.reason()}) {
    if (!part->empty()) return SharedValue<BotArrays>::Refused(*part);
  }
  if (!scores || !characters) return SharedValue<BotArrays>::Refused("the bot arrays are incomplete");
  return SharedValue<BotArrays>::Of(BotArrays{*names, *scores, *characters});
}

// Reads the scores without the names beside them, so the caller has to supply the number of bots
// it knows of.
SharedValue<std::vector<BotScore>> ReadBotScores(const Net::Hashtable& room, size_t botCount) {
  return Read<std::vector<BotScore>>(room, kBotScores, [&](const std::vector<BotScore>& scores) -> std::string {
    if (scores.size() != botCount) {
      return "has " + std::to_string(scores.size()) + " entries for " + std::to_string(botCount) + " bots";
    }
    return CheckScores(scores);
  });
}

// --- Reading participant properties --------------------------------------------------------------------------

SharedValue<int32_t> ReadScore(const Net::Hashtable& player) {
  // Only the two readiness values pass; a score of 5, for instance, is refused. Points are kept
  // under the other count keys.
  return Read<int32_t>(player, kScore, [](int32_t score) -> std::string {
    if (score == kNotReady || score == kReady) return {};
    return "is neither -1 nor 0 (" + std::to_string(score) + ")";
  });
}

SharedValue<int32_t> ReadKills(const Net::Hashtable& player) { return Read<int32_t>(player, kKills, CheckCount); }
SharedValue<int32_t> ReadDeaths(const Net::Hashtable& player) { return Read<int32_t>(player, kDeaths, CheckCount); }
SharedValue<int32_t> ReadOtherScore(const Net::Hashtable& player) {
  return Read<int32_t>(player, kOtherScore, CheckCount);
}

SharedValue<int32_t> ReadCharacter(const Net::Hashtable& player, int characterCount) {
  return Read<int32_t>(player, kCharacter, [&](int32_t character) { return CheckIndex(character, characterCount); });
}

// --- Writing -----------------------------------------------------------------------------------------------

bool WriteBots(Net::RoomClient& client, const BotArrays& bots) {
  if (!client.IsMaster()) return false;
  // With 8 places and 3 players, up to 5 bots fit. The comparison is made in int so that a
  // negative remainder stays negative: 9 players in 8 places gives -1, and even an empty set is
  // refused.
  const int freePlaces = client.MaxPlayers() - client.PlayerCount();
  if (static_cast<int>(bots.size()) > freePlaces) return false;
  if (bots.scores.size() != bots.size() || bots.characters.size() != bots.size()) return false;
  if (!CheckScores(bots.scores).empty()) return false;
  // Only the lower bound can be tested, as the number of characters is not passed in; ReadBots
  // applies the upper one.
  for (int32_t character : bots.characters) {
    if (character < 0) return false;
  }
  // All three keys go out together because ReadBots refuses arrays whose lengths differ, which
  // separate updates could cause for a while.
  return Write(client, {{kBotNames, Net::Value(bots.names)},
                        {kBotScores, Net::Value(bots.scores)},
                        {kBotCharacters, Net::Value(bots.characters)}});
}

bool WriteBotScores(Net::RoomClient& client, const std::vector<BotScore>& scores) {
  // The && stops before the client is called when a score fails, so false can mean either a bad
  // value or a refusal by the room.
  return CheckScores(scores).empty() && Write(client, {{kBotScores, Net::Value(scores)}});
}

// Takes no value because the room builders already store false; this is the one change made to the
// flag here.
bool WriteStarted(Net::RoomClient& client) { return Write(client, {{kStarted, Net::Value(true)}}); }

bool WriteGameStartsIn(Net::RoomClient& client, double serviceTime) {
  return CheckServiceTime(serviceTime).empty() && Write(client, {{kGameStartsIn, Net::Value(serviceTime)}});
}

bool WriteGameStartTime(Net::RoomClient& client, double serviceTime) {
  return CheckServiceTime(serviceTime).empty() && Write(client, {{kGameStartTime, Net::Value(serviceTime)}});
}

bool WriteNextWeaponSpawn(Net::RoomClient& client, int point, double serviceTime) {
  // The cheap conditions run first, so the key is built and sent only when all of them hold. A
  // negative point would otherwise produce a key such as "NextWeaponSpawn-1".
  return client.IsMaster() && point >= 0 && CheckServiceTime(serviceTime).empty() &&
         Write(client, {{NextWeaponSpawnKey(point), Net::Value(serviceTime)}});
}

bool WriteNextPowerUpSpawn(Net::RoomClient& client, int point, double serviceTime) {
  return client.IsMaster() && point >= 0 && CheckServiceTime(serviceTime).empty() &&
         Write(client, {{NextPowerUpSpawnKey(point), Net::Value(serviceTime)}});
}

bool WriteRankings(Net::RoomClient& client, const std::vector<std::string>& rankings, bool draw) {
  return Write(client, {{kRankings, Net::Value(rankings)}, {kDraw, Net::Value(draw)}});
}

bool WriteScore(NetPlayer& player, int32_t score) {
  if (score != kNotReady && score != kReady) return false;
  return player.SetCustomProperties({{kScore, Net::Value(score)}});
}

bool WriteStartingStats(NetPlayer& player, int32_t character) {
  if (character < 0) return false;
  // The zeros are spelled as int32_t to match the type that ReadKills, ReadDeaths and
  // ReadOtherScore ask for.
  return player.SetCustomProperties({{kKills, Net::Value(int32_t{0})},
                                     {kDeaths, Net::Value(int32_t{0})},
                                     {kOtherScore, Net::Value(int32_t{0})},
                                     {kCharacter, Net::Value(character)}});
}

bool WriteCounts(NetPlayer& player, std::optional<int32_t> kills, std::optional<int32_t> deaths,
                 std::optional<int32_t> otherScore) {
  Net::Hashtable changes;
  // The first two entries name std::pair so that the list's element type can be deduced; the last
  // one then converts to it.
  for (const auto& [key, value] : {std::pair{kKills, kills}, std::pair{kDeaths, deaths}, {kOtherScore, otherScore}}) {
    // An unset optional leaves its key out of the update, while a count of 0 is set and is sent.
    if (!value) continue;
    // One bad count drops the whole update: kills 3 with deaths -1 sends neither, since nothing
    // leaves before the loop ends.
    if (!CheckCount(*value).empty()) return false;
    changes.emplace(key, Net::Value(*value));
  }
  return player.SetCustomProperties(changes);
}

}  // namespace Orvane::MatchProtocol
