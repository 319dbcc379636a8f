#pragma once

#include <cstdint>

#include "LoadResult.h"
#include "net/wire/Value.h"

namespace Bench {

/// The state packet each client streams: position, velocity, aim, health, facing, then the send time.
Net::ValueArray SampleState(double sentAt);
/// The remote call each client sends: aim point, shooter position, then the send time.
Net::ValueArray SampleCall(double sentAt);

/// RoomClients over ENet against the server on `port`: plan.rooms rooms of plan.perRoom clients, each
/// streaming one object and sending calls to everyone else.
LoadResult RunRelayLoad(const LoadPlan& plan, uint16_t port);

}  // namespace Bench
