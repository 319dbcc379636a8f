// One message is at most Limits::kMaxMessageBytes. The server keeps state merged from many requests and
// relays events larger than the requests they come from; whatever would not fit one message (or would
// make a join replay more than the room's buffer bound) is refused before it changes anything, so no
// member ever misses an event the server acted on and every room stays joinable.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/crypto/SessionCrypto.h"
#include "net/support/LoopbackHarness.h"
#include "net/wire/Limits.h"
#include "net/wire/MessageCodec.h"

using namespace Net;
using namespace NetTest;
using ::testing::ElementsAreArray;

namespace {

constexpr size_t kMax = Limits::kMaxMessageBytes;
constexpr int32_t kSceneView = 7;

size_t EncodedSize(const Msg::ClientMessage& m) { return MessageCodec::EncodeToBytes(m).Value().size(); }
size_t EncodedSize(const Msg::ServerMessage& m) { return MessageCodec::EncodeToBytes(m).Value().size(); }

// Sizes of strings (each at most the string limit) whose values, `overhead` bytes apiece, take `bytes`.
std::vector<size_t> Split(size_t bytes, size_t overhead) {
  const size_t most = overhead + Limits::kMaxStringBytes;
  const size_t count = (bytes + most - 1) / most;
  std::vector<size_t> sizes(count, 0);
  size_t left = bytes - overhead * count;
  for (auto& s : sizes) {
    s = std::min(left, Limits::kMaxStringBytes);
    left -= s;
  }
  return sizes;
}

/// Values whose encoding as an array takes exactly `bytes` (at least 5).
ValueArray ArgsOfSize(size_t bytes) {
  ValueArray args;
  for (size_t n : Split(bytes - 2, 3)) args.emplace_back(std::string(n, 'v'));  // tag, length, text
  return args;
}

/// A table whose encoding takes exactly `bytes` (at least 12); keys start with `prefix` (one letter).
Hashtable PropsOfSize(size_t bytes, char prefix = 'k') {
  Hashtable props;
  int i = 0;
  for (size_t n : Split(bytes - 2, 2 + 5 + 3)) {  // key length and key, tag, length
    props.emplace(prefix + std::to_string(10000 + i++).substr(1), std::string(n, 'p'));
  }
  return props;
}

/// `m` with `field` filled so the request is exactly `total` bytes.
template <class M, class F>
M Sized(M m, F M::*field, size_t total) {
  m.*field = {};
  const size_t empty = EncodedSize(m);
  if constexpr (std::is_same_v<F, ValueArray>) {
    m.*field = ArgsOfSize(total - empty + 2);
  } else {
    m.*field = PropsOfSize(total - empty + 2);
  }
  return m;
}

// A client without RoomClient, to send requests of an exact size.
class RawClient {
 public:
  RawClient(LoopbackHarness& h, const std::string& nickname) : harness_(h), transport_(h.Net().ClientFactory()()) {
    Send(Msg::Hello{"0.1", nickname, keys_.OwnPublicKey()});
    Run();
  }

  void Send(const Msg::ClientMessage& m, Channel channel = Channel::Reliable) {
    auto bytes = MessageCodec::EncodeToBytes(m);
    ASSERT_TRUE(bytes.Ok());
    transport_->Send(kServerPeer, channel, bytes.Value());
  }
  /// Runs the harness for `seconds`, keeping what arrived.
  void Run(double seconds = 0.1) {
    harness_.Run(seconds);
    TransportEvent e;
    while (transport_->Poll(e)) {
      if (e.kind != TransportEvent::Kind::Received) continue;
      auto m = MessageCodec::DecodeServer(e.data);
      ASSERT_TRUE(m.Ok()) << m.Error().ToString();
      received.push_back(std::move(m.Value()));
    }
  }
  template <class M>
  std::vector<M> Got() const {
    std::vector<M> out;
    for (const auto& m : received) {
      if (const auto* x = std::get_if<M>(&m)) out.push_back(*x);
    }
    return out;
  }
  std::optional<ErrorCode> LastRefusal() const {
    auto refusals = Got<Msg::Refused>();
    if (refusals.empty()) return std::nullopt;
    return refusals.back().code;
  }

  std::vector<Msg::ServerMessage> received;

 private:
  LoopbackHarness& harness_;
  SessionCrypto keys_;
  std::unique_ptr<Transport> transport_;
};

/// A room "r" made by a raw client (actor 1, master) with RoomClient "Bo" (actor 2) in it.
struct RawRoom {
  explicit RawRoom(const ServerConfig& config = {}, Hashtable props = {}) : h({}, config), ann(h, "Ann") {
    ann.Send(Msg::CreateRoom{"r", 0, true, true, false, std::move(props), {}, {}, {}, "Ann", {}});
    ann.Run();
    bo = &h.Joiner("Bo", "r");
  }
  const Room& ServerRoom() { return *h.Server().FindRoom("0.1", "r"); }

  LoopbackHarness h;
  RawClient ann;
  Peer* bo = nullptr;
};

/// `count` int properties named k<first>, k<first + 1>, ...
Hashtable Keys(int first, int count) {
  Hashtable props;
  for (int i = first; i < first + count; ++i) props.emplace("k" + std::to_string(i), Value(i));
  return props;
}

}  // namespace

TEST(MessageLimits, ARequestWhoseEventWouldNotFitOneMessageIsRefusedAndChangesNothing) {
  // Each event is the request with a few more fields: a request that fills a message cannot be relayed,
  // one as much shorter as the event is longer can.
  struct Case {
    const char* name;
    Msg::ClientMessage request;
    bool relayed;
  } cases[] = {
      {"call filling a message", Sized(Msg::Rpc{kSceneView, RpcTarget::Others, "Big", {}}, &Msg::Rpc::args, kMax),
       false},
      {"largest call with room for sender and time",
       Sized(Msg::Rpc{kSceneView, RpcTarget::Others, "Big", {}}, &Msg::Rpc::args, kMax - 11), true},
      {"state filling a message", Sized(Msg::State{kSceneView, 1.5, {}}, &Msg::State::data, kMax), false},
      {"largest state with room for the sender", Sized(Msg::State{kSceneView, 1.5, {}}, &Msg::State::data, kMax - 4),
       true},
      {"object filling a message",
       Sized(Msg::Instantiate{kViewIdsPerActor + 1, "Big", {}, {}, {}, false}, &Msg::Instantiate::data, kMax), false},
      {"largest object with room for owner, creator and time",
       Sized(Msg::Instantiate{kViewIdsPerActor + 1, "Big", {}, {}, {}, false}, &Msg::Instantiate::data, kMax - 16),
       true},
      {"room properties filling a message", Sized(Msg::SetRoomProps{}, &Msg::SetRoomProps::props, kMax), false},
      {"player properties filling a message", Sized(Msg::SetPlayerProps{1, {}}, &Msg::SetPlayerProps::props, kMax),
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_LE(EncodedSize(c.request), kMax);
    RawRoom r;
    ASSERT_TRUE(r.bo->client->InRoom());
    r.bo->events.Take();
    const bool isState = std::holds_alternative<Msg::State>(c.request);
    r.ann.Send(c.request, isState ? Channel::Unreliable : Channel::Reliable);
    r.ann.Run(0.2);
    const bool boHeard = !r.bo->events.Take().empty() || !r.bo->events.states.empty();
    EXPECT_EQ(boHeard, c.relayed);
    EXPECT_EQ(r.h.ServerLogged("would not fit one message"), !c.relayed);
    // State packets are never answered; other refusals are.
    const bool answered = !c.relayed && !isState;
    EXPECT_EQ(r.ann.LastRefusal(), answered ? std::optional(ErrorCode::InvalidArgument) : std::nullopt);
    const bool isObject = std::holds_alternative<Msg::Instantiate>(c.request);
    EXPECT_EQ(r.ServerRoom().objects.size(), c.relayed && isObject ? 1u : 0u);
    EXPECT_TRUE(r.ServerRoom().props.empty());
    EXPECT_TRUE(r.ServerRoom().members.at(1).info.props.empty());
    // The sender was refused, not dropped: the room goes on.
    r.ann.Send(Msg::Rpc{kSceneView, RpcTarget::Others, "Small", {}});
    r.ann.Run();
    ASSERT_FALSE(r.bo->events.calls.empty());
    EXPECT_EQ(r.bo->events.calls.back().method, "Small");
  }
}

TEST(MessageLimits, RoomStateGrowsOnlyWhileANewcomerWithTheLongestNicknameStillFits) {
  // Every write fits one message on its own; the last would leave no space in a JoinedRoom for one more
  // player, so it is refused and the room stays joinable.
  struct Case {
    const char* name;
    std::vector<Msg::ClientMessage> writes;
  } cases[] = {
      {"room property keys",
       {Msg::SetRoomProps{Keys(0, 200)}, Msg::SetRoomProps{Keys(200, 56)}, Msg::SetRoomProps{Keys(256, 1)}}},
      {"room property bytes",
       {Msg::SetRoomProps{PropsOfSize(30000, 'a')}, Msg::SetRoomProps{PropsOfSize(30000, 'b')},
        Msg::SetRoomProps{PropsOfSize(6000, 'c')}}},
      {"one player's property bytes",
       {Msg::SetPlayerProps{2, PropsOfSize(30000, 'a')}, Msg::SetPlayerProps{2, PropsOfSize(30000, 'b')},
        Msg::SetPlayerProps{2, PropsOfSize(6000, 'c')}}},
      {"room and players' property bytes",
       {Msg::SetRoomProps{PropsOfSize(20000, 'a')}, Msg::SetPlayerProps{1, PropsOfSize(20000, 'b')},
        Msg::SetPlayerProps{2, PropsOfSize(20000, 'c')}, Msg::SetRoomProps{PropsOfSize(6000, 'd')}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawRoom r;
    for (size_t i = 0; i < c.writes.size(); ++i) {
      SCOPED_TRACE(i);
      r.ann.Send(c.writes[i]);
      r.ann.Run();
      const bool last = i + 1 == c.writes.size();
      EXPECT_EQ(r.ann.LastRefusal(), last ? std::optional(ErrorCode::InvalidArgument) : std::nullopt);
    }
    EXPECT_TRUE(r.h.ServerLogged("would not fit one message"));
    Peer& late = r.h.Joiner(std::string(Limits::kMaxNameBytes, 'n'), "r");
    const Room& room = r.ServerRoom();
    EXPECT_EQ(late.client->RoomProperties(), room.props);
    for (int32_t actor : {1, 2}) {
      ASSERT_NE(late.client->FindPlayer(actor), nullptr);
      EXPECT_EQ(late.client->FindPlayer(actor)->props, room.members.at(actor).info.props);
      EXPECT_EQ(r.bo->client->FindPlayer(actor)->props, room.members.at(actor).info.props);
    }
    EXPECT_EQ(r.bo->client->RoomProperties(), room.props);
  }
}

TEST(MessageLimits, AWriteThatMakesARoomFilledByAJoinNoLargerIsTaken) {
  // A join may fill its JoinedRoom to the byte; then only writes that do not grow the room are taken.
  struct Case {
    const char* name;
    Msg::ClientMessage write;
    bool taken;
  } cases[] = {
      {"room key removed", Msg::SetRoomProps{{{"k0000", Value()}}}, true},
      {"room value shortened", Msg::SetRoomProps{{{"k0000", Value("short")}}}, true},
      {"joiner's key removed", Msg::SetPlayerProps{3, {{"c0000", Value()}}}, true},
      {"room key added", Msg::SetRoomProps{{{"new", Value(int32_t{1})}}}, false},
      {"joiner's key added", Msg::SetPlayerProps{3, {{"new", Value(int32_t{1})}}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawRoom r({}, PropsOfSize(30000));
    const Room& room = r.ServerRoom();
    const Msg::JoinedRoom before{room.name,    room.NextActor(), room.master, room.maxPlayers, room.open,
                                 room.visible, room.props,       room.PlayerList(), room.level, false};
    const size_t fill = kMax - EncodedSize(Msg::ServerMessage(before)) - (4 + 2 + 2);  // actor, nickname "Cy"
    RawClient cy(r.h, "Cy");
    cy.Send(Msg::JoinRoom{"r", "Cy", PropsOfSize(fill, 'c')});
    cy.Run();
    ASSERT_EQ(cy.Got<Msg::JoinedRoom>().size(), 1u);
    r.ann.Send(c.write);
    r.ann.Run();
    EXPECT_EQ(r.ann.LastRefusal(), c.taken ? std::nullopt : std::optional(ErrorCode::InvalidArgument));
    EXPECT_EQ(r.bo->client->RoomProperties(), room.props);
    EXPECT_EQ(r.bo->client->FindPlayer(3)->props, room.members.at(3).info.props);
    EXPECT_EQ(room.props.count("new") + room.members.at(3).info.props.count("new"), 0u);
  }
}

TEST(MessageLimits, AJoinWhoseJoinedRoomWouldNotFitOneMessageIsRefusedAndChangesNothing) {
  // Room "r" (and as many more as asked, each older than "s") holds nearly a message of properties: a
  // joiner's own properties do not fit beside them.
  const Msg::JoinRandomRoom randomJoin{{}, 0, "Cy", PropsOfSize(6000)};
  struct Case {
    const char* name;
    Msg::ClientMessage request;
    int moreFullRooms;
    bool otherRoom;  ///< a room "s" that fits is open too
    std::optional<ErrorCode> refusal;
    const char* joined;
  } cases[] = {
      {"join by name", Msg::JoinRoom{"r", "Cy", PropsOfSize(6000)}, 0, false, ErrorCode::RoomFull, nullptr},
      {"random join", randomJoin, 0, false, ErrorCode::NoMatchingRoom, nullptr},
      {"random join with a room that fits", randomJoin, 0, true, std::nullopt, "s"},
      {"random join with a room that fits among the rooms it tries", randomJoin, 6, true, std::nullopt, "s"},
      {"random join with a room that fits past the rooms it tries", randomJoin, 7, true, ErrorCode::NoMatchingRoom,
       nullptr},
      // A JoinedRoom repeats what a CreateRoom sends and adds the actor numbers and the level.
      {"creation filling a message",
       Sized(Msg::CreateRoom{"big", 0, true, true, false, {}, {}, {}, {}, "Cy", PropsOfSize(20000)},
             &Msg::CreateRoom::props, kMax),
       0, false, ErrorCode::InvalidArgument, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawRoom r({}, PropsOfSize(60000));
    ASSERT_EQ(r.ServerRoom().props.size(), PropsOfSize(60000).size());
    std::vector<std::unique_ptr<RawClient>> hosts;
    for (int i = 0; i < c.moreFullRooms; ++i) {
      auto& host = hosts.emplace_back(std::make_unique<RawClient>(r.h, "Host"));
      host->Send(
          Msg::CreateRoom{"full" + std::to_string(i), 0, true, true, false, PropsOfSize(60000), {}, {}, {}, "H", {}});
      host->Run();
      ASSERT_EQ(host->Got<Msg::JoinedRoom>().size(), 1u);
    }
    if (c.otherRoom) r.h.Creator("Dee", "s");
    r.bo->events.Take();
    RawClient cy(r.h, "Cy");
    cy.Send(c.request);
    cy.Run();
    EXPECT_EQ(cy.LastRefusal(), c.refusal);
    auto joined = cy.Got<Msg::JoinedRoom>();
    ASSERT_EQ(joined.size(), c.joined ? 1u : 0u);
    if (c.joined) {
      EXPECT_EQ(joined[0].name, c.joined);
    }
    EXPECT_EQ(r.ServerRoom().members.size(), 2u);
    EXPECT_EQ(r.h.Server().FindRoom("0.1", "big"), nullptr);
    EXPECT_TRUE(r.bo->events.Take().empty());
    if (c.joined) continue;
    // Without the properties that did not fit, the same client gets in.
    cy.Send(Msg::JoinRoom{"r", "Cy", {}});
    cy.Run();
    ASSERT_EQ(cy.Got<Msg::JoinedRoom>().size(), 1u);
    EXPECT_EQ(cy.Got<Msg::JoinedRoom>()[0].props, r.ServerRoom().props);
  }
}

TEST(MessageLimits, WhatAJoinerIsReplayedIsBoundedByTheRoomsBuffer) {
  ServerConfig config;
  config.requestsPerSecond = 1e6;  // these clients send far more than a game would, on purpose
  config.requestBurst = 1e6;
  const Msg::Rpc bigCall = Sized(Msg::Rpc{kSceneView, RpcTarget::AllBuffered, "Big", {}}, &Msg::Rpc::args, 60000);
  const Msg::Instantiate bigObject =
      Sized(Msg::Instantiate{0, "Big", {}, {}, {}, false}, &Msg::Instantiate::data, 60000);
  struct Case {
    const char* name;
    std::function<Msg::ClientMessage(int)> request;
    size_t kept;  ///< requests the buffer takes
  } cases[] = {
      {"large buffered calls", [&](int) { return bigCall; }, Room::kMaxBufferBytes / (60000 + 11)},
      {"small buffered calls",
       [](int i) { return Msg::Rpc{kSceneView, RpcTarget::AllBuffered, "S", {Value(int32_t{i})}}; },
       Room::kMaxBufferEntries},
      {"large objects",
       [&](int i) {
         Msg::Instantiate m = bigObject;
         m.viewId = kViewIdsPerActor + 1 + i;
         return m;
       },
       Room::kMaxBufferBytes / (60000 + 16)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawRoom r(config);
    const size_t sent = c.kept + 3;
    for (size_t i = 0; i < sent; ++i) r.ann.Send(c.request(static_cast<int>(i)));
    r.ann.Run();
    const auto refusals = r.ann.Got<Msg::Refused>();
    EXPECT_EQ(refusals.size(), sent - c.kept);
    for (const auto& refusal : refusals) EXPECT_EQ(refusal.code, ErrorCode::InvalidArgument);
    EXPECT_TRUE(r.h.ServerLogged("the buffer of room 'r' is full"));
    EXPECT_LE(r.ServerRoom().BufferBytes(), Room::kMaxBufferBytes);
    EXPECT_EQ(r.ServerRoom().buffer.size(), c.kept);
    // A member heard exactly what was kept; a joiner is replayed the same.
    Peer& late = r.h.Joiner("Late", "r");
    for (Peer* p : {r.bo, &late}) {
      const size_t objects = std::count_if(p->events.lines.begin(), p->events.lines.end(),
                                           [](const std::string& l) { return l.rfind("instantiated", 0) == 0; });
      EXPECT_EQ(p->events.calls.size() + objects, c.kept);
    }
  }
}

TEST(MessageLimits, TheLobbyListsAsManyRoomsAsOneMessageHoldsOldestFirst) {
  // Each room lists one property of about the given size; together they may not fit one RoomList.
  struct Case {
    const char* name;
    std::vector<size_t> listed;
    std::vector<std::string> shown;
  } cases[] = {
      {"rooms that fit", {20000, 20000, 20000}, {"r0", "r1", "r2"}},
      {"one room too many", {30000, 30000, 30000}, {"r0", "r1"}},
      {"a room too large for the space left does not hide smaller later ones", {40000, 30000, 1000},
       {"r0", "r2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackHarness h;
    for (size_t i = 0; i < c.listed.size(); ++i) {
      RoomOptions options;
      options.props = {{"big", Value(PropsOfSize(c.listed[i]))}};
      options.lobbyKeys = {"big"};
      h.Creator("Host" + std::to_string(i), "r" + std::to_string(i), options);
    }
    Peer& lobby = h.Connect("Lobby", "0.1", /*joinLobby=*/true);
    ASSERT_TRUE(h.RunUntil([&] { return lobby.events.Saw("roomList " + std::to_string(c.shown.size())); }));
    std::vector<std::string> names;
    for (const auto& info : lobby.events.lastRoomList) names.push_back(info.name);
    EXPECT_THAT(names, ElementsAreArray(c.shown));
    EXPECT_EQ(lobby.events.lastRoomList[0].props, h.Server().FindRoom("0.1", "r0")->props);
  }
}
