#pragma once
// Content read from data files (maps, templates, rigs, state machines...), parsed once per process and shared:
// every scene load and every object that asks for the same file of the same kind gets the same immutable value.
// A file whose size or modification time changed since is read again; a file that cannot be read or parsed is
// not kept, so each request reports its error. Safe from several threads.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>

namespace Engine {

class ContentCache {
 public:
  template <class T>
  using Loader = std::function<std::shared_ptr<const T>(const std::filesystem::path& file, std::string& error)>;

  /// The value of kind `T` read from `file`: kept from an earlier request, or read now with `load`. nullptr, with
  /// `error` from `load`, when it cannot be read.
  template <class T>
  static std::shared_ptr<const T> Get(const std::filesystem::path& file, std::string& error, const Loader<T>& load) {
    auto value = GetErased(typeid(T), file, error, [&](const std::filesystem::path& f, std::string& e) {
      return std::shared_ptr<const void>(load(f, e));
    });
    return std::static_pointer_cast<const T>(value);
  }

  /// How many files were actually read and parsed since the process began.
  static uint64_t reads();

 private:
  using ErasedLoader = std::function<std::shared_ptr<const void>(const std::filesystem::path&, std::string&)>;
  static std::shared_ptr<const void> GetErased(std::type_index kind, const std::filesystem::path& file,
                                               std::string& error, const ErasedLoader& load);
};

}  // namespace Engine
