/*
 * Gives each field kind the same shape, a Type with a static Write and Read, so that larger kinds
 * are built by calling smaller ones. Nothing on the wire names a field, so Write and Read must go
 * through the parts in the same order. A failed check is recorded on the Writer or Reader and the
 * function carries on, so a value returned by Read counts only while the reader is still Ok().
 */
#pragma once
// Field kinds of the message table: each names the C++ type of a field and how it is written, read and
// range-checked. A message's fields are listed once (Messages.h); encoders and decoders follow from them.

#include <array>
#include <string>
#include <vector>

#include "net/wire/Limits.h"
#include "net/wire/Protocol.h"
#include "net/wire/Reader.h"
#include "net/wire/Records.h"
#include "net/wire/Text.h"
#include "net/wire/ValueCodec.h"
#include "net/wire/Writer.h"

namespace Net::Field {

struct Bool {
  using Type = bool;
  static void Write(Writer& w, bool v) { w.Bool(v); }
  static bool Read(Reader& r) { return r.Bool(); }
};

struct U8 {
  using Type = uint8_t;
  static void Write(Writer& w, uint8_t v) { w.U8(v); }
  static uint8_t Read(Reader& r) { return r.U8(); }
};

struct I32 {
  using Type = int32_t;
  static void Write(Writer& w, int32_t v) { w.I32(v); }
  static int32_t Read(Reader& r) { return r.I32(); }
};

struct F64 {
  using Type = double;
  static void Write(Writer& w, double v) { w.F64(v); }
  static double Read(Reader& r) { return r.F64(); }
};

/// A short identifier: version, room, player, method, template or level name. Names reach screens and logs,
/// so one with a control character or bytes that are not UTF-8 is refused both ways.
struct Name {
  using Type = std::string;
  static void Write(Writer& w, const std::string& v) {
    if (!Text::IsCleanName(v)) w.Fail(WireFailure::BadName, Detail(v));
    w.Str(v, Limits::kMaxNameBytes, "name");
  }
  static std::string Read(Reader& r) {
    std::string v = r.Str(Limits::kMaxNameBytes, "name");
    // Ok() comes first so that a string Str has already refused keeps that failure and is not
    // judged again as a bad name.
    if (r.Ok() && !Text::IsCleanName(v)) r.Fail(WireFailure::BadName, Detail(v));
    return v;
  }
  static std::string Detail(std::string_view v) {
    constexpr size_t kShown = 32;
    // Cuts by bytes: a 40-byte name shows its first 32 and "...", a 32-byte one is shown whole.
    return "name " + Text::Quoted(v.substr(0, kShown)) + (v.size() > kShown ? "..." : "");
  }
};

// Must stay below Name: from here on, Text in this namespace means this struct, and Name's calls
// to Text::IsCleanName and Text::Quoted would no longer compile. Only the length is limited here,
// not the content.
struct Text {
  using Type = std::string;
  static void Write(Writer& w, const std::string& v) { w.Str(v, Limits::kMaxStringBytes, "text"); }
  static std::string Read(Reader& r) { return r.Str(Limits::kMaxStringBytes, "text"); }
};

struct Props {
  using Type = Hashtable;
  static void Write(Writer& w, const Hashtable& v) { ValueCodec::WriteHashtable(w, v); }
  static Hashtable Read(Reader& r) { return ValueCodec::ReadHashtable(r); }
};

struct Values {
  using Type = ValueArray;
  static void Write(Writer& w, const ValueArray& v) { ValueCodec::WriteArray(w, v); }
  static ValueArray Read(Reader& r) { return ValueCodec::ReadArray(r); }
};

struct Names {
  using Type = std::vector<std::string>;
  static void Write(Writer& w, const Type& v) {
    w.Count(v.size(), Limits::kMaxProperties, "name list");
    for (const auto& s : v) Name::Write(w, s);
  }
  static Type Read(Reader& r) {
    // The vector is sized before any name is read, so the limit has to be applied to the count
    // first.
    Type v(r.Count(Limits::kMaxProperties, 2, "name list"));
    for (auto& s : v) s = Name::Read(r);
    return v;
  }
};

struct Position {
  using Type = Base::Vec3;
  static void Write(Writer& w, const Base::Vec3& v) { w.F32(v.x); w.F32(v.y); w.F32(v.z); }
  static Base::Vec3 Read(Reader& r) {
    Base::Vec3 v;
    v.x = r.F32(); v.y = r.F32(); v.z = r.F32();
    return v;
  }
};

struct Rotation {
  using Type = Base::Quat;
  static void Write(Writer& w, const Base::Quat& v) { w.F32(v.x); w.F32(v.y); w.F32(v.z); w.F32(v.w); }
  static Base::Quat Read(Reader& r) {
    Base::Quat v;
    v.x = r.F32(); v.y = r.F32(); v.z = r.F32(); v.w = r.F32();
    return v;
  }
};

/// A sealed payload: u16 length then bytes.
struct Blob {
  using Type = std::vector<uint8_t>;
  static void Write(Writer& w, const Type& v) {
    w.Count(v.size(), Limits::kMaxBlobBytes, "blob");
    w.Bytes(v);
  }
  static Type Read(Reader& r) {
    size_t n = r.Count(Limits::kMaxBlobBytes, 1, "blob");
    auto bytes = r.Bytes(n, "blob");
    // Copies the bytes, so the result owns them and can outlive the reader's input.
    return Type(bytes.begin(), bytes.end());
  }
};

/// A 32-byte public key, fixed size.
struct Key {
  using Type = std::array<uint8_t, 32>;
  // No length is written; both ends rely on the fixed 32 bytes.
  static void Write(Writer& w, const Type& v) { w.Bytes(v); }
  static Type Read(Reader& r) {
    Type v{};
    auto bytes = r.Bytes(v.size(), "key");
    // Copies all 32 bytes or none, so a short read cannot leave a partly filled key.
    if (bytes.size() == v.size()) std::copy(bytes.begin(), bytes.end(), v.begin());
    return v;
  }
};

/// An enumeration sent as one byte; values beyond `Last` are refused.
template <class E, E Last>
struct Enum {
  using Type = E;
  static void Write(Writer& w, E v) { w.U8(static_cast<uint8_t>(v)); }
  static E Read(Reader& r) {
    uint8_t b = r.U8();
    // Only the upper bound is tested, so the enumerators must run from 0 to Last without gaps.
    // With a Last of 5, byte 5 is accepted and byte 6 fails. A new enumerator at the end is
    // refused until its kLast constant moves too.
    if (b > static_cast<uint8_t>(Last)) {
      r.Fail(WireFailure::OutOfRange, "enum value " + std::to_string(b));
      return E{};
    }
    return static_cast<E>(b);
  }
};
using Target = Enum<RpcTarget, kLastRpcTarget>;
using Code = Enum<ErrorCode, kLastErrorCode>;
using Cause = Enum<DisconnectCause, kLastDisconnectCause>;

struct Player {
  using Type = PlayerInfo;
  static void Write(Writer& w, const PlayerInfo& p) {
    w.I32(p.actor);
    Name::Write(w, p.nickname);
    Props::Write(w, p.props);
  }
  static PlayerInfo Read(Reader& r) {
    PlayerInfo p;
    p.actor = r.I32();
    p.nickname = Name::Read(r);
    p.props = Props::Read(r);
    return p;
  }
};

struct Players {
  using Type = std::vector<PlayerInfo>;
  static void Write(Writer& w, const Type& v) {
    w.Count(v.size(), Limits::kMaxPlayersListed, "player list");
    for (const auto& p : v) Player::Write(w, p);
  }
  static Type Read(Reader& r) {
    // The 8 fits the smallest player: 4 bytes of actor, and 2 each for an empty name and empty
    // props. Revisit it when Player's fields change.
    Type v(r.Count(Limits::kMaxPlayersListed, 8, "player list"));
    for (auto& p : v) p = Player::Read(r);
    return v;
  }
};

/// A room list: u16 count, then one listing after another (so a server may join listings it encoded before).
struct Rooms {
  using Type = std::vector<RoomInfo>;
  static void Write(Writer& w, const Type& v) {
    w.Count(v.size(), Limits::kMaxListedRooms, "room list");
    for (const auto& room : v) WriteListing(w, room);
  }
  // Writes no count, so code that joins stored listings has to put the count in front itself. The
  // field order here must match the loop in Read.
  static void WriteListing(Writer& w, const RoomInfo& room) {
    Name::Write(w, room.name);
    Props::Write(w, room.props);
    w.I32(room.playerCount);
    w.U8(room.maxPlayers);
    w.Bool(room.open);
    w.Bool(room.visible);
  }
  static Type Read(Reader& r) {
    // 11 is again the smallest entry: 2 for the name, 2 for props, 4 for playerCount, and 1 each
    // for maxPlayers, open and visible.
    Type v(r.Count(Limits::kMaxListedRooms, 11, "room list"));
    for (auto& room : v) {
      room.name = Name::Read(r);
      room.props = Props::Read(r);
      room.playerCount = r.I32();
      room.maxPlayers = r.U8();
      room.open = r.Bool();
      room.visible = r.Bool();
    }
    return v;
  }
};

}  // namespace Net::Field
