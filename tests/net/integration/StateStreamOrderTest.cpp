// State streams on a link that reorders: a client's streams of different objects do not cost each other
// packets on the way to the server, and a receiver applies each sender's stream of an object in the order it
// was written, dropping a packet older than one already applied.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

#include "net/support/LoopbackHarness.h"
#include "net/wire/MessageCodec.h"

using namespace Net;
using namespace NetTest;

namespace {

// The number a test packet carries in its first value, if it is a relayed state packet.
std::optional<std::pair<int32_t, int32_t>> RelayedState(const std::vector<uint8_t>& bytes) {
  auto decoded = MessageCodec::DecodeServer(bytes);
  const auto* event = decoded ? std::get_if<Msg::StateEvent>(&decoded.Value()) : nullptr;
  if (!event || event->data.empty() || !event->data[0].Get<int32_t>()) return std::nullopt;
  return std::make_pair(event->viewId, *event->data[0].Get<int32_t>());
}

TEST(StateStreamOrder, AClientsStreamsOfTwoObjectsAllReachTheServerThoughTheLinkReordersThem) {
  LoopbackHarness h(LoopbackSettings{0.03, 0.05, 0.0, 5});
  std::map<int32_t, int> relayed;  // per view, as the server sends them on
  h.Net().SetPacketHook([&](LoopbackPacket& p) {
    if (!p.toServer && p.channel == Channel::Unreliable) {
      if (auto state = RelayedState(p.bytes)) ++relayed[state->first];
    }
    return true;
  });
  Peer& a = h.Creator("Ann", "r");
  Peer& b = h.Joiner("Bo", "r");
  const int32_t first = a.client->Instantiate("Player", {}, {}, {});
  const int32_t second = a.client->Instantiate("Player", {}, {}, {});
  h.Run(0.2);
  a.client->SetSerializationRate(24);
  int sent = 0;
  for (int frame = 0; frame < 200; ++frame) {  // 2 s; both written in the same instant, as a game writes them
    if (a.client->SerializationDue()) {
      a.client->SendState(first, {Value(int32_t{sent})});
      a.client->SendState(second, {Value(int32_t{sent})});
      ++sent;
    }
    h.Run(LoopbackHarness::kFrame);
  }
  h.Run(0.3);
  ASSERT_GT(sent, 40);
  EXPECT_EQ(relayed[first], sent) << "nothing is lost on the way up, so the server relays every packet";
  EXPECT_EQ(relayed[second], sent);

  std::map<int32_t, int32_t> last;
  for (const ReceivedState& state : b.events.states) {
    const int32_t number = *state.data[0].Get<int32_t>();
    auto [it, fresh] = last.try_emplace(state.viewId, number);
    if (!fresh) {
      EXPECT_GT(number, it->second) << "view " << state.viewId;
      it->second = number;
    }
  }
  EXPECT_EQ(last.size(), 2u);
}

TEST(StateStreamOrder, AStalePacketOfAnObjectIsDroppedAndTheSendersOtherStreamIsNot) {
  LoopbackHarness h;
  // Towards Bo, the third packet of the first view carries the first one's bytes again: older, yet newer to
  // the transport, as a packet overtaken on a reordering link and relayed late would be.
  int32_t first = 0;
  std::optional<std::vector<uint8_t>> earliest;
  int seen = 0;
  h.Net().SetPacketHook([&](LoopbackPacket& p) {
    if (p.toServer || p.channel != Channel::Unreliable) return true;
    const auto state = RelayedState(p.bytes);
    if (!state || state->first != first) return true;
    if (!earliest) earliest = p.bytes;
    if (++seen == 3) p.bytes = *earliest;
    return true;
  });
  Peer& a = h.Creator("Ann", "r");
  Peer& b = h.Joiner("Bo", "r");
  first = a.client->Instantiate("Player", {}, {}, {});
  const int32_t second = a.client->Instantiate("Player", {}, {}, {});
  h.Run(0.2);
  for (int32_t n = 0; n < 5; ++n) {
    ASSERT_TRUE(a.client->SendState(first, {Value(n)}));
    h.Run(LoopbackHarness::kFrame);
    ASSERT_TRUE(a.client->SendState(second, {Value(n)}));
    h.Run(LoopbackHarness::kFrame);
  }
  h.Run(0.1);

  std::vector<int32_t> firstApplied, secondApplied;
  for (const ReceivedState& state : b.events.states) {
    (state.viewId == first ? firstApplied : secondApplied).push_back(*state.data[0].Get<int32_t>());
    EXPECT_EQ(state.info.sender, 1);
  }
  EXPECT_EQ(firstApplied, (std::vector<int32_t>{0, 1, 3, 4})) << "the copy of packet 0 came after packet 1";
  EXPECT_EQ(secondApplied, (std::vector<int32_t>{0, 1, 2, 3, 4}));
}

}  // namespace
