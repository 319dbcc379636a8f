/*
 * Answers whether a network is reachable by walking the system's interface list, unless an
 * override pins the answer.
 */
#include "engine/core/Device.h"

#include <ifaddrs.h>
#include <net/if.h>

namespace Engine {

InternetReachability Device::internetReachability() const {
  if (overridden_) return override_;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return InternetReachability::NotReachable;
  bool up = false;
  for (ifaddrs* it = list; it; it = it->ifa_next) {
    // An entry may carry no address; the first interface that qualifies settles the answer.
    if (it->ifa_addr && (it->ifa_flags & IFF_UP) && (it->ifa_flags & IFF_RUNNING) && !(it->ifa_flags & IFF_LOOPBACK)) {
      up = true;
      break;
    }
  }
  freeifaddrs(list);
  return up ? InternetReachability::ReachableViaLocalAreaNetwork : InternetReachability::NotReachable;
}

}  // namespace Engine
