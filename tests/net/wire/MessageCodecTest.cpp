#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "net/wire/MessageCodec.h"

using namespace Net;

namespace {

std::string Hex(std::span<const uint8_t> bytes) {
  std::string out;
  char buf[4];
  for (uint8_t b : bytes) {
    // The zero-padded width keeps two digits per byte, so 7 becomes "07" and byte boundaries stay
    // fixed in the text.
    std::snprintf(buf, sizeof buf, "%02x", b);
    out += buf;
  }
  return out;
}

std::vector<uint8_t> Bytes(const std::string& hex) {
  std::string digits;
  for (char c : hex) {
    if (c != ' ') digits += c;
  }
  std::vector<uint8_t> out;
  // Takes the digits in pairs, so "07 0300" gives 07, 03, 00. The bound i + 1 leaves out a last
  // digit that has no partner.
  for (size_t i = 0; i + 1 < digits.size(); i += 2) out.push_back(uint8_t(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return out;
}

template <class M>
std::string EncodedHex(const M& m) {
  // Runs while the case table is being built, before any SCOPED_TRACE. A failed encode is recorded
  // here and then shows again under its case name, as an empty string that does not match. EXPECT
  // is needed because gtest's ASSERT macros cannot be used in a function that returns a value.
  auto bytes = MessageCodec::EncodeToBytes(m);
  EXPECT_TRUE(bytes.Ok());
  return bytes.Ok() ? Hex(bytes.Value()) : "";
}

}  // namespace

TEST(MessageCodec, GoldenBytes) {
  // Integers are little-endian, and strings and lists start with a two-byte count. In the "rpc"
  // case 0b is the message id, a1860100 is 100001 (0x186a1), 02 the target, 0300 the length of
  // "Hit", 0100 one argument, and 03 05000000 an int tag followed by 5.
  struct Case {
    const char* name;
    std::string hex;
    std::string expected;
  } cases[] = {
      {"join lobby", EncodedHex(Msg::ClientMessage(Msg::JoinLobby{})), "02"},
      {"time request", EncodedHex(Msg::ClientMessage(Msg::TimeRequest{0.5})), "10 000000000000e03f"},
      {"kick", EncodedHex(Msg::ClientMessage(Msg::KickPlayer{3})), "07 03000000"},
      {"rpc", EncodedHex(Msg::ClientMessage(Msg::Rpc{100001, RpcTarget::AllViaServer, "Hit", {Value(int32_t{5})}})),
       "0b a1860100 02 0300486974 0100 0305000000"},
      {"state", EncodedHex(Msg::ClientMessage(Msg::State{7, 2.0, {Value(true)}})),
       "0f 07000000 0000000000000040 0100 0101"},
      {"room flags", EncodedHex(Msg::ClientMessage(Msg::SetRoomFlags{false, true})), "0a 00 01"},
      {"create room with write rules",
       EncodedHex(Msg::ClientMessage(Msg::CreateRoom{"", 4, true, true, false, {}, {}, {"g*"}, {"s"}, "A", {}})),
       "04 0000 04 01 01 00 0000 0000 0100 0200672a 0100 010073 010041 0000"},
      {"player left", EncodedHex(Msg::ServerMessage(Msg::PlayerLeft{3})), "47 03000000"},
      {"refused", EncodedHex(Msg::ServerMessage(Msg::Refused{0x07, ErrorCode::NotMaster, "no"})), "42 07 0a 0200 6e6f"},
      {"disconnecting", EncodedHex(Msg::ServerMessage(Msg::Disconnecting{DisconnectCause::Kicked, ""})), "53 03 0000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The expected text goes through Bytes and back through Hex, which removes its spaces before
    // the comparison.
    EXPECT_EQ(c.hex, Hex(Bytes(c.expected)));
  }
}

namespace {

// One sample of every message, with fields away from their defaults.
std::vector<Msg::ClientMessage> ClientSamples() {
  Hashtable props{{"map", Value(int32_t{1})}, {"isInMatchmaking", Value(true)}};
  ValueArray args{Value(Base::Vec3{1, 2, 3}), Value(Base::Vec2{4, 5}), Value("x")};
  // Nonzero bytes at index 0 and index 31 make a key that is shifted or cut short in decoding show
  // up in the re-encoded bytes.
  Field::Key::Type key{};
  key[0] = 9;
  key[31] = 1;
  return {
      Msg::Hello{"0.1", "Ann", key},
      Msg::JoinLobby{},
      Msg::JoinRandomRoom{props, 4, "Ann", {{"score", Value(int32_t{-1})}}},
      Msg::CreateRoom{"r", 8, true, false, true, props, {"map"}, {"gameStartsIn", "NextWeaponSpawn*"}, {"score"},
                      "Ann", {}},
      Msg::JoinRoom{"r", "Ann", props},
      Msg::LeaveRoom{},
      Msg::KickPlayer{2},
      Msg::SetRoomProps{props},
      Msg::SetPlayerProps{3, props},
      Msg::SetRoomFlags{false, false},
      Msg::Rpc{5, RpcTarget::AllBuffered, "Hurt", args},
      Msg::SealedRpc{100002, RpcTarget::All, {1, 2, 3}},
      Msg::Instantiate{100001, "Player", Base::Vec3{1, 2, 3}, Base::Quat{0, 0, 0.5f, 0.5f}, args, true},
      Msg::Destroy{100001},
      Msg::State{100001, 12.5, args},
      Msg::TimeRequest{3.25},
      Msg::LoadLevel{"Game"},
  };
}

std::vector<Msg::ServerMessage> ServerSamples() {
  Hashtable props{{"started", Value(false)}};
  ValueArray args{Value(int32_t{7}), Value(std::vector<int32_t>{1, 2})};
  return {
      Msg::Welcome{{}, 1.5},
      Msg::Refused{3, ErrorCode::NoMatchingRoom, "none"},
      Msg::JoinedLobby{},
      Msg::RoomList{{RoomInfo{"a", props, 2, 4, true, false}, RoomInfo{"b", {}, 1, 0, false, true}}},
      Msg::JoinedRoom{"a", 2, 1, 4, true, true, props, {PlayerInfo{1, "Ann", props}, PlayerInfo{2, "Bo", {}}}, "Game",
                      true},
      Msg::PlayerJoined{PlayerInfo{3, "Cy", props}},
      Msg::PlayerLeft{3},
      Msg::MasterSwitched{2},
      Msg::RoomPropsChanged{1, props},
      Msg::PlayerPropsChanged{1, 2, props},
      Msg::RoomFlagsChanged{false, true},
      Msg::RpcEvent{1, 5, 2.5, "Shoot", args},
      Msg::SealedRpcEvent{1, 5, 2.5, {4, 5}},
      Msg::Instantiated{100001, 0, 1, true, "Bot", Base::Vec3{1, 1, 1}, Base::Quat{}, args, 9.0},
      Msg::Destroyed{100001},
      Msg::StateEvent{1, 100001, 4.0, args},
      Msg::TimeResponse{1.0, 2.0},
      Msg::LevelLoaded{"Game"},
      Msg::Disconnecting{DisconnectCause::Flooding, "slow down"},
  };
}

template <class M, class Decode>
void ExpectRoundTripAndTotalDecoding(const M& message, Decode decode) {
  auto bytes = MessageCodec::EncodeToBytes(message);
  ASSERT_TRUE(bytes.Ok());
  SCOPED_TRACE(Msg::MessageName(bytes.Value()[0]));
  // ASSERT guards each result before its Value() is used; a failure leaves only this helper, and
  // the caller's loop goes on to the next sample.
  auto decoded = decode(bytes.Value());
  ASSERT_TRUE(decoded.Ok()) << decoded.Error().ToString();
  EXPECT_EQ(MessageCodec::IdOf(decoded.Value()), bytes.Value()[0]);
  auto again = MessageCodec::EncodeToBytes(decoded.Value());
  ASSERT_TRUE(again.Ok());
  // Compares encodings instead of messages, so the message types need no equality operator.
  EXPECT_EQ(Hex(again.Value()), Hex(bytes.Value()));
  // Every strict prefix is refused as truncated; nothing reads past the end.
  for (size_t n = 1; n < bytes.Value().size(); ++n) {
    // The prefix points into the complete message, so a decoder that ignored the span's length
    // would find valid bytes there and succeed, which the next line catches.
    auto prefix = decode(std::span<const uint8_t>(bytes.Value().data(), n));
    ASSERT_FALSE(prefix.Ok()) << "prefix of " << n << " bytes decoded";
    EXPECT_EQ(prefix.Error().reason, WireFailure::Truncated) << prefix.Error().ToString();
  }
}

}  // namespace

TEST(MessageCodec, EveryClientMessageRoundTripsAndRefusesItsPrefixes) {
  // The samples are listed by hand, so a new message type is covered here only once it is added to
  // the list.
  for (const auto& m : ClientSamples()) ExpectRoundTripAndTotalDecoding(m, MessageCodec::DecodeClient);
}

TEST(MessageCodec, EveryServerMessageRoundTripsAndRefusesItsPrefixes) {
  for (const auto& m : ServerSamples()) ExpectRoundTripAndTotalDecoding(m, MessageCodec::DecodeServer);
}

TEST(MessageCodec, MalformedClientInputIsRefusedWithItsReason) {
  std::string deep = "0b 01000000 00 0100 4d ";  // Rpc on view 1 whose args nest arrays ten deep
  // Each round adds a count of one and the array tag 0c, making the only element another array.
  // The final 0000 closes the innermost array with no elements, so depth is the only thing wrong
  // with the packet.
  for (int i = 0; i < 10; ++i) deep += "0100 0c ";
  deep += "0000";
  // Limits must be checked before the data they announce: 0101 declares 257 properties with
  // nothing after it and must give TooManyProperties, not Truncated. In "name too long", c800 is
  // 200 and 400 digits supply all 200 bytes, so only the length is at fault. Keys must strictly
  // increase, which is why k, k and l, k share one reason. The oversized packet takes two digits
  // per byte, one byte past the limit.
  struct Case {
    const char* name;
    std::string hex;
    WireFailure reason;
  } cases[] = {
      {"empty packet", "", WireFailure::Truncated},
      {"unknown id", "ff", WireFailure::UnknownMessage},
      {"server id sent by a client", "47 03000000", WireFailure::UnknownMessage},
      {"short field", "10 0000", WireFailure::Truncated},
      {"trailing byte", "10 000000000000e03f 00", WireFailure::TrailingBytes},
      {"target out of range", "0b 01000000 09 0000 0000", WireFailure::OutOfRange},
      {"name too long", "05 c800" + std::string(400, '6'), WireFailure::StringTooLong},
      {"unknown value tag", "08 0100 01006b 20", WireFailure::UnknownType},
      {"bool byte 2", "0a 02 00", WireFailure::BadBool},
      {"duplicate key", "08 0200 01006b 00 01006b 00", WireFailure::KeyOrder},
      {"unsorted keys", "08 0200 01006c 00 01006b 00", WireFailure::KeyOrder},
      {"too many properties", "08 0101", WireFailure::TooManyProperties},
      {"array count over limit", "0b 01000000 00 0000 ffff", WireFailure::ArrayTooLong},
      {"array count beyond input", "0b 01000000 00 0000 6400 00", WireFailure::Truncated},
      {"int[] count beyond input", "0b 01000000 00 0000 0100 07 0010 00000000", WireFailure::Truncated},
      {"nesting too deep", deep, WireFailure::TooDeep},
      {"oversized packet", std::string(2 * (Limits::kMaxMessageBytes + 1), '0'), WireFailure::MessageTooLarge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto bytes = Bytes(c.hex);
    auto result = MessageCodec::DecodeClient(bytes);
    // This ASSERT sits in the test body itself, so a packet that decodes ends the test and the
    // later cases do not run.
    ASSERT_FALSE(result.Ok());
    EXPECT_EQ(result.Error().reason, c.reason) << result.Error().ToString();
    EXPECT_FALSE(result.Error().detail.empty());
  }
}

TEST(MessageCodec, EncoderRefusesOversizedMessagesAndLeavesTheBufferAsItWas) {
  // Each string is exactly at the per-string limit and so acceptable alone; it is the total that
  // must be refused.
  ValueArray big(40, Value(std::string(Limits::kMaxStringBytes, 'x')));  // ~160 KiB
  // Existing content makes both kinds of damage visible: a partial message left behind, and a
  // buffer cleared on failure.
  std::vector<uint8_t> out{1, 2, 3};
  auto result = MessageCodec::Encode(Msg::ClientMessage(Msg::Rpc{1, RpcTarget::All, "Big", big}), out);
  ASSERT_FALSE(result.Ok());
  EXPECT_EQ(result.Error().reason, WireFailure::MessageTooLarge);
  EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3}));
}
