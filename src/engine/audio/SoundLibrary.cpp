/*
 * Hands out the file path and peaks of each sound, with one thread at a time making any given one.
 * Each name has a slot that moves from Missing to Making and then to its outcome; whoever sets
 * Making does the work outside the lock, while File on other threads waits on the condition
 * variable until Finish publishes the result. Calling threads and the single worker share the
 * slots and the queue under one mutex.
 */
#include "engine/audio/SoundLibrary.h"

#include "engine/audio/MixBudget.h"
#include "engine/audio/WavFile.h"
#include "base/log/Log.h"

namespace Engine {

SoundLibrary::SoundLibrary(const SoundBank& bank, std::filesystem::path cacheFolder, Base::Log& log)
    : bank_(bank), cache_(std::move(cacheFolder)), log_(log) {}

SoundLibrary::~SoundLibrary() {
  {
    // Setting the flag under the lock keeps the worker from testing it, missing the notification
    // and then sleeping for good.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
}

SoundLibrary::Made SoundLibrary::Make(const SoundEntry& entry) {
  const auto made = [&](const std::vector<int16_t>& samples) {
    return Made{cache_.PathOf(entry.name, entry.key).string(),
                std::make_shared<const std::vector<float>>(
                    MixBudget::Peaks(samples, entry.channels(), Synth::kSampleRate))};
  };
  std::string problem;
  if (auto found = cache_.Find(entry.name, entry.key, entry.channels(), problem)) return made(found->samples);
  if (!problem.empty()) log_.Warning("sound cache: ", problem, "; making it again");
  const std::vector<int16_t> samples = entry.Synthesise(&stopping_);
  // A cancelled render yields no samples, so this test must come before Store, or an empty sound
  // would be cached as good.
  if (stopping_) return {};
  std::string error;
  if (!cache_.Store(entry.name, entry.key, WavFile::Encode(samples, entry.channels(), Synth::kSampleRate), error)) {
    log_.Error("sound cache: ", error, "; \"", entry.name, "\" stays silent");
    return {};
  }
  ++synthesised_;
  return made(samples);
}

void SoundLibrary::Finish(const std::string& name, Made made) {
  {
    std::lock_guard lock(mutex_);
    Slot& slot = slots_[name];
    // A sound abandoned at shutdown goes back to Missing, while Failed is final: File then returns
    // empty without trying again.
    slot.state = made.file.empty() ? (stopping_ ? State::Missing : State::Failed) : State::Ready;
    slot.made = std::move(made);
  }
  changed_.notify_all();
}

std::string SoundLibrary::File(const std::string& name) {
  const SoundEntry* entry = bank_.Find(name);
  if (!entry) {
    log_.Warning("sound: there is no sound called \"", name, "\"");
    return {};
  }
  {
    std::unique_lock lock(mutex_);
    Slot& slot = slots_[name];
    // The slot reference stays valid while the wait releases the lock, since inserting into a
    // std::map does not move its elements.
    changed_.wait(lock, [&] { return slot.state != State::Making; });
    if (slot.state == State::Ready) return slot.made.file;
    if (slot.state == State::Failed) return {};
    slot.state = State::Making;
  }
  Made made = Make(*entry);
  std::string file = made.file;
  Finish(name, std::move(made));
  return file;
}

std::string SoundLibrary::ReadyFile(const std::string& name) const {
  std::lock_guard lock(mutex_);
  const auto it = slots_.find(name);
  return it != slots_.end() && it->second.state == State::Ready ? it->second.made.file : std::string();
}

std::shared_ptr<const std::vector<float>> SoundLibrary::Peaks(const std::string& name) const {
  std::lock_guard lock(mutex_);
  const auto it = slots_.find(name);
  return it != slots_.end() && it->second.state == State::Ready ? it->second.made.peaks : nullptr;
}

void SoundLibrary::MakeInBackground(const std::vector<std::string>& names) {
  {
    std::lock_guard lock(mutex_);
    queue_.insert(queue_.end(), names.begin(), names.end());
    if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
  }
  changed_.notify_all();
}

void SoundLibrary::Work() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    const std::string name = queue_.front();
    queue_.pop_front();
    const SoundEntry* entry = bank_.Find(name);
    Slot& slot = slots_[name];
    // Skips names the bank lacks and sounds that File has already taken up.
    if (!entry || slot.state != State::Missing) continue;
    slot.state = State::Making;
    // The lock is released because Make can take long and Finish locks the same mutex itself.
    lock.unlock();
    Finish(name, Make(*entry));
    lock.lock();
  }
}

}  // namespace Engine
