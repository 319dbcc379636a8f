#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Net {

/// A set of property keys named by a creator's list: an entry names one key exactly, or, when it ends in
/// '*', every key that starts with what comes before the '*' ("NextWeaponSpawn*" covers
/// "NextWeaponSpawn0", "NextWeaponSpawn12", ...; "*" alone covers every key). So a key that itself ends
/// in '*' can only be named by a prefix entry.
class KeyList {
 public:
  KeyList() = default;
  explicit KeyList(const std::vector<std::string>& entries);

  bool Covers(std::string_view key) const;
  bool Empty() const { return exact_.empty() && prefixes_.empty(); }

 private:
  std::vector<std::string> exact_;
  std::vector<std::string> prefixes_;  ///< without their '*'
};

}  // namespace Net
