/*
 * Maps refusal codes and disconnect causes to short fixed phrases. Both functions return string
 * literals, so callers may keep the pointer and must not free it.
 */
#include "net/wire/Protocol.h"

namespace Net {

// The switch has no default, which lets compilers warn when a new enumerator lacks a phrase here.
const char* ErrorCodeName(ErrorCode code) {
  switch (code) {
    case ErrorCode::Malformed: return "malformed";
    case ErrorCode::NotHandshaken: return "not handshaken";
    case ErrorCode::AlreadyHandshaken: return "already handshaken";
    case ErrorCode::NotInRoom: return "not in a room";
    case ErrorCode::AlreadyInRoom: return "already in a room";
    case ErrorCode::NoMatchingRoom: return "no matching room";
    case ErrorCode::RoomNotFound: return "room not found";
    case ErrorCode::RoomClosed: return "room closed";
    case ErrorCode::RoomFull: return "room full";
    case ErrorCode::NameInUse: return "name in use";
    case ErrorCode::NotMaster: return "not master";
    case ErrorCode::NoSuchPlayer: return "no such player";
    case ErrorCode::NoSuchObject: return "no such object";
    case ErrorCode::NotController: return "not controller";
    case ErrorCode::BadViewId: return "bad view id";
    case ErrorCode::DecryptFailed: return "decrypt failed";
    case ErrorCode::Throttled: return "throttled";
    case ErrorCode::InvalidArgument: return "invalid argument";
    case ErrorCode::ProtectedKey: return "protected key";
  }
  // Reached for a number without an enumerator, which a uint8_t enum can hold: ProtectedKey is 18,
  // so 19 gives "?".
  return "?";
}

// Works like ErrorCodeName, so a new cause needs its own case as well.
const char* DisconnectCauseName(DisconnectCause cause) {
  switch (cause) {
    case DisconnectCause::None: return "none";
    case DisconnectCause::ClientRequest: return "client request";
    case DisconnectCause::ServerShutdown: return "server shutdown";
    case DisconnectCause::Kicked: return "kicked";
    case DisconnectCause::Flooding: return "flooding";
    case DisconnectCause::ProtocolError: return "protocol error";
    case DisconnectCause::ConnectFailed: return "connect failed";
    case DisconnectCause::Timeout: return "timeout";
    case DisconnectCause::SlowConsumer: return "slow consumer";
    case DisconnectCause::ServerFull: return "server full";
    case DisconnectCause::AddressLimit: return "too many connections from the address";
    case DisconnectCause::Idle: return "idle";
  }
  // Idle is 11, so a cause cast from 12 or above ends here.
  return "?";
}

}  // namespace Net
