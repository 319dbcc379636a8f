#pragma once
// A bank's sounds as WAV files in a cache folder, each synthesised once and then found there on every later
// run. A file is made when first asked for, on the asking thread, or ahead of time on a background thread
// (music first, so the menu does not wait); asking for a sound the background thread is making waits for it.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/SoundBank.h"
#include "engine/audio/SoundCache.h"

namespace Base {
class Log;
}

namespace Engine {

class SoundLibrary {
 public:
  /// `bank` must outlive the library.
  SoundLibrary(const SoundBank& bank, std::filesystem::path cacheFolder, Base::Log& log);
  /// Stops the background thread, abandoning a sound it is making.
  ~SoundLibrary();
  SoundLibrary(const SoundLibrary&) = delete;
  SoundLibrary& operator=(const SoundLibrary&) = delete;

  /// The WAV file of the sound `name`, made now if it is not in the cache. Empty (logged) when the bank has
  /// no such sound or the file cannot be written.
  std::string File(const std::string& name);
  /// The file when it is ready, without waiting or making it; empty otherwise.
  std::string ReadyFile(const std::string& name) const;
  /// The peaks of a sound that is ready (see MixBudget::Peaks); null otherwise.
  std::shared_ptr<const std::vector<float>> Peaks(const std::string& name) const;
  /// Makes these sounds on the background thread, in this order, after what it was already given.
  void MakeInBackground(const std::vector<std::string>& names);

  const SoundCache& cache() const { return cache_; }
  /// Sounds synthesised (not found in the cache) since the library was made.
  int synthesised() const { return synthesised_.load(); }

 private:
  enum class State { Missing, Making, Ready, Failed };
  struct Made {
    std::string file;  ///< empty when it could not be made
    std::shared_ptr<const std::vector<float>> peaks;
  };
  struct Slot {
    State state = State::Missing;
    Made made;
  };

  /// Finds the sound in the cache or synthesises and stores it; no file on failure (logged) or when cancelled.
  Made Make(const SoundEntry& entry);
  void Finish(const std::string& name, Made made);
  void Work();

  const SoundBank& bank_;
  SoundCache cache_;
  Base::Log& log_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, Slot> slots_;
  std::deque<std::string> queue_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> synthesised_{0};
  std::thread worker_;
};

}  // namespace Engine
