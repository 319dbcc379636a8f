/*
 * Turns messages into packets and back, with per-message writers and readers expanded from the
 * protocol tables. Encoding goes through EncodeVariant to the WriteFields overload of the held
 * type; decoding picks a struct by the id byte, fills it with ReadFields and ends in Finish.
 * Failures collect in the Writer or Reader and are examined once at the end, so the expanded code
 * does not test between fields.
 */
#include "net/wire/MessageCodec.h"

namespace Net::MessageCodec {

namespace {

// Field visitors generated from the tables: one writer and one reader per message.
#define ORVANE_WRITE_FIELD(kind, field) Field::kind::Write(w, m.field);
// Each field becomes a statement of its own, so reads happen in table order, the same order the
// writer uses.
#define ORVANE_READ_FIELD(kind, field) m.field = Field::kind::Read(r);

// A row without fields, such as JoinLobby, leaves w and m unused, hence the void casts; its
// encoding is the id byte alone.
#define ORVANE_MESSAGE_WRITE(name, id, fields)            \
  void WriteFields(Writer& w, const Msg::name& m) {       \
    (void)w;                                              \
    (void)m;                                              \
    fields                                                \
  }
ORVANE_CLIENT_MESSAGES(ORVANE_MESSAGE_WRITE, ORVANE_WRITE_FIELD)
ORVANE_SERVER_MESSAGES(ORVANE_MESSAGE_WRITE, ORVANE_WRITE_FIELD)
#undef ORVANE_MESSAGE_WRITE

#define ORVANE_MESSAGE_READ(name, id, fields)             \
  void ReadFields(Reader& r, Msg::name& m) {              \
    (void)r;                                              \
    (void)m;                                              \
    fields                                                \
  }
ORVANE_CLIENT_MESSAGES(ORVANE_MESSAGE_READ, ORVANE_READ_FIELD)
ORVANE_SERVER_MESSAGES(ORVANE_MESSAGE_READ, ORVANE_READ_FIELD)
#undef ORVANE_MESSAGE_READ
#undef ORVANE_WRITE_FIELD
#undef ORVANE_READ_FIELD

template <class Variant>
Base::Result<size_t, WireError> EncodeVariant(const Variant& message, std::vector<uint8_t>& out) {
  // The buffer may already hold data, so size and rollback are both measured from here.
  const size_t start = out.size();
  Writer w(out);
  std::visit(
      [&](const auto& m) {
        w.U8(std::decay_t<decltype(m)>::kId);
        WriteFields(w, m);
      },
      message);
  const size_t written = out.size() - start;
  // Fields that each pass can still add up to too much. The count includes the id byte: 65536
  // bytes pass, 65537 are refused.
  if (w.Ok() && written > Limits::kMaxMessageBytes) {
    w.Fail(WireFailure::MessageTooLarge,
           std::to_string(written) + " bytes, limit " + std::to_string(Limits::kMaxMessageBytes));
  }
  // Cutting back to start removes the id and any partly written fields but keeps what the caller
  // had before.
  if (!w.Ok()) {
    out.resize(start);
    return *w.Error();
  }
  return written;
}

// Settles a decode after all fields were read: either the first error or the message moved into
// the variant.
template <class M, class Variant>
Base::Result<Variant, WireError> Finish(Reader& r, M&& m) {
  // Leftover bytes count as an error only after clean reads. LeaveRoom has no fields, so a
  // three-byte packet with its id fails with "2 bytes after LeaveRoom".
  if (r.Ok() && r.Remaining() != 0) {
    r.Fail(WireFailure::TrailingBytes, std::to_string(r.Remaining()) + " bytes after " + M::kName);
  }
  if (!r.Ok()) {
    // The reader exposes its error as const, so a copy takes the message name as prefix.
    WireError e = *r.Error();
    e.detail = std::string(M::kName) + ": " + e.detail;
    return e;
  }
  return Variant(std::forward<M>(m));
}

// The refusal for a packet that is empty, oversized or carries an id not in this direction's table.
template <class Variant>
Base::Result<Variant, WireError> RefuseUndecodable(std::span<const uint8_t> bytes) {
  if (bytes.size() > Limits::kMaxMessageBytes) {
    return WireError{WireFailure::MessageTooLarge, std::to_string(bytes.size()) + " bytes, limit " +
                                                       std::to_string(Limits::kMaxMessageBytes)};
  }
  // Must come before the last return, which reads bytes[0].
  if (bytes.empty()) return WireError{WireFailure::Truncated, "empty packet"};
  return WireError{WireFailure::UnknownMessage, "message id " + std::to_string(bytes[0])};
}

}  // namespace

Base::Result<size_t, WireError> Encode(const Msg::ClientMessage& message, std::vector<uint8_t>& out) {
  return EncodeVariant(message, out);
}
Base::Result<size_t, WireError> Encode(const Msg::ServerMessage& message, std::vector<uint8_t>& out) {
  return EncodeVariant(message, out);
}

// Encode takes a variant, so a single message struct is converted first; the table it belongs to
// decides which overload is chosen.
template <class M>
Base::Result<std::vector<uint8_t>, WireError> EncodeToBytes(const M& message) {
  std::vector<uint8_t> out;
  auto result = Encode(message, out);
  if (!result) return result.Error();
  return out;
}
// The template body is visible only here, so each usable type needs an explicit instantiation; the
// tables supply them for every row.
#define ORVANE_INSTANTIATE(name, id, fields) \
  template Base::Result<std::vector<uint8_t>, WireError> EncodeToBytes<Msg::name>(const Msg::name&);
ORVANE_CLIENT_MESSAGES(ORVANE_INSTANTIATE, )
ORVANE_SERVER_MESSAGES(ORVANE_INSTANTIATE, )
#undef ORVANE_INSTANTIATE
template Base::Result<std::vector<uint8_t>, WireError> EncodeToBytes<Msg::ClientMessage>(const Msg::ClientMessage&);
template Base::Result<std::vector<uint8_t>, WireError> EncodeToBytes<Msg::ServerMessage>(const Msg::ServerMessage&);

// The braces give each case its own m. The macro relies on r and Variant being declared in the
// function around it.
#define ORVANE_DECODE_CASE(name, id, fields)             \
  case id: {                                             \
    Msg::name m;                                         \
    ReadFields(r, m);                                    \
    return Finish<Msg::name, Variant>(r, std::move(m));  \
  }

Base::Result<Msg::ClientMessage, WireError> DecodeClient(std::span<const uint8_t> bytes) {
  using Variant = Msg::ClientMessage;
  // Has to precede subspan(1) and bytes[0], neither of which is valid on an empty span.
  if (bytes.empty() || bytes.size() > Limits::kMaxMessageBytes) return RefuseUndecodable<Variant>(bytes);
  Reader r(bytes.subspan(1));
  switch (bytes[0]) {
    ORVANE_CLIENT_MESSAGES(ORVANE_DECODE_CASE, )
    default: return RefuseUndecodable<Variant>(bytes);
  }
}

Base::Result<Msg::ServerMessage, WireError> DecodeServer(std::span<const uint8_t> bytes) {
  using Variant = Msg::ServerMessage;
  if (bytes.empty() || bytes.size() > Limits::kMaxMessageBytes) return RefuseUndecodable<Variant>(bytes);
  Reader r(bytes.subspan(1));
  // Only server ids have cases here, so a client packet starting with 0x01 ends in "message id 1".
  switch (bytes[0]) {
    ORVANE_SERVER_MESSAGES(ORVANE_DECODE_CASE, )
    default: return RefuseUndecodable<Variant>(bytes);
  }
}
#undef ORVANE_DECODE_CASE

// Reads the id from the held type without encoding anything.
uint8_t IdOf(const Msg::ClientMessage& message) {
  return std::visit([](const auto& m) { return std::decay_t<decltype(m)>::kId; }, message);
}
uint8_t IdOf(const Msg::ServerMessage& message) {
  return std::visit([](const auto& m) { return std::decay_t<decltype(m)>::kId; }, message);
}

}  // namespace Net::MessageCodec

namespace Net::Msg {

// Both tables share one switch, so an id used twice, even across directions, does not compile. For
// example, 0x0B gives "Rpc" and 0x40 gives "unknown".
const char* MessageName(uint8_t id) {
  switch (id) {
#define ORVANE_NAME_CASE(name, mid, fields) \
  case mid: return #name;
    ORVANE_CLIENT_MESSAGES(ORVANE_NAME_CASE, )
    ORVANE_SERVER_MESSAGES(ORVANE_NAME_CASE, )
#undef ORVANE_NAME_CASE
  }
  return "unknown";
}

}  // namespace Net::Msg
