// The lobby's room list costs the server one encoding per change, whatever the lobby's size, on the loopback
// network.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "net/support/LoopbackHarness.h"

using namespace Net;
using namespace NetTest;

namespace {

RoomOptions Listed() {
  RoomOptions o;
  o.props = {{"map", Value(int32_t{0})}};
  o.lobbyKeys = {"map"};
  return o;
}

size_t ListsSeen(const Peer& p) {
  return static_cast<size_t>(std::count_if(p.events.lines.begin(), p.events.lines.end(),
                                           [](const std::string& line) { return line.starts_with("roomList"); }));
}

}  // namespace

TEST(Lobby, HundredsOfMembersGetOneListEncodedOncePerChange) {
  LoopbackHarness h;
  for (int i = 0; i < 10; ++i) h.Creator("Host" + std::to_string(i), "r" + std::to_string(i), Listed());
  std::vector<Peer*> members;
  for (int i = 0; i < 300; ++i) members.push_back(&h.Connect("M" + std::to_string(i), "0.1", true));
  Peer& writer = h.Joiner("W", "r3");
  h.Run(1.0);
  for (Peer* m : members) {
    ASSERT_EQ(m->client->RoomList().size(), 10u);
    m->events.Take();
  }
  const uint64_t encodedBefore = h.Server().Stats().roomListsEncoded;

  // A room member rewrites a listed property five times a second for four seconds.
  constexpr int kChanges = 20;
  for (int i = 1; i <= kChanges; ++i) {
    writer.client->SetRoomProperties({{"map", Value(int32_t{i})}});
    h.Run(0.2);
  }
  h.Run(0.5);
  const uint64_t encoded = h.Server().Stats().roomListsEncoded - encodedBefore;
  EXPECT_GE(encoded, 15u);  // pushes are at most four a second: nearly every change is one
  EXPECT_LE(encoded, static_cast<uint64_t>(kChanges));
  for (Peer* m : members) {
    ASSERT_EQ(ListsSeen(*m), encoded) << m->client->LocalName() << " got other pushes than everyone";
    EXPECT_EQ(m->client->RoomList()[3].props.at("map"), Value(int32_t{kChanges}));
  }
}

TEST(Lobby, AMemberAskingAgainAndAgainGetsThePushesOnly) {
  LoopbackHarness h;
  h.Creator("Host", "r", Listed());
  Peer& asker = h.Connect("A", "0.1", true);
  h.Run(1.0);
  asker.events.Take();
  const uint64_t encodedBefore = h.Server().Stats().roomListsEncoded;
  // A thousand a second for a fifth of a second (within the request budget's burst).
  for (int frame = 0; frame < 20; ++frame) {
    for (int i = 0; i < 10; ++i) asker.client->JoinLobby();
    h.Run(LoopbackHarness::kFrame);
  }
  h.Run(0.3);
  // The lobby did not change: the list it has is sent again, at most once per push interval.
  EXPECT_EQ(h.Server().Stats().roomListsEncoded, encodedBefore);
  EXPECT_EQ(std::count(asker.events.lines.begin(), asker.events.lines.end(), "joinedLobby"), 200);
  EXPECT_GE(ListsSeen(asker), 1u);
  EXPECT_LE(ListsSeen(asker), 3u);
  ASSERT_EQ(asker.client->RoomList().size(), 1u);
}

TEST(Lobby, AListAskedForInAQuietLobbyComesInTheSamePass) {
  LoopbackHarness h;
  h.Creator("Host", "r", Listed());
  h.Run(1.0);
  Peer& late = h.Connect("L");
  late.client->JoinLobby();
  h.Run(LoopbackHarness::kFrame);
  EXPECT_THAT(late.events.lines, ::testing::IsSupersetOf({"joinedLobby", "roomList 1"}));
}

TEST(Lobby, ListsGoOutAtTheBudgetsRateMemberAfterMemberAndEachEndsWithTheNewest) {
  ServerConfig config;
  config.roomListBytesPerSecond = 512 * 1024;
  const double rate = static_cast<double>(config.roomListBytesPerSecond);
  LoopbackHarness h({}, config);
  // Ten rooms listing a 1000-byte title: a list of about 10 KB, a push to 120 members of about 1.2 MB.
  RoomOptions titled;
  titled.props = {{"title", Value(std::string(1000, '-'))}};
  titled.lobbyKeys = {"title"};
  for (int i = 0; i < 10; ++i) h.Creator("Host" + std::to_string(i), "r" + std::to_string(i), titled);
  Peer& writer = h.Joiner("W", "r3");
  std::vector<Peer*> members;
  for (int i = 0; i < 120; ++i) members.push_back(&h.Connect("M" + std::to_string(i), "0.1", true));
  ASSERT_TRUE(h.RunUntil([&] {
    return std::all_of(members.begin(), members.end(), [](Peer* m) { return m->client->RoomList().size() == 10; });
  }));
  for (Peer* m : members) m->events.Take();

  // The bytes of lists each server pass sent (a pass per frame, at the frame's time).
  std::map<double, size_t> listBytesByPass;
  size_t listBytes = 0;
  h.Net().SetPacketHook([&](LoopbackPacket& p) {
    if (!p.toServer && !p.bytes.empty() && p.bytes[0] == Msg::RoomList::kId) {
      listBytesByPass[h.Net().Clock().Now()] += p.bytes.size();
      listBytes = p.bytes.size();
    }
    return true;
  });
  const uint64_t encodedBefore = h.Server().Stats().roomListsEncoded;
  const double start = h.Net().Clock().Now();

  // The writer rewrites the title ten times a second for three seconds: every push is owed to everyone.
  constexpr int kChanges = 30;
  for (int i = 1; i <= kChanges; ++i) {
    writer.client->SetRoomProperties({{"title", Value(std::string(1000, static_cast<char>('a' + i % 26)))}});
    h.Run(0.1);
  }
  // Members wait in turn: everyone had a list while it lasted.
  for (Peer* m : members) EXPECT_GE(ListsSeen(*m), 1u) << m->client->LocalName();
  const std::string last(1000, static_cast<char>('a' + kChanges % 26));
  ASSERT_TRUE(h.RunUntil(
      [&] {
        return std::all_of(members.begin(), members.end(),
                           [&](Peer* m) { return m->client->RoomList()[3].props.at("title") == Value(last); });
      },
      5.0));
  const double elapsed = h.Net().Clock().Now() - start;

  ASSERT_GT(listBytes, 10000u);
  const double burst = static_cast<double>(Limits::kMaxMessageBytes + listBytes);
  size_t total = 0;
  for (const auto& [time, bytes] : listBytesByPass) {
    EXPECT_LE(static_cast<double>(bytes), burst + rate * LoopbackHarness::kFrame)
        << "one pass at " << time << " s sent " << bytes << " bytes of lists";
    total += bytes;
  }
  EXPECT_LE(static_cast<double>(total), burst + rate * elapsed);
  // The budget went to lists, not idle: about a push and a half went out while the writer wrote.
  EXPECT_GE(static_cast<double>(total), 0.8 * rate * 3.0);
  // No change was encoded twice.
  EXPECT_LE(h.Server().Stats().roomListsEncoded - encodedBefore, static_cast<uint64_t>(kChanges));
}
