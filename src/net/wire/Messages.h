/*
 * Expands two row tables into message structs and one variant per direction. A table takes two
 * macros: X receives a whole row and F receives each field in it. Code that needs something per
 * message defines the pair, expands the tables and undefines the pair again. Every expansion walks
 * the same rows, so adding a field changes the struct, its writer and its reader together. Row
 * text is also wire format: reordering fields, changing a kind or renumbering an id makes peers
 * built from different tables misread each other, while swapping whole rows leaves the bytes alone
 * but shifts the variant indices.
 */
#pragma once
// The protocol, declared once. Each row is (name, id, fields); each field is F(kind, name) with a kind
// from Fields.h. From these two tables follow the message structs, their ids, the ClientMessage and
// ServerMessage variants, and (MessageCodec) the encoders, decoders and range checks.
//
// A message is one packet: its id byte, then its fields in order. Client operations use ids 0x01-0x3F,
// server events 0x41-0x7F, so a packet sent the wrong way is refused as unknown.

#include <variant>

#include "net/wire/Fields.h"

// Operations, client to server.
#define ORVANE_CLIENT_MESSAGES(X, F)                                                                        \
  X(Hello, 0x01, F(Name, gameVersion) F(Name, nickname) F(Key, publicKey))                                 \
  X(JoinLobby, 0x02, )                                                                                     \
  X(JoinRandomRoom, 0x03, F(Props, expected) F(U8, expectedMaxPlayers) F(Name, nickname) F(Props, playerProps)) \
  X(CreateRoom, 0x04,                                                                                      \
    F(Name, name) F(U8, maxPlayers) F(Bool, visible) F(Bool, open) F(Bool, cleanupOnLeave) F(Props, props) \
        F(Names, lobbyKeys) F(Names, masterOnlyKeys) F(Names, selfOnlyPlayerKeys) F(Name, nickname)          \
        F(Props, playerProps))                                                                             \
  X(JoinRoom, 0x05, F(Name, name) F(Name, nickname) F(Props, playerProps))                                 \
  X(LeaveRoom, 0x06, )                                                                                     \
  X(KickPlayer, 0x07, F(I32, actor))                                                                       \
  X(SetRoomProps, 0x08, F(Props, props))                                                                   \
  X(SetPlayerProps, 0x09, F(I32, actor) F(Props, props))                                                   \
  X(SetRoomFlags, 0x0A, F(Bool, open) F(Bool, visible))                                                    \
  X(Rpc, 0x0B, F(I32, viewId) F(Target, target) F(Name, method) F(Values, args))                           \
  X(SealedRpc, 0x0C, F(I32, viewId) F(Target, target) F(Blob, sealed))                                     \
  X(Instantiate, 0x0D,                                                                                     \
    F(I32, viewId) F(Name, templateName) F(Position, position) F(Rotation, rotation) F(Values, data)       \
        F(Bool, roomOwned))                                                                                \
  X(Destroy, 0x0E, F(I32, viewId))                                                                         \
  X(State, 0x0F, F(I32, viewId) F(F64, timestamp) F(Values, data))                                         \
  X(TimeRequest, 0x10, F(F64, clientTime))                                                                 \
  X(LoadLevel, 0x11, F(Name, level))

// Events, server to client.
#define ORVANE_SERVER_MESSAGES(X, F)                                                                        \
  X(Welcome, 0x41, F(Key, publicKey) F(F64, serverTime))                                                   \
  X(Refused, 0x42, F(U8, op) F(Code, code) F(Text, text))                                                  \
  X(JoinedLobby, 0x43, )                                                                                   \
  X(RoomList, 0x44, F(Rooms, rooms))                                                                       \
  X(JoinedRoom, 0x45,                                                                                      \
    F(Name, name) F(I32, actor) F(I32, master) F(U8, maxPlayers) F(Bool, open) F(Bool, visible)            \
        F(Props, props) F(Players, players) F(Name, level) F(Bool, created))                               \
  X(PlayerJoined, 0x46, F(Player, player))                                                                 \
  X(PlayerLeft, 0x47, F(I32, actor))                                                                       \
  X(MasterSwitched, 0x48, F(I32, master))                                                                  \
  X(RoomPropsChanged, 0x49, F(I32, by) F(Props, props))                                                    \
  X(PlayerPropsChanged, 0x4A, F(I32, by) F(I32, actor) F(Props, props))                                    \
  X(RoomFlagsChanged, 0x4B, F(Bool, open) F(Bool, visible))                                                \
  X(RpcEvent, 0x4C, F(I32, sender) F(I32, viewId) F(F64, serverTime) F(Name, method) F(Values, args))      \
  X(SealedRpcEvent, 0x4D, F(I32, sender) F(I32, viewId) F(F64, serverTime) F(Blob, sealed))                \
  X(Instantiated, 0x4E,                                                                                    \
    F(I32, viewId) F(I32, owner) F(I32, creator) F(Bool, roomOwned) F(Name, templateName)                  \
        F(Position, position) F(Rotation, rotation) F(Values, data) F(F64, serverTime))                    \
  X(Destroyed, 0x4F, F(I32, viewId))                                                                       \
  X(StateEvent, 0x50, F(I32, sender) F(I32, viewId) F(F64, timestamp) F(Values, data))                     \
  X(TimeResponse, 0x51, F(F64, clientTime) F(F64, serverTime))                                             \
  X(LevelLoaded, 0x52, F(Name, level))                                                                     \
  X(Disconnecting, 0x53, F(Cause, cause) F(Text, text))

namespace Net::Msg {

// Makes one data member per field, with its C++ type taken from the kind: F(I32, actor) becomes
// "Field::I32::Type actor{};". The braces value-initialise the member, so a scalar starts at zero
// instead of being indeterminate when the decoder declares an empty message before filling it.
#define ORVANE_FIELD_MEMBER(kind, field) Field::kind::Type field{};
// Makes one struct per row. X(KickPlayer, 0x07, F(I32, actor)) yields a struct KickPlayer with kId
// 7, kName "KickPlayer" and the single member actor. The two constants are static, so they take no
// room in a message; the encoder writes kId as the first byte and decode errors begin with kName.
// A row with an empty third argument, like LeaveRoom, yields a struct without data members.
#define ORVANE_MESSAGE_STRUCT(name, id, fields)  \
  struct name {                                  \
    static constexpr uint8_t kId = id;           \
    static constexpr const char* kName = #name;  \
    fields                                       \
  };
// Both expansions land in the same namespace, so a message name must be unique across the two
// tables; that is why the server side has StateEvent beside the client's State. They also have to
// come before the variants below, because std::variant needs its alternatives to be complete
// types.
ORVANE_CLIENT_MESSAGES(ORVANE_MESSAGE_STRUCT, ORVANE_FIELD_MEMBER)
ORVANE_SERVER_MESSAGES(ORVANE_MESSAGE_STRUCT, ORVANE_FIELD_MEMBER)
#undef ORVANE_MESSAGE_STRUCT
#undef ORVANE_FIELD_MEMBER

template <class First, class... Rest>
struct VariantOfRest {
  using Type = std::variant<Rest...>;
};
// Every row expands to a comma and a name, so the generated list begins with a comma. The leading
// void fills the place before it and VariantOfRest drops it again: "void, Hello, JoinLobby, ..."
// becomes std::variant<Hello, JoinLobby, ...>. Alternatives follow row order, so index() is not
// the wire id: Welcome has index 0 but id 0x41. A default-constructed ClientMessage holds a Hello,
// and a default-constructed ServerMessage a Welcome.
#define ORVANE_MESSAGE_NAME(name, id, fields) , name
/// Every operation a client can send.
using ClientMessage = VariantOfRest<void ORVANE_CLIENT_MESSAGES(ORVANE_MESSAGE_NAME, )>::Type;
/// Every event a server can send.
using ServerMessage = VariantOfRest<void ORVANE_SERVER_MESSAGES(ORVANE_MESSAGE_NAME, )>::Type;
#undef ORVANE_MESSAGE_NAME

/// The name of a message id of either direction, or "unknown".
const char* MessageName(uint8_t id);

}  // namespace Net::Msg
