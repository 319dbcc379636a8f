#pragma once
// The device-local store of ints, floats and strings, kept in a JSON file across runs.
// Saves are atomic (temporary file, flush, rename): a crash during a save never loses the previous values.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <variant>

namespace Base {
class Log;
}

namespace Engine {

class Prefs {
 public:
  /// With an empty path the store lives in memory only.
  Prefs(std::filesystem::path file, Base::Log& log);
  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  bool HasKey(const std::string& key) const { return values_.count(key) != 0; }
  /// 0 / 0.0 / "" when the key is missing or holds another type.
  int32_t GetInt(const std::string& key, int32_t fallback = 0) const;
  float GetFloat(const std::string& key, float fallback = 0.0f) const;
  std::string GetString(const std::string& key, const std::string& fallback = "") const;
  void SetInt(const std::string& key, int32_t value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);
  void DeleteKey(const std::string& key);
  void DeleteAll();

  /// Writes the file now if anything changed. False when the write failed (logged; the values stay in memory).
  bool Save();
  /// Saves when a change has waited at least `delaySeconds` of real time; the application calls it every frame.
  void SaveIfDue(double nowSeconds, double delaySeconds = 0.5);
  bool dirty() const { return dirty_; }
  const std::filesystem::path& file() const { return file_; }

 private:
  using Entry = std::variant<int32_t, float, std::string>;
  void Load();
  void MarkDirty();

  std::filesystem::path file_;
  Base::Log& log_;
  std::map<std::string, Entry> values_;
  bool dirty_ = false;
  double dirtySince_ = -1.0;
};

}  // namespace Engine
