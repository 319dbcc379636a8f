#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace Bench {

/// The baseline: a bare ENet host that forwards every packet to the other members of the sender's group
/// (connections grouped by arrival, `groupSize` at a time), on the channel it came on. Serves until SIGTERM.
void ServeEcho(int groupSize, const std::function<void(uint16_t)>& reportPort);

/// orvane's own server (ServerHost on ENet, `threads` serving threads, 0: its default) until SIGTERM.
void ServeRelay(size_t threads, const std::function<void(uint16_t)>& reportPort);

}  // namespace Bench
