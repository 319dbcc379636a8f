// Refusals, flooding and encryption: one client's fault never reaches another room.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "net/support/LoopbackHarness.h"
#include "net/crypto/SessionCrypto.h"
#include "net/wire/MessageCodec.h"

using namespace Net;
using namespace NetTest;

namespace {

// Sends malformed, unauthorised, excessive or altered requests to an in-process server and checks
// the reply, the server's log and what other peers still receive. Ordinary clients go through
// RoomClient, which refuses some requests itself, so RawLink hands bytes straight to a transport
// where the server's own checks are the subject. Several tests shrink the request budget or the
// strike limit in ServerConfig so that a small burst reaches it. Log texts with #1 rely on the
// tested client being the first to connect to its harness.
constexpr int32_t kView = 7;

// Compares uint8_t with char, so where char is signed, bytes from 0x80 up never match. Keep the
// needles ASCII, or a plaintext leak could go unnoticed.
bool Contains(const std::vector<uint8_t>& haystack, const std::string& needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// A raw client-side link without RoomClient, to send what a well-behaved client never would.
struct RawLink {
  // ClientFactory() returns a factory, which is called at once to give this link a transport of
  // its own. The harness is held by reference and must outlive the link.
  explicit RawLink(LoopbackHarness& h) : harness(h), transport(h.Net().ClientFactory()()) {}

  void Send(std::vector<uint8_t> bytes, Channel channel = Channel::Reliable) {
    transport->Send(kServerPeer, channel, bytes);
  }
  /// Runs until a server message arrives (bounded); returns it decoded.
  std::optional<Msg::ServerMessage> Next() {
    // Gives up after 100 frames, so a silent server ends in nullopt instead of a hang. Other
    // transport events and packets that do not decode are skipped. The first decoded message ends
    // the call, so a test expecting two replies has to call Next twice.
    for (int i = 0; i < 100; ++i) {
      harness.Run(LoopbackHarness::kFrame);
      TransportEvent e;
      while (transport->Poll(e)) {
        if (e.kind != TransportEvent::Kind::Received) continue;
        auto m = MessageCodec::DecodeServer(e.data);
        if (m) return m.Value();
      }
    }
    return std::nullopt;
  }

  LoopbackHarness& harness;
  std::unique_ptr<Transport> transport;
};

}  // namespace

TEST(Robustness, MalformedAndPrematureRequestsAreRefusedAndLoggedWithoutHarmingOthers) {
  LoopbackHarness h;
  Peer& a = h.Creator("Ann", "r");
  Peer& b = h.Joiner("Bo", "r");
  RawLink raw(h);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    ErrorCode code;
    const char* logged;
  } cases[] = {
      {"garbage", {0xff, 0x00, 0x13}, ErrorCode::Malformed, "malformed request: unknown message"},
      {"truncated", {0x10, 0x00}, ErrorCode::Malformed, "malformed request: truncated"},
      {"before hello", {0x02}, ErrorCode::NotHandshaken, "JoinLobby before hello"},
  };
  // The cases fail in different ways: an unknown first byte, a body that ends too early, and a
  // readable JoinLobby sent before the handshake. They share one link, so the test also shows that
  // a refusal leaves the connection usable.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    raw.Send(c.bytes);
    auto reply = raw.Next();
    ASSERT_TRUE(reply.has_value());
    auto* refused = std::get_if<Msg::Refused>(&*reply);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->code, c.code);
    EXPECT_TRUE(h.ServerLogged(c.logged));
    h.Run(1.1);  // past the refusal-log limiter
  }
  a.client->Rpc(kView, "Emote", RpcTarget::Others, {Value(int32_t{1})});
  ASSERT_TRUE(h.RunUntil([&] { return !b.events.calls.empty(); }));
  EXPECT_TRUE(b.client->InRoom());
}

TEST(Robustness, UnauthorisedRequestsAreRefusedWithAReply) {
  LoopbackHarness h;
  Peer& a = h.Creator("Ann", "r");
  Peer& b = h.Joiner("Bo", "r");
  const int32_t owned = a.client->Instantiate("Player", {}, {}, {});
  h.Run(0.1);
  RawLink raw(h);  // a handshaken raw client outside any room
  SessionCrypto keys;
  raw.Send(MessageCodec::EncodeToBytes(Msg::ClientMessage(Msg::Hello{"0.1", "Raw", keys.OwnPublicKey()})).Value());
  auto welcome = raw.Next();
  // The handshake has to be complete before the cases run; otherwise the server would answer
  // NotHandshaken and the room check would not be reached.
  ASSERT_TRUE(welcome.has_value() && std::holds_alternative<Msg::Welcome>(*welcome));
  struct Case {
    const char* name;
    Msg::ClientMessage request;
    ErrorCode code;
  } cases[] = {
      {"call outside a room", Msg::Rpc{kView, RpcTarget::All, "X", {}}, ErrorCode::NotInRoom},
      {"props outside a room", Msg::SetRoomProps{{{"k", Value(true)}}}, ErrorCode::NotInRoom},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    raw.Send(MessageCodec::EncodeToBytes(c.request).Value());
    auto reply = raw.Next();
    ASSERT_TRUE(reply.has_value());
    ASSERT_TRUE(std::holds_alternative<Msg::Refused>(*reply));
    EXPECT_EQ(std::get<Msg::Refused>(*reply).code, c.code);
  }
  // Through the client API, requests the client cannot pre-check are refused by the server.
  b.client->SetRoomOpen(false);                                      // not master: refused locally
  EXPECT_TRUE(b.client->RoomOpen());
  // The client does not check whether the target of a call exists, so this one goes out and the
  // server answers NoSuchObject. An offset from a real id gives a number that nothing in this test
  // has instantiated.
  b.client->Rpc(owned + 50, "Hurt", RpcTarget::All, {});            // unknown object
  ASSERT_TRUE(h.RunUntil([&] { return !b.events.refusals.empty(); }));
  EXPECT_EQ(b.events.refusals[0], ErrorCode::NoSuchObject);
}

TEST(Robustness, AFloodingClientIsThrottledThenDroppedAndOtherRoomsCarryOn) {
  struct Case {
    const char* name;
    int burst;
    bool dropped;
  } cases[] = {{"short burst: throttled", 60, false}, {"sustained flood: dropped", 400, true}};
  // With a bucket of 50, a burst of 60 leaves about 10 refusals, under the limit of 20 strikes, so
  // the client is only throttled. A burst of 400 leaves about 350 and the connection is dropped.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServerConfig config;
    config.requestsPerSecond = 50;
    config.requestBurst = 50;
    config.maxStrikes = 20;
    config.strikeWindow = 5;
    LoopbackHarness h({}, config);
    Peer& flooder = h.Creator("Flood", "noisy");
    Peer& mate = h.Joiner("Mate", "noisy");
    Peer& x = h.Creator("X", "quiet");
    Peer& y = h.Joiner("Y", "quiet");
    h.Run(1.0);  // refill the buckets after joining
    for (int i = 0; i < c.burst; ++i) flooder.client->Rpc(kView, "Spam", RpcTarget::Others, {Value(int32_t{i})});
    x.client->Rpc(kView, "Emote", RpcTarget::Others, {});
    h.Run(0.5);
    // The full bucket lets 50 calls through, and the upper bound leaves room for one token
    // refilled meanwhile. The lower bound holds in the dropped case too: calls accepted before the
    // drop still reach the room mate.
    EXPECT_LE(mate.events.calls.size(), 51u);
    EXPECT_GE(mate.events.calls.size(), 45u);
    EXPECT_EQ(!flooder.client->IsConnected(), c.dropped);
    EXPECT_EQ(flooder.events.Saw("disconnected flooding"), c.dropped);
    EXPECT_EQ(h.ServerLogged("dropping 'Flood' (#1): too many refused requests"), c.dropped);
    EXPECT_TRUE(h.ServerLogged("refused Rpc from 'Flood' (#1): request rate exceeded"));
    EXPECT_THAT(y.events.CallNames(), ::testing::ElementsAre("Emote"));
    EXPECT_TRUE(mate.client->InRoom());
  }
}

// A throttled client that leaves its room is out of it on the server too, so it can join again later.
TEST(Robustness, LeavingARoomGoesThroughWhileTheClientIsThrottled) {
  ServerConfig config;
  config.requestsPerSecond = 50;
  config.requestBurst = 50;
  // Of 120 calls about 70 are refused. The high limit keeps those strikes from dropping the
  // connection, which would end the room membership by another route.
  config.maxStrikes = 1000;
  LoopbackHarness h({}, config);
  Peer& flooder = h.Creator("Flood", "noisy");
  Peer& mate = h.Joiner("Mate", "noisy");
  h.Run(1.0);
  for (int i = 0; i < 120; ++i) flooder.client->Rpc(kView, "Spam", RpcTarget::Others, {Value(int32_t{i})});
  // Sent behind the whole flood, when the budget of 50 is already spent, so it arrives while the
  // server is refusing this client's calls.
  ASSERT_TRUE(flooder.client->LeaveRoom());
  h.Run(0.5);
  EXPECT_TRUE(h.ServerLogged("refused Rpc from 'Flood' (#1): request rate exceeded")) << "the leave came in the flood";
  EXPECT_TRUE(h.ServerLogged("'Flood' (#1) left room 'noisy'"));
  EXPECT_THAT(mate.client->Players(), ::testing::SizeIs(1));
  h.Run(2.0);  // the bucket refills
  ASSERT_TRUE(flooder.client->JoinRoom("noisy"));
  EXPECT_TRUE(h.RunUntil([&] { return flooder.client->InRoom(); }));
}

TEST(Robustness, MoreStrikesThanTheLimitWithinTheWindowDropTheConnection) {
  // Malformed requests are strikes; the request budget is large enough here that none is throttled.
  struct Case {
    const char* name;
    int first;
    double pause;
    int second;
    bool dropped;
  } cases[] = {
      {"the limit at once", 20, 0.0, 0, false},
      {"one over the limit at once", 21, 0.0, 0, true},
      {"the limit, then one more just inside the window", 20, 4.99, 1, true},
      {"the limit, then one more just past the window", 20, 5.01, 1, false},
      {"half, a pause, then the rest and one over", 10, 4.0, 11, true},
  };
  // A connection is dropped when the strikes inside the window exceed 20, not when they reach it.
  // Ten strikes and then eleven at 4.0 s make 21 within 5 s, so the client goes. Twenty strikes
  // and one more at 5.01 s leave only the last in the window, so it stays.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServerConfig config;
    config.maxStrikes = 20;
    config.strikeWindow = 5.0;
    config.requestBurst = 1000;
    LoopbackHarness h({}, config);
    RawLink raw(h);
    for (int i = 0; i < c.first; ++i) raw.Send({0xff});
    // Handles the first batch before the clock moves. Without this step both batches would be
    // handled at the same time and the pause would have no effect.
    h.Net().Step();
    h.Net().Advance(c.pause);
    for (int i = 0; i < c.second; ++i) raw.Send({0xff});
    h.Net().Step();  // handled `pause` seconds after the first ones
    h.Run(0.1);
    EXPECT_EQ(h.ServerLogged("dropping #1: too many refused requests"), c.dropped);
    EXPECT_EQ(h.Server().Stats().connections, c.dropped ? 0u : 1u);
  }
}

TEST(Robustness, TheDefaultStrikeRuleDropsMoreThan200RefusalsWithin5Seconds) {
  LoopbackHarness h;
  RawLink raw(h);
  for (int i = 0; i < 190; ++i) raw.Send({0xff});
  h.Run(4.0);
  EXPECT_EQ(h.Server().Stats().connections, 1u);
  // Neither batch exceeds 200 alone. The first 190 are about 4 s old and still inside the window,
  // so together with these 150 they make 340 and the connection is dropped.
  for (int i = 0; i < 150; ++i) raw.Send({0xff});
  h.Run(0.1);
  EXPECT_TRUE(h.ServerLogged("dropping #1: too many refused requests"));
  EXPECT_EQ(h.Server().Stats().connections, 0u);
}

TEST(Robustness, StatePacketsAndTheUnreliableChannelAreNeverAnswered) {
  ServerConfig config;
  // Six packets against a budget of 3 bring in refusals for rate as well as for content, and both
  // kinds must stay unanswered.
  config.requestBurst = 3;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    Channel channel;
  } cases[] = {
      {"state before hello", MessageCodec::EncodeToBytes(Msg::ClientMessage(Msg::State{7, 1.0, {}})).Value(),
       Channel::Unreliable},
      {"state on the reliable channel",
       MessageCodec::EncodeToBytes(Msg::ClientMessage(Msg::State{7, 1.0, {}})).Value(), Channel::Reliable},
      {"garbage on the unreliable channel", {0xff, 0x01}, Channel::Unreliable},
      {"a call on the unreliable channel",
       MessageCodec::EncodeToBytes(Msg::ClientMessage(Msg::Rpc{7, RpcTarget::All, "X", {}})).Value(),
       Channel::Unreliable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackHarness h({}, config);
    RawLink raw(h);
    for (int i = 0; i < 6; ++i) raw.Send(c.bytes, c.channel);  // the last ones over the budget
    EXPECT_FALSE(raw.Next().has_value());
    // Silence alone could also mean that the packets were never handled; the log entry shows that
    // the server did refuse them.
    EXPECT_TRUE(h.ServerLogged("refused "));
  }
}

TEST(Robustness, AThrottledJoinIsRefusedAndTheClientHearsItsFailure) {
  struct Case {
    const char* name;
    std::function<void(RoomClient&)> join;
    const char* failure;
  } cases[] = {
      {"random join", [](RoomClient& c) { c.JoinRandomRoom(); }, "joinRandomFailed throttled"},
      {"creation", [](RoomClient& c) { c.CreateRoom("r", {}); }, "createRoomFailed throttled"},
      {"join by name", [](RoomClient& c) { c.JoinRoom("r"); }, "joinRoomFailed throttled"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServerConfig config;
    config.requestsPerSecond = 2;
    config.requestBurst = 4;
    LoopbackHarness h({}, config);
    h.Creator("Ann", "r");
    Peer& bo = h.Connect("Bo");
    // At 2 tokens a second, 3 s is more than enough to fill the bucket of 4. The four lobby
    // requests then empty it exactly, so the join that follows is the first request refused.
    h.Run(3.0);  // the bucket refills after the handshake
    for (int i = 0; i < 4; ++i) bo.client->JoinLobby();  // spends the budget
    c.join(*bo.client);
    ASSERT_TRUE(h.RunUntil([&] { return bo.events.Saw(c.failure); }, 1.0));
    // The failed attempt must not leave the client waiting in a joining state, or the retry below
    // could not start.
    EXPECT_EQ(bo.client->GetRoomState(), RoomState::None);
    h.Run(1.0);
    c.join(*bo.client);  // a retry once the budget allows
    EXPECT_TRUE(h.RunUntil([&] { return bo.client->InRoom() || !bo.events.refusals.empty(); }, 1.0));
  }
}

TEST(Robustness, AThrottledPropertyWriteIsUndoneOnTheWriter) {
  ServerConfig config;
  config.requestsPerSecond = 2;
  config.requestBurst = 4;
  LoopbackHarness h({}, config);
  Peer& ann = h.Creator("Ann", "r");
  Peer& bo = h.Joiner("Bo", "r");
  h.Run(3.0);
  // These four writes use up the budget of 4 and leave n at 3. The two writes after them find the
  // bucket empty.
  for (int i = 0; i < 4; ++i) ann.client->SetRoomProperties({{"n", Value(int32_t{i})}});
  ann.client->SetRoomProperties({{"n", Value(int32_t{99})}, {"m", Value(true)}});
  ann.client->SetPlayerProperties(2, {{"kills", Value(int32_t{1})}});
  // At 2 tokens a second, 0.2 s earns less than one token, so neither refused write can slip
  // through.
  h.Run(0.2);
  EXPECT_THAT(ann.events.refusals, ::testing::ElementsAre(ErrorCode::Throttled, ErrorCode::Throttled));
  // Undoing restores the value from before the refused write, here 3 in place of 99. Keys that the
  // write introduced, m and kills, are removed altogether.
  EXPECT_EQ(*FindAs<int32_t>(ann.client->RoomProperties(), "n"), 3);
  EXPECT_EQ(FindAs<bool>(ann.client->RoomProperties(), "m"), nullptr);
  EXPECT_EQ(FindAs<int32_t>(ann.client->FindPlayer(2)->props, "kills"), nullptr);
  EXPECT_EQ(ann.client->RoomProperties(), bo.client->RoomProperties());
}

namespace {

/// `message` encoded with the bytes of `placeholder` in it replaced by `bad` (as long): a name no encoder sends.
std::vector<uint8_t> WithName(const Msg::ClientMessage& message, const std::string& placeholder,
                              const std::string& bad) {
  // The message is encoded with an acceptable name first and the bad bytes are written over it
  // afterwards. The placeholder must occur in the encoding and bad must have the same length: the
  // copy checks neither, and equal length keeps the encoded sizes true.
  std::vector<uint8_t> bytes = MessageCodec::EncodeToBytes(message).Value();
  auto at = std::search(bytes.begin(), bytes.end(), placeholder.begin(), placeholder.end());
  std::copy(bad.begin(), bad.end(), at);
  return bytes;
}

// Looks for line feed, carriage return and escape in each entry. An empty log passes, so the
// callers also assert that the expected line was logged.
bool EveryLineIsOneLine(const std::vector<std::string>& log) {
  return std::none_of(log.begin(), log.end(), [](const std::string& line) {
    return line.find_first_of("\n\r\x1b") != std::string::npos;
  });
}

}  // namespace

TEST(Robustness, NamesWithControlCharactersOrBytesThatAreNotUtf8AreRefusedAsMalformed) {
  const std::string forged = "Eve\n[info] room 'x' closed";
  // The bad names are padded to this length: a 7-byte start, for example, is followed by size - 7
  // filler characters.
  const std::string placeholder(forged.size(), 'p');
  SessionCrypto keys;
  struct Case {
    const char* name;
    Msg::ClientMessage request;
    std::string bad;
  } cases[] = {
      {"nickname", Msg::Hello{"0.1", placeholder, keys.OwnPublicKey()}, forged},
      {"game version", Msg::Hello{placeholder, "Eve", keys.OwnPublicKey()},
       "0.1\x1b[2J" + std::string(forged.size() - 7, 'v')},
      {"room name", Msg::JoinRoom{placeholder, "Eve", {}}, forged},
      {"room to create", Msg::CreateRoom{placeholder, 0, true, true, false, {}, {}, {}, {}, "Eve", {}}, forged},
      {"nickname of a random join", Msg::JoinRandomRoom{{}, 0, placeholder, {}},
       "Eve\xff" + std::string(forged.size() - 4, 'e')},
      {"method", Msg::Rpc{7, RpcTarget::All, placeholder, {}}, forged},
      {"template", Msg::Instantiate{100001, placeholder, {}, {}, {}, false}, forged},
      {"level", Msg::LoadLevel{placeholder}, "Game\xc2\x9b" + std::string(forged.size() - 6, 'g')},
  };
  // The byte 0xff cannot occur in UTF-8 at all. The pair 0xc2 0x9b in the level name is valid
  // UTF-8 but encodes a control character, so a test for valid encoding alone would let it pass.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.bad.size(), placeholder.size());
    // A new harness for each case starts with an empty log, so the search below cannot match a
    // line from the case before.
    LoopbackHarness h;
    RawLink raw(h);
    // Requests other than Hello need a completed handshake to get as far as the name check. Its
    // reply is consumed here so that the next one read is the refusal.
    if (!std::holds_alternative<Msg::Hello>(c.request)) {
      raw.Send(MessageCodec::EncodeToBytes(Msg::ClientMessage(Msg::Hello{"0.1", "Eve", keys.OwnPublicKey()})).Value());
      ASSERT_TRUE(raw.Next().has_value());
    }
    raw.Send(WithName(c.request, placeholder, c.bad));
    auto reply = raw.Next();
    ASSERT_TRUE(reply && std::holds_alternative<Msg::Refused>(*reply));
    EXPECT_EQ(std::get<Msg::Refused>(*reply).code, ErrorCode::Malformed);
    EXPECT_TRUE(h.ServerLogged("malformed request: bad name: "));
    EXPECT_TRUE(EveryLineIsOneLine(h.ServerLog()));
  }
  // A client does not send such a name at all.
  LoopbackHarness h;
  RoomClient client(h.Net().ClientFactory(), h.Net().Clock());
  client.SetLocalName(forged);
  EXPECT_FALSE(client.Connect("0.1"));
}

TEST(Robustness, ClientTextInALogLineIsEscapedSoItCannotForgeAnother) {
  LoopbackHarness h;
  RoomOptions options;
  // Reserves the room's keys for the master, so Bo's write is refused and the server logs the key
  // text he chose.
  options.masterOnlyKeys = {"*"};
  h.Creator("Ann", "r", options);
  Peer& bo = h.Joiner("Bo", "r");
  bo.client->SetRoomProperties({{"k\n[info] room 'r' closed", Value(true)}});
  ASSERT_TRUE(h.RunUntil([&] { return !bo.events.refusals.empty(); }));
  // The line feed appears as a backslash and an n, and the quotes inside the key are escaped too,
  // so the key cannot end its own quoted text early.
  EXPECT_TRUE(h.ServerLogged("key 'k\\n[info] room \\'r\\' closed' of room 'r'"));
  EXPECT_TRUE(EveryLineIsOneLine(h.ServerLog()));
}

TEST(Robustness, EncryptedCallsNeverShowTheirPlaintextOnTheWire) {
  LoopbackHarness h;
  std::vector<std::vector<uint8_t>> wire;
  h.Net().SetPacketHook([&](LoopbackPacket& p) {
    wire.push_back(p.bytes);
    return true;
  });
  Peer& a = h.Creator("Ann", "r");
  Peer& b = h.Joiner("Bo", "r");
  Peer& late = h.Connect("Late");
  const ValueArray args{Value("SECRET-AIM-POINT"), Value(Base::Vec3{1, 2, 3})};
  // Buffering sends the call down two paths: Bo gets it as a member, while Late joins afterwards
  // and gets it from the buffer. Both deliveries have to be encrypted on the wire.
  a.client->Rpc(kView, "ShootSecretly", RpcTarget::AllBuffered, args, /*encrypt=*/true);
  ASSERT_EQ(a.events.calls.size(), 1u);  // the sender ran it at once
  EXPECT_TRUE(a.events.calls[0].info.encrypted);
  late.client->JoinRoom("r");
  ASSERT_TRUE(h.RunUntil([&] { return !b.events.calls.empty() && !late.events.calls.empty(); }));
  for (Peer* p : {&b, &late}) {
    EXPECT_EQ(p->events.calls[0].method, "ShootSecretly");
    EXPECT_EQ(p->events.calls[0].args, args);
    EXPECT_TRUE(p->events.calls[0].info.encrypted);
  }
  // The loop below would pass without checking anything if the hook had recorded no packets.
  ASSERT_FALSE(wire.empty());
  for (const auto& packet : wire) {
    EXPECT_FALSE(Contains(packet, "SECRET-AIM-POINT"));
    EXPECT_FALSE(Contains(packet, "ShootSecretly"));
  }
}

TEST(Robustness, ATamperedSealedCallIsRefused) {
  LoopbackHarness h;
  h.Net().SetPacketHook([&](LoopbackPacket& p) {
    // Flips one bit in the last byte of sealed calls on their way to the server. Other packets
    // pass unchanged, so the handshake and the joins still work and the refusal can only come from
    // the altered call.
    if (p.toServer && !p.bytes.empty() && p.bytes[0] == Msg::SealedRpc::kId) p.bytes.back() ^= 0x01;
    return true;
  });
  Peer& a = h.Creator("Ann", "r");
  Peer& b = h.Joiner("Bo", "r");
  a.client->Rpc(kView, "Shoot", RpcTarget::All, {Value(int32_t{1})}, /*encrypt=*/true);
  ASSERT_TRUE(h.RunUntil([&] { return !a.events.refusals.empty(); }));
  EXPECT_EQ(a.events.refusals[0], ErrorCode::DecryptFailed);
  EXPECT_TRUE(h.ServerLogged("sealed call on view 7 does not open"));
  // Gives a wrongly relayed call time to arrive, so that Bo's empty list means the server did not
  // pass it on.
  h.Run(0.1);
  EXPECT_TRUE(b.events.calls.empty());
}
