/*
 * Holds typed values in a map and mirrors them to a JSON file. The constructor loads the file, the
 * setters and deletions change the map and mark it dirty, and Save writes it out, whether called
 * directly, by SaveIfDue after a delay, or by the destructor. Loading does not mark the store
 * dirty, so values just read are not written back. An exception while reading the entries leaves
 * the store empty.
 */
#include "engine/prefs/Prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "base/log/Log.h"

namespace Engine {

namespace {

// The file keeps each value with its type so that an int never comes back as a float.
nlohmann::json ToJson(const std::map<std::string, std::variant<int32_t, float, std::string>>& values) {
  // Starting from an object makes an empty store serialize as {} instead of null, which Load would
  // reject.
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [key, value] : values) {
    if (const auto* i = std::get_if<int32_t>(&value)) {
      // An int 3 under "lives" becomes "lives": {"int": 3}.
      out[key] = {{"int", *i}};
    } else if (const auto* f = std::get_if<float>(&value)) {
      out[key] = {{"float", *f}};
    } else {
      out[key] = {{"string", std::get<std::string>(value)}};
    }
  }
  return out;
}

std::string Timestamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buffer[32];
  // UTC without colons, so the text fits in a file name and sorts by time.
  std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &tm);
  return buffer;
}

bool WriteAll(int fd, const std::string& text) {
  size_t written = 0;
  while (written < text.size()) {
    // write may take fewer bytes than asked, so the loop goes on from the first unwritten one.
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) return false;
    written += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

Prefs::Prefs(std::filesystem::path file, Base::Log& log) : file_(std::move(file)), log_(log) { Load(); }

Prefs::~Prefs() { Save(); }

void Prefs::Load() {
  if (file_.empty()) return;
  std::error_code ec;
  // A missing file is the normal first run and is not logged.
  if (!std::filesystem::exists(file_, ec)) return;
  std::ifstream in(file_, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  // Syntax errors and layout errors are both thrown, so they share the recovery below.
  try {
    const nlohmann::json parsed = nlohmann::json::parse(text.str());
    if (!parsed.is_object()) throw std::runtime_error("the top level is not an object");
    for (const auto& [key, entry] : parsed.items()) {
      if (!entry.is_object() || entry.size() != 1) throw std::runtime_error("bad entry for key \"" + key + "\"");
      if (entry.contains("int") && entry["int"].is_number_integer()) {
        // Read as 64 bits so that the range is checked before narrowing: 3000000000 is refused,
        // not wrapped.
        const auto v = entry["int"].get<int64_t>();
        if (v < INT32_MIN || v > INT32_MAX) throw std::runtime_error("int out of range for key \"" + key + "\"");
        values_[key] = static_cast<int32_t>(v);
      } else if (entry.contains("float") && entry["float"].is_number()) {
        // is_number also accepts integers, so {"float": 2} loads as 2.0.
        values_[key] = entry["float"].get<float>();
      } else if (entry.contains("string") && entry["string"].is_string()) {
        values_[key] = entry["string"].get<std::string>();
      } else {
        throw std::runtime_error("bad entry for key \"" + key + "\"");
      }
    }
    return;
  } catch (const std::exception& e) {
    error = e.what();
  }
  // Drops the entries read before the bad one, so a half-loaded store is never used.
  values_.clear();
  std::filesystem::path aside = file_;
  aside += ".corrupt-" + Timestamp();
  std::filesystem::rename(file_, aside, ec);
  log_.Error("Preferences file ", file_.string(), " is unreadable (", error, "); moved it to ", aside.string(),
             " and starting empty.");
}

int32_t Prefs::GetInt(const std::string& key, int32_t fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  // Types are not converted: a key last set with SetFloat gives the fallback here.
  const auto* v = std::get_if<int32_t>(&it->second);
  return v ? *v : fallback;
}

float Prefs::GetFloat(const std::string& key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const auto* v = std::get_if<float>(&it->second);
  return v ? *v : fallback;
}

std::string Prefs::GetString(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const auto* v = std::get_if<std::string>(&it->second);
  return v ? *v : fallback;
}

void Prefs::SetInt(const std::string& key, int32_t value) {
  // Replaces the stored type along with the value, and marks the store dirty even when both are
  // unchanged.
  values_[key] = value;
  MarkDirty();
}

void Prefs::SetFloat(const std::string& key, float value) {
  values_[key] = value;
  MarkDirty();
}

void Prefs::SetString(const std::string& key, const std::string& value) {
  values_[key] = value;
  MarkDirty();
}

void Prefs::DeleteKey(const std::string& key) {
  if (values_.erase(key)) MarkDirty();
}

void Prefs::DeleteAll() {
  values_.clear();
  MarkDirty();
}

void Prefs::MarkDirty() {
  // No clock is at hand here, so -1 asks SaveIfDue to fill in the time. A change to an already
  // dirty store keeps the first time, so steady changes cannot postpone the save forever.
  if (!dirty_) dirtySince_ = -1.0;
  dirty_ = true;
}

void Prefs::SaveIfDue(double nowSeconds, double delaySeconds) {
  if (!dirty_) return;
  if (dirtySince_ < 0.0) dirtySince_ = nowSeconds;
  // With a delay of 0.5, a change first seen at 10.0 is saved by the first call at 10.5 or later,
  // even if another change came at 10.3.
  if (nowSeconds - dirtySince_ >= delaySeconds) Save();
}

bool Prefs::Save() {
  // A store without a file reports success but stays dirty.
  if (!dirty_ || file_.empty()) return true;
  std::error_code ec;
  // The result is not checked here; without the directory the open below fails and is reported.
  std::filesystem::create_directories(file_.parent_path(), ec);
  std::filesystem::path temp = file_;
  temp += ".tmp";
  const std::string text = ToJson(values_).dump(2) + "\n";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // The data is flushed before the rename, so the real name never refers to contents that have not
  // reached the disk.
  bool ok = fd >= 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
  // close comes first in the condition so that the descriptor is released even when writing
  // failed.
  if (fd >= 0) ok = (::close(fd) == 0) && ok;
  if (ok) ok = std::rename(temp.c_str(), file_.c_str()) == 0;
  if (!ok) {
    log_.Error("Could not save preferences to ", file_.string(), ": ", std::strerror(errno));
    std::filesystem::remove(temp, ec);
    // The dirty flag and its time stay set, so a later call tries again.
    return false;
  }
  dirty_ = false;
  dirtySince_ = -1.0;
  return true;
}

}  // namespace Engine
