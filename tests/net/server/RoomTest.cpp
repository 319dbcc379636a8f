// The room record on its own: when it counts as full, and what its buffer keeps.

#include <gtest/gtest.h>

#include "net/server/Room.h"
#include "net/wire/MessageCodec.h"

using namespace Net;

TEST(Room, IsFullAtItsMaximumOrAtTheMostPlayersOneJoinedRoomLists) {
  // A JoinedRoom lists every participant, at most Limits::kMaxPlayersListed of them; a room without a
  // maximum stops there rather than take players it could not tell about the room.
  struct Case {
    // Zero means no maximum, so the listing limit decides; otherwise whichever bound is reached
    // first does. The last case, 254 members under a maximum of 255, can pass only while
    // kMaxPlayersListed is above 254.
    uint8_t maxPlayers;
    size_t members;
    bool full;
  } cases[] = {{0, Limits::kMaxPlayersListed - 1, false},
               {0, Limits::kMaxPlayersListed, true},
               {4, 3, false},
               {4, 4, true},
               {255, 254, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.maxPlayers) + " max, " + std::to_string(c.members) + " members");
    RoomOptions options;
    options.maxPlayers = c.maxPlayers;
    Room room(1, "0.1", "r", options);
    for (size_t i = 0; i < c.members; ++i) room.AddMember(static_cast<ConnectionId>(i + 1), "p", {});
    EXPECT_EQ(room.Full(), c.full);
  }
}

TEST(Room, RemovingAnObjectFreesItsBufferedEntriesAndTheirBytes) {
  // The four entries added below weigh 100, 40, 30 and 5 bytes. Removing the first object drops
  // its own entry and its call, 140 bytes, leaving two entries and 35; removing the second drops
  // 30, leaving three and 145; an unknown id leaves all four and 175.
  struct Case {
    const char* name;
    int32_t removed;
    size_t entriesLeft;
    size_t bytesLeft;
  } cases[] = {{"object with a buffered call", kViewIdsPerActor + 1, 2, 30 + 5},
               {"object without calls", kViewIdsPerActor + 2, 3, 100 + 40 + 5},
               {"an unknown object", kViewIdsPerActor + 9, 4, 100 + 40 + 30 + 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Room room(1, "0.1", "r", {});
    room.AddMember(1, "p", {});
    for (int32_t viewId : {kViewIdsPerActor + 1, kViewIdsPerActor + 2}) {
      room.objects[viewId] = NetObject{viewId, "T", 1, 1, false, {}, {}, {}};
    }
    room.AddToBuffer(kViewIdsPerActor + 1, 100);
    room.AddToBuffer(Room::BufferedCall{1, kViewIdsPerActor + 1, "Hit", {}, false, 0.0}, 40);
    room.AddToBuffer(kViewIdsPerActor + 2, 30);
    // View 5 has no entry in objects, and this call must outlive each of the removals: it is the 5
    // in every bytesLeft.
    room.AddToBuffer(Room::BufferedCall{1, 5, "Scene", {}, false, 0.0}, 5);
    room.RemoveObject(c.removed);
    EXPECT_EQ(room.buffer.size(), c.entriesLeft);
    EXPECT_EQ(room.BufferBytes(), c.bytesLeft);
  }
}

TEST(Room, TheBufferTakesEntriesUpToItsCountAndByteBounds) {
  // bytesEach fills the buffer and next is the size asked about afterwards. Two halves reach the
  // byte bound exactly, which holds for an even kMaxBufferBytes; then an entry of 0 bytes still
  // fits and one of 1 does not.
  struct Case {
    const char* name;
    size_t entries;
    size_t bytesEach;
    size_t next;
    bool room;
  } cases[] = {{"empty", 0, 0, Room::kMaxBufferBytes, true},
               {"one byte over", 0, 0, Room::kMaxBufferBytes + 1, false},
               {"bytes exactly used up", 2, Room::kMaxBufferBytes / 2, 0, true},
               {"bytes used up", 2, Room::kMaxBufferBytes / 2, 1, false},
               {"one entry short", Room::kMaxBufferEntries - 1, 1, 1, true},
               {"entries used up", Room::kMaxBufferEntries, 1, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Room room(1, "0.1", "r", {});
    for (size_t i = 0; i < c.entries; ++i) {
      room.AddToBuffer(Room::BufferedCall{1, 5, "Scene", {}, false, 0.0}, c.bytesEach);
    }
    EXPECT_EQ(room.BufferHasRoomFor(c.next), c.room);
  }
}

TEST(Room, CountsTheBytesOfItsJoinedRoomAsTheEncoderWritesThem) {
  struct Case {
    const char* name;
    size_t members;
    std::string level;
    size_t propBytes;
    bool encodes;
  } cases[] = {{"empty", 0, "", 0, true},
               {"members and a level", 3, "Game", 100, true},
               {"past a message", 2, "", 70000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RoomOptions options;
    options.maxPlayers = 6;
    // Splits propBytes into strings of at most 4000: 70000 gives 18 keys, 17 of 4000 and a last
    // one of 2000, while 100 gives a single key.
    for (size_t i = 0; c.propBytes && i * 4000 < c.propBytes; ++i) {
      options.props["k" + std::to_string(i)] = Value(std::string(std::min<size_t>(4000, c.propBytes - i * 4000), 'x'));
    }
    Room room(1, "0.1", "r", options);
    room.level = c.level;
    for (size_t i = 0; i < c.members; ++i) {
      room.AddMember(static_cast<ConnectionId>(i + 1), "p" + std::to_string(i), {{"score", Value(int32_t{-1})}});
    }
    // Describes the room as the next joiner would be told of it: NextActor is the number that
    // joiner would get, and in a room without a master the joiner is named master too.
    Msg::JoinedRoom joined{room.name, room.NextActor(), room.master ? room.master : room.NextActor(),
                           room.maxPlayers, room.open, room.visible, room.props, room.PlayerList(), room.level, false};
    std::vector<uint8_t> bytes;
    const bool encodes = MessageCodec::Encode(Msg::ServerMessage(std::move(joined)), bytes).Ok();
    // Both sides must agree on whether the message fits before sizes are compared; the assertions
    // also stop the test before an empty JoinedBytes could be dereferenced.
    ASSERT_EQ(encodes, c.encodes);
    ASSERT_EQ(room.JoinedBytes().has_value(), c.encodes);
    if (c.encodes) {
      EXPECT_EQ(*room.JoinedBytes(), bytes.size());
    }
  }
}
