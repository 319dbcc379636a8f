#pragma once
// The match protocol between peers in one place: every room and participant property key, every remote call
// name, the rooms the game creates, and checked readers and writers for the shared values. Whatever a peer
// reads from room or participant properties goes through a reader here, which checks type and range (finite,
// within bounds, bot arrays of equal length that fit the room); whatever the game writes goes through a writer,
// which keeps to the same rules. The names and types on the wire are fixed: other builds of the game read them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Mathf.h"
#include "game/session/SharedValue.h"
#include "net/client/RoomTypes.h"
#include "net/wire/Value.h"

namespace Net {
class RoomClient;
}

namespace Orvane {

class NetPlayer;

namespace MatchProtocol {

// --- Room properties ---------------------------------------------------------------------------------------
inline constexpr const char* kStarted = "started";                  // bool
inline constexpr const char* kMap = "map";                          // int, index into the map names
inline constexpr const char* kIsInMatchmaking = "isInMatchmaking";  // bool: quick match (true) or custom room
inline constexpr const char* kCustomAllowBots = "customAllowBots";  // bool
inline constexpr const char* kBotNames = "botNames";                // string[]
inline constexpr const char* kBotScores = "botScores";              // three-float vectors: kills, deaths, other
inline constexpr const char* kBotCharacters = "botCharacters";      // int[], character indices
inline constexpr const char* kGameStartsIn = "gameStartsIn";        // double, service time the countdown ends
inline constexpr const char* kGameStartTime = "gameStartTime";      // double, service time of the match clock's 0
inline constexpr const char* kRankings = "rankings";                // string[], fewest deaths first
inline constexpr const char* kDraw = "draw";                        // bool
inline constexpr const char* kNextWeaponSpawn = "NextWeaponSpawn";    // + point index: double, service time
inline constexpr const char* kNextPowerUpSpawn = "NextPowerUpSpawn";  // + point index: double, service time

/// "NextWeaponSpawn" / "NextPowerUpSpawn" followed by the spawn point's index in decimal.
std::string NextWeaponSpawnKey(int point);
std::string NextPowerUpSpawnKey(int point);

// --- Participant properties --------------------------------------------------------------------------------
inline constexpr const char* kScore = "score";            // int: kNotReady on joining, kReady in the match scene
inline constexpr const char* kKills = "kills";            // int
inline constexpr const char* kDeaths = "deaths";          // int
inline constexpr const char* kOtherScore = "otherScore";  // int, bonus points
inline constexpr const char* kCharacter = "character";    // int, character index
inline constexpr const char* kBot = "bot";                // int 0; only on synthetic bot participants, never sent
inline constexpr int32_t kNotReady = -1;
inline constexpr int32_t kReady = 0;

// --- Remote calls, by handler name -------------------------------------------------------------------------
inline constexpr const char* kMeleeAttack = "MeleeAttack";        // () on the attacking combatant
inline constexpr const char* kThrowGrenade = "ThrowGrenade";      // () on the throwing combatant
inline constexpr const char* kEmote = "Emote";                    // (int emote) on the emoting combatant
inline constexpr const char* kUpdateOthers = "UpdateOthers";      // (int curHealth) on the combatant
inline constexpr const char* kShoot = "Shoot";                    // (vec3 aim point, vec2 shooter position)
inline constexpr const char* kHurt = "Hurt";                      // (string fromPlayer, int value, bool gun)
inline constexpr const char* kGrabWeapon = "GrabWeapon";          // (int id, int getFromSpawnPoint)
inline constexpr const char* kReceivePowerUp = "ReceivePowerUp";  // (int id, int getFromSpawnPoint)
inline constexpr const char* kPicked = "Picked";                  // () on the pickup
inline constexpr const char* kSomeoneDied = "SomeoneDied";        // (string dying, string killer) on the manager
inline constexpr const char* kCollisionSound = "CollisionSound";  // () on the grenade
inline constexpr const char* kExplode = "Explode";                // () on the grenade
inline constexpr const char* kJumped = "Jumped";                  // () on the jump pad

// --- Bounds ------------------------------------------------------------------------------------------------
/// Service times are seconds since the service started; beyond this (about 31 years) a value is not a time.
inline constexpr double kMaxServiceTime = 1e9;
/// Counts (kills, deaths, bonus points, bot scores) up to this; a float holds every integer up to it exactly.
inline constexpr int32_t kMaxCount = 1 << 24;

// --- Bots --------------------------------------------------------------------------------------------------
/// A bot's score triple as it travels: x kills, y deaths, z other score, each a whole number.
using BotScore = Engine::Vec3;

/// The three bot arrays; entry i of each describes the bot with bot index i.
struct BotArrays {
  std::vector<std::string> names;
  std::vector<BotScore> scores;
  std::vector<int32_t> characters;
  size_t size() const { return names.size(); }
  bool operator==(const BotArrays&) const = default;
};

/// How many bots a room can hold: every place but the one the reader itself takes. A participant whose join
/// overfills a room gives its place back (the Connector), so bots already announced keep theirs.
size_t BotPlaces(int maxPlayers);
/// A score component as the whole number it stands for; only for components that passed ReadBots or
/// ReadBotScores, which keeps every float that reaches an integer finite and in range.
int32_t ScoreCount(float component);

// --- Rooms the game creates --------------------------------------------------------------------------------
/// Room keys only the master of the moment writes (the creator's initial properties aside): everything but
/// "botScores" (any peer whose copy of a bot's score changed) and "gameStartTime" (any peer on a master switch,
/// or alone in the room). Prefix entries end in '*'.
std::vector<std::string> MasterOnlyRoomKeys();
/// Participant keys only that participant writes: all but "kills", which the owner of a dying combatant adds
/// to its killer, whoever that is.
std::vector<std::string> SelfOnlyPlayerKeys();
/// A quick-match room: "started" false, the given "map", "isInMatchmaking" true; only "isInMatchmaking" listed.
Net::RoomOptions QuickMatchRoom(int maxPlayers, int32_t map);
/// A custom room: "started" false, "map", "customAllowBots", "isInMatchmaking" false, all four listed. Both kinds
/// carry the write rules above.
Net::RoomOptions CustomRoom(int maxPlayers, int32_t map, bool allowBots);
/// What a quick match's random join expects of a room: a quick-match room on `map`.
Net::Hashtable QuickMatchFilter(int32_t map);

// --- Reading (room properties, or a change set of them) -----------------------------------------------------
SharedValue<bool> ReadStarted(const Net::Hashtable& room);
SharedValue<bool> ReadIsInMatchmaking(const Net::Hashtable& room);
SharedValue<bool> ReadCustomAllowBots(const Net::Hashtable& room);
SharedValue<bool> ReadDraw(const Net::Hashtable& room);
/// An index in [0, mapCount).
SharedValue<int32_t> ReadMap(const Net::Hashtable& room, int mapCount);
/// Service times: finite, in [0, kMaxServiceTime].
SharedValue<double> ReadGameStartsIn(const Net::Hashtable& room);
SharedValue<double> ReadGameStartTime(const Net::Hashtable& room);
SharedValue<double> ReadNextWeaponSpawn(const Net::Hashtable& room, int point);
SharedValue<double> ReadNextPowerUpSpawn(const Net::Hashtable& room, int point);
/// At most `maxEntries` names.
SharedValue<std::vector<std::string>> ReadRankings(const Net::Hashtable& room, size_t maxEntries);
/// Missing when the room has no "botNames". Otherwise all three arrays, of equal length, at most `maxBots`
/// long, every score a whole count in [0, kMaxCount] and every character in [0, characterCount).
SharedValue<BotArrays> ReadBots(const Net::Hashtable& room, size_t maxBots, int characterCount);
/// Exactly `botCount` scores, each a whole count in [0, kMaxCount].
SharedValue<std::vector<BotScore>> ReadBotScores(const Net::Hashtable& room, size_t botCount);

// --- Reading participant properties -------------------------------------------------------------------------
/// kNotReady or kReady.
SharedValue<int32_t> ReadScore(const Net::Hashtable& player);
/// Counts in [0, kMaxCount].
SharedValue<int32_t> ReadKills(const Net::Hashtable& player);
SharedValue<int32_t> ReadDeaths(const Net::Hashtable& player);
SharedValue<int32_t> ReadOtherScore(const Net::Hashtable& player);
/// An index in [0, characterCount).
SharedValue<int32_t> ReadCharacter(const Net::Hashtable& player, int characterCount);

// --- Writing -----------------------------------------------------------------------------------------------
// Each writer checks what it is given against the readers' rules and returns false, writing nothing, when it
// does not pass (or the room refuses it at once, for example when not in a room).

/// Master only: the three arrays in one update, at most as many bots as the room has places left for them.
bool WriteBots(Net::RoomClient& client, const BotArrays& bots);
/// During the match, by any peer whose copy of a bot's score changed.
bool WriteBotScores(Net::RoomClient& client, const std::vector<BotScore>& scores);
bool WriteStarted(Net::RoomClient& client);
bool WriteGameStartsIn(Net::RoomClient& client, double serviceTime);
bool WriteGameStartTime(Net::RoomClient& client, double serviceTime);
/// Master only: the service time at which weapon (power-up) point `point` spawns next.
bool WriteNextWeaponSpawn(Net::RoomClient& client, int point, double serviceTime);
bool WriteNextPowerUpSpawn(Net::RoomClient& client, int point, double serviceTime);
/// "rankings" and "draw" in one update.
bool WriteRankings(Net::RoomClient& client, const std::vector<std::string>& rankings, bool draw);

/// kNotReady or kReady, on its own.
bool WriteScore(NetPlayer& player, int32_t score);
/// On joining a room: kills, deaths and other score 0 and the chosen character, in one update.
bool WriteStartingStats(NetPlayer& player, int32_t character);
/// The given counts (each in [0, kMaxCount]) in one update; sent even when it holds none.
bool WriteCounts(NetPlayer& player, std::optional<int32_t> kills, std::optional<int32_t> deaths,
                 std::optional<int32_t> otherScore);

}  // namespace MatchProtocol
}  // namespace Orvane
