#pragma once
// The components one frame phase visits, in the order the phase calls them: by their object's creation, then by
// their place on the object. A component enters when it is attached and leaves when its object is torn down.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine {

class Component;

class PhaseList {
 public:
  /// Adds a component at its place: `objectSequence` is its object's creation number, `index` its place on it.
  void Add(Component& component, uint64_t objectSequence, uint32_t index);
  /// Drops every component whose object was torn down; call before their objects are freed.
  void EraseTornDown();
  void Clear() { entries_.clear(); }
  size_t size() const { return entries_.size(); }

  struct Entry {
    uint64_t objectSequence;
    uint32_t index;
    Component* component;
  };
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

}  // namespace Engine
