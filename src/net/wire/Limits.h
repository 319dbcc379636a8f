#pragma once
// Hard limits of the encoding. The decoder refuses anything beyond them, so a message can never make a
// peer read out of bounds or allocate more than a small multiple of the message's own size.

#include <cstddef>

namespace Net::Limits {

inline constexpr size_t kMaxMessageBytes = 64 * 1024;  ///< one encoded message, bytes
inline constexpr size_t kMaxStringBytes = 4096;        ///< one string value, bytes
inline constexpr size_t kMaxNameBytes = 128;           ///< names: versions, rooms, players, methods, templates, keys
inline constexpr size_t kMaxArrayLength = 4096;        ///< elements of any array value
inline constexpr size_t kMaxProperties = 256;          ///< entries of one hashtable
inline constexpr size_t kMaxDepth = 8;                 ///< nesting of arrays and hashtables inside a value
inline constexpr size_t kMaxBlobBytes = 16 * 1024;     ///< sealed payloads
inline constexpr size_t kMaxListedRooms = 512;         ///< rooms in one room-list message
inline constexpr size_t kMaxPlayersListed = 255;       ///< participants in one joined-room message

}  // namespace Net::Limits
