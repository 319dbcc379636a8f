#pragma once

#include <cstddef>
#include <cstdint>

#include "LoadResult.h"

namespace Bench {

/// The same load through raw ENet clients (the same threads and shared hosts as the relay's): packets of
/// `stateBytes` (unreliable, channel 1) and `callBytes` (reliable, channel 0) at the plan's rates, each
/// starting with its send time.
LoadResult RunEchoLoad(const LoadPlan& plan, uint16_t port, size_t stateBytes, size_t callBytes);

}  // namespace Bench
