#include "ScriptInput.h"

#include "net/wire/Limits.h"

namespace ServerFuzz {

using Net::Value;

namespace {

// Past the message limit a little, so some requests are too large to encode and are left out.
constexpr size_t kBudget = Net::Limits::kMaxMessageBytes + 4096;

const char* const kNames[] = {"", "a", "b", "c", "room-1", "room-2", "Ann", "Bo"};
const char* const kKeys[] = {"a", "b", "c", "hp", "map", "mode", "score", "team"};

}  // namespace

bool ValueMaker::Roomy(size_t bytes) const { return made + bytes <= kBudget; }

std::string ValueMaker::Name() {
  const size_t pick = in_.Choose(12);
  if (pick < std::size(kNames)) return kNames[pick];
  if (pick == 8) return std::string(Net::Limits::kMaxNameBytes, 'n');
  if (pick == 9) return "Zo\xc3\xab \xe6\x97\xa5";  // beyond ASCII
  // Printable: a name with a control character is not sent (raw and mutated packets carry those).
  const auto raw = in_.Bytes(in_.Choose(16));
  std::string name;
  for (uint8_t b : raw) name += static_cast<char>(' ' + b % 95);
  return name;
}

std::string ValueMaker::Key() {
  const size_t pick = in_.Choose(12);
  if (pick < std::size(kKeys)) return kKeys[pick];
  if (pick < 11) return "k" + std::to_string(in_.Byte());
  const auto raw = in_.Bytes(in_.Choose(8));
  return std::string(raw.begin(), raw.end());
}

std::string ValueMaker::Text() {
  if (in_.Flag()) return kNames[in_.Choose(std::size(kNames))];
  const auto raw = in_.Bytes(in_.Choose(24));
  return std::string(raw.begin(), raw.end());
}

Value ValueMaker::Make(int depth) {
  made += 4;
  switch (in_.Choose(16)) {
    case 0: return Value();
    case 1: return Value(in_.Flag());
    case 2: return Value(in_.Byte());
    case 3: return Value(static_cast<int32_t>(in_.U32()));
    case 4: return Value(in_.F64());
    case 5: {
      std::string s = Text();
      made += s.size();
      return Value(std::move(s));
    }
    case 6: {
      std::vector<std::string> list(in_.Choose(8));
      for (auto& s : list) {
        s = Text();
        made += s.size() + 2;
      }
      return Value(std::move(list));
    }
    case 7: {
      std::vector<int32_t> list(in_.Choose(8));
      for (auto& i : list) i = static_cast<int32_t>(in_.U32());
      made += list.size() * 4;
      return Value(std::move(list));
    }
    case 8: return Value(Base::Vec2{in_.F32(), in_.F32()});
    case 9: return Value(Base::Vec3{in_.F32(), in_.F32(), in_.F32()});
    case 10: {
      std::vector<Base::Vec3> list(in_.Choose(8));
      for (auto& p : list) p = Base::Vec3{in_.F32(), in_.F32(), in_.F32()};
      made += list.size() * 12;
      return Value(std::move(list));
    }
    // One past the nesting limit, so the deepest tables and arrays are refused by the client encoder.
    case 11: return depth < static_cast<int>(Net::Limits::kMaxDepth) ? Value(Props(depth + 1)) : Value();
    case 12: return depth < static_cast<int>(Net::Limits::kMaxDepth) ? Value(Values(depth + 1)) : Value();
    case 13: {  // a long string of any length up to the string limit, to fill a message to the byte
      const size_t n = in_.U16() % (Net::Limits::kMaxStringBytes + 1);
      if (!Roomy(n)) return Value(int32_t{0});
      made += n;
      return Value(std::string(n, static_cast<char>('A' + in_.Choose(26))));
    }
    case 14: {  // many long strings: a few of these fill a message
      const size_t count = 1 + in_.Choose(16);
      const size_t n = Net::Limits::kMaxStringBytes - in_.Choose(4) * 1000;
      std::vector<std::string> list;
      while (list.size() < count && Roomy(n + 2)) {
        list.emplace_back(n, 'S');
        made += n + 2;
      }
      return Value(std::move(list));
    }
    default: {  // a long int array
      const size_t count = std::min<size_t>(Net::Limits::kMaxArrayLength, 256 * (1 + in_.Choose(16)));
      if (!Roomy(count * 4)) return Value(int32_t{0});
      made += count * 4;
      return Value(std::vector<int32_t>(count, static_cast<int32_t>(in_.Byte())));
    }
  }
}

Net::Hashtable ValueMaker::Props(int depth) {
  Net::Hashtable table;
  const size_t pick = in_.Choose(8);
  if (pick < 5) {
    for (size_t i = 0; i < pick; ++i) {
      std::string key = Key();
      made += key.size() + 2;
      table[std::move(key)] = Make(depth);
    }
  } else if (pick < 7) {  // many numbered keys, set or (with nulls) removed, to reach the table limit
    const size_t first = in_.Byte();
    const size_t count = 1 + in_.Byte();
    for (size_t i = 0; i < count; ++i) {
      table["k" + std::to_string(first + i)] = pick == 5 ? Value(static_cast<int32_t>(i)) : Value();
    }
    made += count * 10;
  } else {
    table[Key()] = Make(depth);
  }
  return table;
}

Net::ValueArray ValueMaker::Values(int depth) {
  Net::ValueArray list(in_.Choose(5));
  for (auto& v : list) v = Make(depth);
  return list;
}

}  // namespace ServerFuzz
