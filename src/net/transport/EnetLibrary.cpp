#include "net/transport/EnetLibrary.h"

#include <enet/enet.h>

#include <cstdlib>

namespace Net {

bool EnsureEnetInitialized() {
  static const bool ok = [] {
    if (enet_initialize() != 0) return false;
    std::atexit(enet_deinitialize);
    return true;
  }();
  return ok;
}

}  // namespace Net
