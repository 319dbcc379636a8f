/*
 * Sorts a list's entries once into exact keys and bare prefixes, so that a lookup only has to
 * compare strings.
 */
#include "net/server/KeyList.h"

#include <algorithm>

namespace Net {

KeyList::KeyList(const std::vector<std::string>& entries) {
  for (const std::string& entry : entries) {
    if (!entry.empty() && entry.back() == '*') {
      // For "*" this stores an empty prefix, which matches every key.
      prefixes_.push_back(entry.substr(0, entry.size() - 1));
    } else {
      exact_.push_back(entry);
    }
  }
}

bool KeyList::Covers(std::string_view key) const {
  if (std::find(exact_.begin(), exact_.end(), key) != exact_.end()) return true;
  return std::any_of(prefixes_.begin(), prefixes_.end(),
                     [key](const std::string& prefix) { return key.starts_with(prefix); });
}

}  // namespace Net
