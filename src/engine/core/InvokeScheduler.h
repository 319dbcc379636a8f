#pragma once
// Delayed and repeated calls by method name, per scene, in game time.
#include <string>
#include <vector>

namespace Engine {

class Component;

class InvokeScheduler {
 public:
  void Schedule(Component& owner, const std::string& method, double due, float interval);
  void Cancel(const Component& owner);
  void Cancel(const Component& owner, const std::string& method);
  bool IsPending(const Component& owner) const;
  bool IsPending(const Component& owner, const std::string& method) const;
  /// Runs every call due at `now`, earliest first; a repeated call runs as often as its interval fits.
  void RunDue(double now);

 private:
  struct Entry {
    Component* owner;
    std::string method;
    double due;
    float interval;  ///< < 0 for a single call
    uint64_t order;
    bool cancelled = false;
  };

  std::vector<Entry> entries_;
  uint64_t nextOrder_ = 0;
};

}  // namespace Engine
