// Any byte string must decode to a message or to a refusal with a reason, in both directions; what
// decodes must encode back to the same bytes.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "net/wire/MessageCodec.h"

namespace {

template <class Result>
void CheckRoundTrip(const Result& decoded, std::span<const uint8_t> input) {
  if (!decoded.Ok()) {
    if (decoded.Error().detail.empty()) std::abort();  // every refusal names its field
    return;
  }
  auto again = Net::MessageCodec::EncodeToBytes(decoded.Value());
  if (!again.Ok()) std::abort();
  // Floats may come back with other NaN payload bits only if the codec changed them; it copies bits.
  if (again.Value().size() != input.size() ||
      !std::equal(again.Value().begin(), again.Value().end(), input.begin())) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  CheckRoundTrip(Net::MessageCodec::DecodeClient(input), input);
  CheckRoundTrip(Net::MessageCodec::DecodeServer(input), input);
  return 0;
}
