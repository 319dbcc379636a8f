#include "engine/core/PhaseList.h"

#include <algorithm>

#include "engine/core/Component.h"

namespace Engine {

void PhaseList::Add(Component& component, uint64_t objectSequence, uint32_t index) {
  const Entry entry{objectSequence, index, &component};
  const auto before = [](const Entry& a, const Entry& b) {
    return a.objectSequence != b.objectSequence ? a.objectSequence < b.objectSequence : a.index < b.index;
  };
  // Most components join the newest object; one added to an older object goes in among the others.
  if (entries_.empty() || before(entries_.back(), entry)) {
    entries_.push_back(entry);
  } else {
    entries_.insert(std::upper_bound(entries_.begin(), entries_.end(), entry, before), entry);
  }
}

void PhaseList::EraseTornDown() {
  std::erase_if(entries_, [](const Entry& e) { return !e.component->alive(); });
}

}  // namespace Engine
