#pragma once
// Delayed and repeated calls by method name, per scene, in game time.
#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

class Component;

class InvokeScheduler {
 public:
  /// Runs the method once, on the first frame whose game time reaches `due`.
  void Schedule(Component& owner, const std::string& method, double due);
  /// Runs the method first at `due`, then every `interval` seconds; an interval of 0 or less repeats once per frame.
  void ScheduleRepeating(Component& owner, const std::string& method, double due, double interval);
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
    double interval;
    bool repeating;
    uint64_t order;
    bool cancelled = false;
    bool ranThisFrame = false;
  };

  void Add(Component& owner, const std::string& method, double due, double interval, bool repeating);

  std::vector<Entry> entries_;
  uint64_t nextOrder_ = 0;
  // Kept between frames, so that running due calls does not allocate.
  struct Due {
    double due;
    uint64_t order;
    size_t index;
  };
  std::vector<Due> due_;
  std::string calling_;
};

}  // namespace Engine
