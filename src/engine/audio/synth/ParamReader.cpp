/*
 * Reads typed, range-checked fields out of a JSON object. An absent field leaves the caller's
 * value as its default, and a bad one records a message and leaves the value alone too. After a
 * failure the later reads do nothing, so calls can be chained and checked once. Each lookup notes
 * the field's name, and Finish compares those names with the object's keys, so it belongs after
 * the last read.
 */
#include "engine/audio/synth/ParamReader.h"

#include <cmath>
#include <limits>
#include <sstream>

namespace Engine::Synth {

namespace {
// Values are quoted in messages, long ones cut short.
std::string Brief(const nlohmann::json& value) {
  std::string text = value.dump();
  // A longer text keeps 37 bytes plus three dots, 40 in all.
  return text.size() <= 40 ? text : text.substr(0, 37) + "...";
}

std::string Show(double x) {
  std::ostringstream out;
  out << x;
  return out.str();
}
}  // namespace

ParamReader::ParamReader(const Json& object, std::string context, std::string& error)
    : object_(object), context_(std::move(context)), error_(error), ok_(true) {
  if (!object_.is_object()) Fail("expected an object, not " + Brief(object_));
}

// Keeps only the first message, since later ones may merely follow from it. It returns false so
// that a caller can fail and return in one statement.
bool ParamReader::Fail(const std::string& message) {
  if (ok_) error_ = context_ + ": " + message;
  ok_ = false;
  return false;
}

const ParamReader::Json* ParamReader::Find(const char* field) {
  if (!ok_) return nullptr;
  // Noted even when the field is absent or has the wrong type: the name is known either way.
  read_.insert(field);
  const auto it = object_.find(field);
  return it == object_.end() ? nullptr : &*it;
}

bool ParamReader::Range(const char* field, double value, double min, double max) {
  // Both bounds are inclusive, and NaN and infinities are refused.
  if (std::isfinite(value) && value >= min && value <= max) return true;
  return Fail(std::string("\"") + field + "\" must be from " + Show(min) + " to " + Show(max) + ", not " + Show(value));
}

ParamReader& ParamReader::Number(const char* field, double& out, double min, double max) {
  const Json* value = Find(field);
  if (!value) return *this;
  if (!value->is_number()) {
    Fail(std::string("\"") + field + "\" must be a number, not " + Brief(*value));
  } else if (Range(field, value->get<double>(), min, max)) {
    out = value->get<double>();
  }
  return *this;
}

ParamReader& ParamReader::Integer(const char* field, int& out, int min, int max) {
  const Json* value = Find(field);
  if (!value) return *this;
  // Goes by how the JSON number is stored, so 4.0 is refused although its value is whole.
  if (!value->is_number_integer()) {
    Fail(std::string("\"") + field + "\" must be a whole number, not " + Brief(*value));
  } else if (Range(field, value->get<double>(), min, max)) {
    out = value->get<int>();
  }
  return *this;
}

ParamReader& ParamReader::Unsigned(const char* field, uint32_t& out) {
  const Json* value = Find(field);
  if (!value) return *this;
  if (!value->is_number_integer()) {
    Fail(std::string("\"") + field + "\" must be a whole number, not " + Brief(*value));
  } else if (Range(field, value->get<double>(), 0.0, std::numeric_limits<uint32_t>::max())) {
    out = value->get<uint32_t>();
  }
  return *this;
}

ParamReader& ParamReader::Text(const char* field, std::string& out) {
  const Json* value = Find(field);
  if (!value) return *this;
  if (!value->is_string()) {
    Fail(std::string("\"") + field + "\" must be a string, not " + Brief(*value));
  } else {
    out = value->get<std::string>();
  }
  return *this;
}

ParamReader& ParamReader::Numbers(const char* field, std::vector<double>& out, double min, double max) {
  const Json* value = Find(field);
  if (!value) return *this;
  if (!value->is_array()) {
    Fail(std::string("\"") + field + "\" must be a list of numbers, not " + Brief(*value));
    return *this;
  }
  // Collected apart, so `out` is replaced only when every entry has passed. An empty list is valid
  // and empties `out`.
  std::vector<double> numbers;
  for (const Json& entry : *value) {
    if (!entry.is_number()) {
      Fail(std::string("\"") + field + "\" must be a list of numbers, not " + Brief(*value));
      return *this;
    }
    if (!Range(field, entry.get<double>(), min, max)) return *this;
    numbers.push_back(entry.get<double>());
  }
  out = std::move(numbers);
  return *this;
}

// Null means either absent or of the wrong type; the caller tells them apart with ok().
const ParamReader::Json* ParamReader::Object(const char* field) {
  const Json* value = Find(field);
  if (value && !value->is_object()) {
    Fail(std::string("\"") + field + "\" must be an object, not " + Brief(*value));
    return nullptr;
  }
  return value;
}

// Leaves the type to the caller, but still marks the field as read for Finish.
const ParamReader::Json* ParamReader::Value(const char* field) { return Find(field); }

bool ParamReader::Finish() {
  if (!ok_) return false;
  for (const auto& [key, value] : object_.items()) {
    if (!read_.contains(key)) return Fail("unknown field \"" + key + "\"");
  }
  return true;
}

}  // namespace Engine::Synth
