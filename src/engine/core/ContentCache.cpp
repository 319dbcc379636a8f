#include "engine/core/ContentCache.h"

#include <sys/stat.h>

#include <atomic>
#include <map>
#include <mutex>
#include <utility>

namespace Engine {

namespace {

// What tells one version of a file from the next without reading it.
struct Stamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t modifiedNs = 0;
  bool operator==(const Stamp&) const = default;
};

Stamp StampOf(const std::filesystem::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return {};
  return {true, info.st_dev, info.st_ino, info.st_size,
          static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

struct Entry {
  Stamp stamp;
  std::shared_ptr<const void> value;
};

// Process-wide, as the files are: it holds immutable values only, never the state of a game.
struct Store {
  std::mutex mutex;
  std::map<std::pair<std::type_index, std::string>, Entry> entries;
  std::atomic<uint64_t> reads{0};
};

Store& TheStore() {
  static Store store;
  return store;
}

}  // namespace

uint64_t ContentCache::reads() { return TheStore().reads.load(); }

std::shared_ptr<const void> ContentCache::GetErased(std::type_index kind, const std::filesystem::path& file,
                                                    std::string& error, const ErasedLoader& load) {
  Store& store = TheStore();
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(file, ec).lexically_normal();
  const auto key = std::make_pair(kind, (ec ? file : absolute).string());
  const Stamp stamp = StampOf(file);
  if (stamp.exists) {
    const std::lock_guard lock(store.mutex);
    const auto it = store.entries.find(key);
    if (it != store.entries.end() && it->second.stamp == stamp) return it->second.value;
  }
  // Read outside the lock: a loader may ask for other content (a state machine names its rig).
  store.reads.fetch_add(1, std::memory_order_relaxed);
  std::shared_ptr<const void> value = load(file, error);
  const std::lock_guard lock(store.mutex);
  if (!value || !stamp.exists) {
    store.entries.erase(key);
    return value;
  }
  // Two threads may read the same file at once; the first value kept wins, so that both share it.
  const auto [it, inserted] = store.entries.try_emplace(key, Entry{stamp, value});
  if (!inserted) {
    if (it->second.stamp == stamp) return it->second.value;
    it->second = Entry{stamp, value};
  }
  return value;
}

}  // namespace Engine
