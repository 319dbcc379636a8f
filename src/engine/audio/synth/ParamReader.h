#pragma once
// Reads the fields of one JSON object of sound parameters, each checked for type and range, and refuses fields
// it was not asked for (a misspelt parameter would otherwise be silently left at its default). The first fault
// is kept as a message that starts with the object's context, e.g. `sound "pistol" voice 1: "q" must be ...`.
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Engine::Synth {

class ParamReader {
 public:
  using Json = nlohmann::json;

  /// `error` receives the first fault; reading stops at it.
  ParamReader(const Json& object, std::string context, std::string& error);

  bool ok() const { return ok_; }
  const std::string& context() const { return context_; }

  ParamReader& Number(const char* field, double& out, double min, double max);
  ParamReader& Integer(const char* field, int& out, int min, int max);
  ParamReader& Unsigned(const char* field, uint32_t& out);
  ParamReader& Text(const char* field, std::string& out);
  ParamReader& Numbers(const char* field, std::vector<double>& out, double min, double max);
  template <class E>
  ParamReader& Choice(const char* field, E& out, std::initializer_list<std::pair<const char*, E>> choices);
  /// The field as a JSON object, or null when absent (or on a fault).
  const Json* Object(const char* field);
  /// The field as a JSON value of any type (null when absent); the caller checks it.
  const Json* Value(const char* field);
  /// Fails when the object holds a field nothing asked for. Returns ok().
  bool Finish();
  /// Sets a fault of the caller's own, with the context in front. Returns false.
  bool Fail(const std::string& message);

 private:
  /// The field when present and nothing has failed yet; marks it as read.
  const Json* Find(const char* field);
  bool Range(const char* field, double value, double min, double max);

  const Json& object_;
  std::string context_;
  std::string& error_;
  bool ok_;
  std::set<std::string> read_;
};

template <class E>
ParamReader& ParamReader::Choice(const char* field, E& out, std::initializer_list<std::pair<const char*, E>> choices) {
  const Json* value = Find(field);
  if (!value) return *this;
  std::string names;
  for (const auto& [name, choice] : choices) {
    if (value->is_string() && value->get<std::string>() == name) {
      out = choice;
      return *this;
    }
    names += std::string(names.empty() ? "" : ", ") + name;
  }
  Fail(std::string("\"") + field + "\" must be one of " + names + ", not " + value->dump().substr(0, 40));
  return *this;
}

}  // namespace Engine::Synth
