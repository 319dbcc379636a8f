#pragma once
// Enumerations shared by both ends of the room service protocol.

#include <cstdint>

namespace Net {

/// Transport channels: operations, calls and properties travel reliable and ordered; state streams
/// unreliable and unsequenced (the room client applies each object's stream in the sender's order).
enum class Channel : uint8_t { Reliable = 0, Unreliable = 1 };
inline constexpr uint8_t kChannelCount = 2;

/// Who receives a remote call.
enum class RpcTarget : uint8_t {
  All = 0,           ///< the sender runs it at once locally; the server sends it to the others
  Others = 1,        ///< everyone but the sender
  AllViaServer = 2,  ///< everyone, the sender included, in the order the server relays calls
  AllBuffered = 3,   ///< as All, and kept in the room for participants who join later
};
inline constexpr RpcTarget kLastRpcTarget = RpcTarget::AllBuffered;

/// Why the server refused a request; sent back in a Refused event.
enum class ErrorCode : uint8_t {
  Malformed = 0,
  NotHandshaken,
  AlreadyHandshaken,
  NotInRoom,
  AlreadyInRoom,
  NoMatchingRoom,
  RoomNotFound,
  RoomClosed,
  RoomFull,
  NameInUse,
  NotMaster,
  NoSuchPlayer,
  NoSuchObject,
  NotController,
  BadViewId,
  DecryptFailed,
  Throttled,
  InvalidArgument,
  ProtectedKey,  ///< a property write names a key the room's creator gave to the master or to its participant
};
inline constexpr ErrorCode kLastErrorCode = ErrorCode::ProtectedKey;
const char* ErrorCodeName(ErrorCode code);

/// Why a connection ended.
enum class DisconnectCause : uint8_t {
  None = 0,
  ClientRequest,   ///< this side asked to disconnect
  ServerShutdown,  ///< the server stopped
  Kicked,          ///< the master of the room closed this participant's connection
  Flooding,        ///< too many requests, or too many refused ones
  ProtocolError,   ///< the peer broke the protocol (handshake, decryption)
  ConnectFailed,   ///< the transport could not reach the server
  Timeout,         ///< the transport lost the peer
  SlowConsumer,    ///< the peer did not take what was queued to it (the server's output bound)
  ServerFull,      ///< the server has as many connections as it takes
  AddressLimit,    ///< the peer's address has as many connections as the server takes from one
  Idle,            ///< connected, in no room and no lobby, for too long
};
inline constexpr DisconnectCause kLastDisconnectCause = DisconnectCause::Idle;
const char* DisconnectCauseName(DisconnectCause cause);

}  // namespace Net
