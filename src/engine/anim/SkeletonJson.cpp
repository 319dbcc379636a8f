#include "engine/anim/SkeletonJson.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>

#include "engine/anim/AnimJson.h"

namespace Engine {

using AnimJson::Element;
using AnimJson::Fail;
using AnimJson::Field;
using AnimJson::Json;

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

using Palette = std::map<std::string, Color, std::less<>>;

// An attachment as written: its geometry, and its colours still to be resolved against each skin's palette.
struct AttachmentEntry {
  // Borrowed: the object belongs to SkeletonData's `attachments_`, which outlives the reading.
  AttachmentData* data = nullptr;
  std::vector<std::string> colors;  ///< per part: "@name" for a palette entry, a colour, or empty for white
  std::string where;
};

using EntryTable = std::vector<std::map<std::string, AttachmentEntry, std::less<>>>;

Vec2 ReadPoint(const Json& value, const std::string& where) {
  AnimJson::RequireArray(value, where);
  if (value.size() != 2) Fail(where, "expected [x, y]");
  return {AnimJson::Number(value[0], Element(where, 0)), AnimJson::Number(value[1], Element(where, 1))};
}

// Outlines an ellipse counter-clockwise, turned by `degrees` about its centre. The number of
// segments follows the larger radius, 90 per unit, held between 12 and 40: radius 0.1 asks for 9
// and gets 12, 0.3 gets 27, 1 asks for 90 and gets 40. The callers here pass 0 degrees and leave
// turning to Place.
std::vector<Vec2> Circle(Vec2 center, float rx, float ry, float degrees) {
  const int segments = std::clamp(static_cast<int>(std::lround(std::max(rx, ry) * 90.0f)), 12, 40);
  const float turn = degrees * Mathf::Deg2Rad;
  std::vector<Vec2> out;
  out.reserve(static_cast<size_t>(segments));
  for (int i = 0; i < segments; ++i) {
    const float a = kTwoPi * static_cast<float>(i) / static_cast<float>(segments);
    const Vec2 p(rx * std::cos(a), ry * std::sin(a));
    out.emplace_back(center.x + p.x * std::cos(turn) - p.y * std::sin(turn),
                     center.y + p.x * std::sin(turn) + p.y * std::cos(turn));
  }
  return out;
}

// Twice the signed area of the triangle o, a, b: above 0 when the path turns left at a, below 0
// when it turns right, 0 on a straight line. For (0,0), (1,0), (0,1) it gives 1.
float Cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Counter-clockwise convex hull (monotone chain).
std::vector<Vec2> Hull(std::vector<Vec2> points) {
  // The chain depends on this order, by x and then by y: each pass can then decide on a point by
  // looking only at the last two it kept.
  std::sort(points.begin(), points.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  // Room for both passes; `k` counts the points kept so far, and entries past it are leftovers.
  std::vector<Vec2> hull(points.size() * 2);
  size_t k = 0;
  // First pass, left to right, for the lower side. The last kept point is dropped while it does
  // not make a left turn; `<=` also drops points in the middle of a straight edge.
  for (size_t i = 0; i < points.size(); ++i) {
    while (k >= 2 && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0.0f) --k;
    hull[k++] = points[i];
  }
  // Second pass, right to left, for the upper side. `lower` keeps it from dropping the end of the
  // first pass. For the unit square the first pass keeps (0,0), (1,0), (1,1); the second tries
  // (1,0) again, drops it for (0,1), then closes with (0,0). The start at size - 1 needs a list
  // that isn't empty; a capsule brings at least 24 points.
  for (size_t i = points.size() - 1, lower = k + 1; i > 0; --i) {
    while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i - 1]) <= 0.0f) --k;
    hull[k++] = points[i - 1];
  }
  // The second pass ends on the point the first one began with, so the last entry is a duplicate:
  // the square's 5 entries become 4.
  hull.resize(k - 1);
  return hull;
}

// Compares the turn at each corner, wrapping round at the end, with the first real turn found.
// Either winding passes. Corners with a cross product under 1e-9 count as straight and are
// skipped; if all are, the outline has no area, `sign` stays 0 and the answer is false.
bool IsConvex(const std::vector<Vec2>& p) {
  float sign = 0.0f;
  for (size_t i = 0; i < p.size(); ++i) {
    const float c = Cross(p[i], p[(i + 1) % p.size()], p[(i + 2) % p.size()]);
    if (std::fabs(c) < 1e-9f) continue;
    if (sign == 0.0f) sign = c;
    if ((c > 0.0f) != (sign > 0.0f)) return false;
  }
  return sign != 0.0f;
}

// Turns the points about the origin first and shifts them after; the other order would swing the
// offset round too. With 90 degrees and offset (2,0), the point (1,0) goes to (0,1) and then to
// (2,1).
void Place(std::vector<Vec2>& points, Vec2 offset, float degrees) {
  const float turn = degrees * Mathf::Deg2Rad;
  const float c = std::cos(turn);
  const float s = std::sin(turn);
  for (Vec2& p : points) p = Vec2(p.x * c - p.y * s, p.x * s + p.y * c) + offset;
}

// One shape placed in its attachment: the primitives a rig is drawn with.
AttachmentPart ReadPart(const Json& def, const std::string& type, const std::string& where) {
  AttachmentPart part;
  part.filled = AnimJson::Boolean(def, "filled", where, true);
  part.lineWidth = AnimJson::Number(def, "lineWidth", where, 0.04f);
  if (part.lineWidth <= 0.0f) Fail(Field(where, "lineWidth"), "must be above 0");
  // Reads a size that must be present and above 0. An optional size needs a test before the call,
  // as `radiusTo` has.
  const auto positive = [&](const char* key) {
    const float v = AnimJson::Number(AnimJson::Require(def, key, where), Field(where, key));
    if (v <= 0.0f) Fail(Field(where, key), "must be above 0");
    return v;
  };
  // Reads the "points" list, with the fewest points the shape can do with: 3 for a polygon, 2 for
  // a line.
  const auto points = [&](size_t least) {
    const std::string at = Field(where, "points");
    const Json& list = AnimJson::RequireArray(AnimJson::Require(def, "points", where), at);
    if (list.size() < least) Fail(at, "needs at least " + std::to_string(least) + " points");
    std::vector<Vec2> out;
    for (size_t i = 0; i < list.size(); ++i) out.push_back(ReadPoint(list[i], Element(at, i)));
    return out;
  };
  // Accepts the fields every shape shares plus those of the given type, so a misspelt field fails
  // instead of being passed over. "color" is on the list although it is read elsewhere, by
  // ReadAttachment.
  const auto only = [&](std::initializer_list<std::string_view> extra) {
    std::vector<std::string_view> keys = {"type", "color", "x", "y", "rotation", "filled", "lineWidth"};
    keys.insert(keys.end(), extra);
    for (const auto& item : def.items()) {
      if (std::find(keys.begin(), keys.end(), item.key()) == keys.end()) {
        Fail(Field(where, item.key()), "unknown field for a " + type);
      }
    }
  };
  if (type == "polygon") {
    only({"points"});
    part.points = points(3);
  } else if (type == "rectangle") {
    only({"width", "height"});
    // Half sizes, so that the corners lie round the origin and a later rotation turns the
    // rectangle about its centre.
    const Vec2 h(positive("width") * 0.5f, positive("height") * 0.5f);
    part.points = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
  } else if (type == "circle") {
    only({"radius"});
    const float r = positive("radius");
    part.points = Circle(Vec2(0.0f), r, r, 0.0f);
  } else if (type == "ellipse") {
    only({"radiusX", "radiusY"});
    part.points = Circle(Vec2(0.0f), positive("radiusX"), positive("radiusY"), 0.0f);
  } else if (type == "capsule") {
    // A limb: two round ends, optionally of different sizes, and the hull around them.
    only({"from", "to", "radius", "radiusTo"});
    const Vec2 from = ReadPoint(AnimJson::Require(def, "from", where), Field(where, "from"));
    const Vec2 to = ReadPoint(AnimJson::Require(def, "to", where), Field(where, "to"));
    const float r = positive("radius");
    // Without "radiusTo" both ends are equally thick.
    const float rTo = def.contains("radiusTo") ? positive("radiusTo") : r;
    std::vector<Vec2> both = Circle(from, r, r, 0.0f);
    const std::vector<Vec2> end = Circle(to, rTo, rTo, 0.0f);
    both.insert(both.end(), end.begin(), end.end());
    // Taking the hull drops the points of each circle that face the other one, which leaves a
    // single convex outline.
    part.points = Hull(std::move(both));
  } else if (type == "line") {
    only({"points"});
    part.kind = AttachmentPart::Kind::Line;
    // Replaces whatever "filled" said, since its default of true would make no sense for an open
    // line.
    part.filled = false;
    part.points = points(2);
  } else {
    Fail(Field(where, "type"), "unknown attachment type \"" + type +
                                   "\" (polygon, rectangle, circle, ellipse, capsule, line, group or image)");
  }
  // Up to here the points are in the shape's own space; this moves them into the space of the
  // attachment or, for a part, of its group.
  Place(part.points, Vec2(AnimJson::Number(def, "x", where, 0.0f), AnimJson::Number(def, "y", where, 0.0f)),
        AnimJson::Number(def, "rotation", where, 0.0f));
  // Only filled outlines are held to this. An unfilled polygon may be concave, as just its edge is
  // drawn.
  if (part.kind == AttachmentPart::Kind::Outline && part.filled && !IsConvex(part.points)) {
    Fail(where, "a filled outline must be convex (split it into parts of a group)");
  }
  return part;
}

// "@name" names a palette colour; "@name/AA" the same with its alpha replaced (hex), for glows and shades.
struct PaletteRef {
  // A view into the parsed text, so a PaletteRef must not outlive that string.
  std::string_view name;
  std::optional<uint8_t> alpha;
};

// Gives nullopt both for text that is no reference and for a malformed one; callers tell them
// apart by trying Color::Parse next. In "@glow/80" the slash is at 5, so the name is the 4
// characters after the "@" and the alpha is hex 80, or 128.
std::optional<PaletteRef> ParsePaletteRef(std::string_view text) {
  if (text.empty() || text[0] != '@') return std::nullopt;
  const size_t slash = text.find('/');
  PaletteRef ref{text.substr(1, slash == std::string_view::npos ? std::string_view::npos : slash - 1), {}};
  if (ref.name.empty()) return std::nullopt;
  if (slash != std::string_view::npos) {
    // Lets Color::Parse read the hex digits by putting them behind a black colour: "80" becomes
    // "#00000080". The length test asks for exactly two digits after the slash, so "@glow/8" is
    // refused.
    const auto alpha = Color::Parse("#000000" + std::string(text.substr(slash + 1)));
    if (!alpha || text.size() - slash != 3) return std::nullopt;
    ref.alpha = alpha->a;
  }
  return ref;
}

// Returns the colour as text, because what a palette name stands for differs from skin to skin.
// Its form is checked already here, which is what lets ResolveColors use the result of
// Color::Parse without a test. Empty text passes and ends up as white.
std::string ReadColorName(const Json& def, const std::string& where, const std::string& fallback) {
  std::string color = AnimJson::String(def, "color", where, fallback);
  if (!color.empty() && !ParsePaletteRef(color) && !Color::Parse(color)) {
    Fail(Field(where, "color"), "expected a colour, or \"@name\" or \"@name/AA\" of the palette");
  }
  return color;
}

// A primitive, a group of primitives (each with its own colour, placed together), or an image.
AttachmentData ReadAttachment(const Json& def, const std::string& name, const std::filesystem::path& folder,
                              const std::string& where, std::vector<std::string>& colors) {
  AnimJson::RequireObject(def, where);
  const std::string type = AnimJson::String(AnimJson::Require(def, "type", where), Field(where, "type"));
  AttachmentData a;
  a.name = name;
  if (type == "image") {
    AnimJson::OnlyKeys(def, {"type", "path", "width", "height", "x", "y", "rotation", "color"}, where);
    // Image paths are relative to `folder`, which Load sets to the folder of the rig file; a path
    // that is already absolute replaces it.
    a.image = (folder / AnimJson::String(AnimJson::Require(def, "path", where), Field(where, "path"))).string();
    a.size = Vec2(AnimJson::Number(AnimJson::Require(def, "width", where), Field(where, "width")),
                  AnimJson::Number(AnimJson::Require(def, "height", where), Field(where, "height")));
    if (a.size.x <= 0.0f || a.size.y <= 0.0f) Fail(where, "an image needs a width and a height above 0");
    a.center = Vec2(AnimJson::Number(def, "x", where, 0.0f), AnimJson::Number(def, "y", where, 0.0f));
    a.rotation = AnimJson::Number(def, "rotation", where, 0.0f);
    // `colors` must gain exactly one entry for an image and one per part for shapes, in the same
    // order, as SkinAttachment pairs them by index.
    colors.push_back(ReadColorName(def, where, ""));
    return a;
  }
  // A lone primitive becomes an attachment with one part. An unknown type also comes this way and
  // is refused in ReadPart.
  if (type != "group") {
    a.parts.push_back(ReadPart(def, type, where));
    colors.push_back(ReadColorName(def, where, ""));
    return a;
  }
  AnimJson::OnlyKeys(def, {"type", "parts", "x", "y", "rotation", "color"}, where);
  // The colour for parts that name none; if the group names none either, it is empty and those
  // parts turn out white.
  const std::string groupColor = ReadColorName(def, where, "");
  const std::string partsAt = Field(where, "parts");
  const Json& parts = AnimJson::RequireArray(AnimJson::Require(def, "parts", where), partsAt);
  if (parts.empty()) Fail(partsAt, "a group needs at least one part");
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string at = Element(partsAt, i);
    AnimJson::RequireObject(parts[i], at);
    const std::string partType = AnimJson::String(AnimJson::Require(parts[i], "type", at), Field(at, "type"));
    // With no groups inside groups, a point is placed twice at most: by its part and by the group.
    if (partType == "group" || partType == "image") Fail(Field(at, "type"), "a group holds shapes only");
    a.parts.push_back(ReadPart(parts[i], partType, at));
    // The part already has its own placement from ReadPart, and the group's goes on top. A point
    // that the part put at (1,0), in a group with x 2 and rotation 90, ends at (2,1). Turning and
    // shifting keep a convex outline convex, so it isn't tested again.
    Place(a.parts.back().points,
          Vec2(AnimJson::Number(def, "x", where, 0.0f), AnimJson::Number(def, "y", where, 0.0f)),
          AnimJson::Number(def, "rotation", where, 0.0f));
    colors.push_back(ReadColorName(parts[i], at, groupColor));
  }
  return a;
}

Palette ReadPalette(const Json* value, const std::string& where, Palette palette) {
  if (!value) return palette;
  AnimJson::RequireObject(*value, where);
  for (const auto& item : value->items()) {
    palette[item.key()] = AnimJson::ColorValue(item.value(), Field(where, item.key()));
  }
  return palette;
}

// Gives one colour per entry in `entry.colors`, in order. It runs once for each skin that shows
// the attachment, so skins can share a geometry and still colour it differently.
std::vector<Color> ResolveColors(const AttachmentEntry& entry, const Palette& palette, const std::string& skin) {
  std::vector<Color> out;
  for (const std::string& color : entry.colors) {
    const std::optional<PaletteRef> ref = ParsePaletteRef(color);
    // Tested first because empty text has no reference either and would otherwise fall into the
    // branch that parses it as a colour.
    if (color.empty()) {
      out.push_back(Color::White());
    } else if (!ref) {
      // The parse has a result here: ReadColorName let through only empty text, a reference or a
      // colour that parses.
      out.push_back(*Color::Parse(color));
    } else {
      const auto it = palette.find(ref->name);
      if (it == palette.end()) {
        Fail(entry.where, "skin \"" + skin + "\" has no palette colour \"" + std::string(ref->name) + "\"");
      }
      Color c = it->second;
      // The alpha replaces the palette's and isn't multiplied with it: "@glow/80" gives 128
      // whether the palette colour has 255 or 64.
      if (ref->alpha) c.a = *ref->alpha;
      out.push_back(c);
    }
  }
  return out;
}

// The key list of one timeline and its path for error messages. It only points at the JSON, which
// has to stay alive while the keys are read.
struct Keys {
  const Json* list;
  std::string where;
};

// Reads the time and ease of every key, checking that times never go back.
template <class PerKey>
void ReadKeys(const Keys& keys, std::initializer_list<std::string_view> fields, std::vector<float>& times,
              std::vector<Easing>* easings, PerKey perKey) {
  AnimJson::RequireArray(*keys.list, keys.where);
  // Refusing an empty list here is what allows ReadAnimationOf to take `times.back()` of each
  // timeline.
  if (keys.list->empty()) Fail(keys.where, "a timeline needs at least one key");
  for (size_t i = 0; i < keys.list->size(); ++i) {
    const std::string at = Element(keys.where, i);
    const Json& key = AnimJson::RequireObject((*keys.list)[i], at);
    // Where the caller passes no `easings`, "ease" counts as an unknown field: an attachment
    // switches at its key and has nothing to ease.
    std::vector<std::string_view> allowed(fields);
    allowed.push_back("time");
    if (easings) allowed.push_back("ease");
    for (const auto& item : key.items()) {
      if (std::find(allowed.begin(), allowed.end(), item.key()) == allowed.end()) {
        Fail(Field(at, item.key()), "unknown field");
      }
    }
    // A missing time reads as 0, so it can be left out only while no earlier key has a later time.
    const float time = AnimJson::Number(key, "time", at, 0.0f);
    if (time < 0.0f) Fail(Field(at, "time"), "must not be negative");
    // Equal times pass; only a step back fails.
    if (!times.empty() && time < times.back()) Fail(Field(at, "time"), "keys must be in time order");
    times.push_back(time);
    if (easings) {
      const std::string ease = AnimJson::String(key, "ease", at, "linear");
      const auto easing = ParseEasing(ease);
      if (!easing) {
        Fail(Field(at, "ease"),
             "unknown ease \"" + ease + "\" (linear, stepped, easeIn, easeOut, easeInOut, easeOutBack or sine)");
      }
      easings->push_back(*easing);
    }
    // Called once for each key, after its time is stored, so what the callback appends stays in
    // step with `times`.
    perKey(key, at);
  }
}

}  // namespace

// Builds a SkeletonData part by part; each part checks what it refers to against the parts read before it.
class SkeletonReader {
 public:
  // Keeps references to both arguments, so they must live until Read is done.
  SkeletonReader(const Json& root, const std::filesystem::path& folder)
      : root_(root), folder_(folder), data_(std::make_shared<SkeletonData>()) {}

  // The order matters. Slots look up bones; skins look up slots and register the attachment names
  // that animations use; event keys look up the declared events; the set-up pose is laid out from
  // the finished bones and slots. Call it once per reader, since the stages append to the same
  // lists.
  std::shared_ptr<const SkeletonData> Read() {
    AnimJson::OnlyKeys(root_, {"palette", "bones", "slots", "attachments", "skins", "events", "animations"}, "");
    basePalette_ = ReadPalette(AnimJson::Optional(root_, "palette"), "palette", {});
    Bones();
    Slots();
    Skins();
    Events();
    SetupPose();
    Animations();
    return data_;
  }

 private:
  // What a skin wrote, held until all skins are read and the attachment names of every slot are
  // complete.
  struct SkinEntry {
    std::string name;
    std::string where;
    Palette palette;
    // The skin's own attachments, [slot] and then by name; anything absent is looked up in
    // `defaults_`.
    EntryTable own;
    // The skin's choice of shown attachments, still unread JSON, because it may name an attachment
    // that a later skin brings.
    const Json* slots = nullptr;
  };

  void Bones() {
    const Json& bones = AnimJson::RequireArray(AnimJson::Require(root_, "bones", ""), "bones");
    if (bones.empty()) Fail("bones", "a skeleton needs at least one bone");
    for (size_t i = 0; i < bones.size(); ++i) {
      const std::string at = Element("bones", i);
      const Json& b = AnimJson::RequireObject(bones[i], at);
      AnimJson::OnlyKeys(b, {"name", "parent", "x", "y", "rotation", "scaleX", "scaleY"}, at);
      BoneData bone;
      bone.name = AnimJson::String(AnimJson::Require(b, "name", at), Field(at, "name"));
      // The bone isn't in the list yet, so a match means an earlier one has the name.
      if (data_->FindBone(bone.name) >= 0) Fail(at, "bone \"" + bone.name + "\" is declared twice");
      if (const Json* parent = AnimJson::Optional(b, "parent")) {
        const std::string name = AnimJson::String(*parent, Field(at, "parent"));
        // Only bones already read can be found, so a parent's index is below its child's, and
        // neither a loop nor a bone that is its own parent can get through.
        bone.parent = data_->FindBone(name);
        if (bone.parent < 0) Fail(Field(at, "parent"), "no bone \"" + name + "\" before this one");
      } else if (i > 0) {
        // The first bone can't name a parent either, as nothing comes before it, so bone 0 is the
        // one root.
        Fail(at, "only the first bone may have no parent");
      }
      bone.x = AnimJson::Number(b, "x", at, 0.0f);
      bone.y = AnimJson::Number(b, "y", at, 0.0f);
      bone.rotation = AnimJson::Number(b, "rotation", at, 0.0f);
      bone.scaleX = AnimJson::Number(b, "scaleX", at, 1.0f);
      bone.scaleY = AnimJson::Number(b, "scaleY", at, 1.0f);
      data_->bones_.push_back(std::move(bone));
    }
  }

  // Slots, in drawing order; their set-up attachment names are checked once the skins are known.
  void Slots() {
    const Json& slots = AnimJson::RequireArray(AnimJson::Require(root_, "slots", ""), "slots");
    for (size_t i = 0; i < slots.size(); ++i) {
      const std::string at = Element("slots", i);
      const Json& s = AnimJson::RequireObject(slots[i], at);
      AnimJson::OnlyKeys(s, {"name", "bone", "attachment", "color", "flash"}, at);
      SlotData slot;
      slot.name = AnimJson::String(AnimJson::Require(s, "name", at), Field(at, "name"));
      if (data_->FindSlot(slot.name) >= 0) Fail(at, "slot \"" + slot.name + "\" is declared twice");
      const std::string bone = AnimJson::String(AnimJson::Require(s, "bone", at), Field(at, "bone"));
      slot.bone = data_->FindBone(bone);
      if (slot.bone < 0) Fail(Field(at, "bone"), "no bone \"" + bone + "\"");
      if (const Json* c = AnimJson::Optional(s, "color")) slot.color = AnimJson::ColorValue(*c, Field(at, "color"));
      slot.flash = AnimJson::Boolean(s, "flash", at, true);
      // Stored for every slot, even when empty, so that `setupNames_` has the same indexes as the
      // slots.
      setupNames_.push_back(AnimJson::String(s, "attachment", at, ""));
      data_->slots_.push_back(std::move(slot));
    }
  }

  // Reads a table slot -> name -> attachment, registering every name with its slot.
  EntryTable Entries(const Json* table, const std::string& where) {
    // One map per slot even when there is no table, so Skin can index the result by slot without
    // asking.
    EntryTable out(data_->slots_.size());
    if (!table) return out;
    AnimJson::RequireObject(*table, where);
    for (const auto& slotItem : table->items()) {
      const std::string slotAt = Field(where, slotItem.key());
      const int slot = data_->FindSlot(slotItem.key());
      if (slot < 0) Fail(slotAt, "no slot \"" + slotItem.key() + "\"");
      AnimJson::RequireObject(slotItem.value(), slotAt);
      SlotData& slotData = data_->slots_[static_cast<size_t>(slot)];
      for (const auto& item : slotItem.value().items()) {
        AttachmentEntry entry;
        entry.where = Field(slotAt, item.key());
        // Each attachment is allocated on its own, so the pointer taken below stays valid while
        // `attachments_` grows.
        data_->attachments_.push_back(std::make_unique<AttachmentData>(
            ReadAttachment(item.value(), item.key(), folder_, entry.where, entry.colors)));
        entry.data = data_->attachments_.back().get();
        // A name that several skins define is registered once and has one index in all of them. An
        // animation key that stores the index therefore shows whichever version the current skin
        // has.
        if (slotData.FindAttachment(item.key()) < 0) slotData.attachmentNames.push_back(item.key());
        out[static_cast<size_t>(slot)][item.key()] = std::move(entry);
      }
    }
    return out;
  }

  // The default skin (the top-level attachments and palette), then every named skin over it.
  void Skins() {
    // Read before the skins, so a slot's top-level names get the lowest indexes and the names that
    // only skins bring follow.
    defaults_ = Entries(AnimJson::Optional(root_, "attachments"), "attachments");
    std::vector<SkinEntry> entries;
    // "default" goes first because defaultSkin() returns the front of the list. Its own table is
    // empty, so each of its attachments comes from `defaults_`.
    entries.push_back({"default", "attachments", basePalette_, EntryTable(data_->slots_.size()), nullptr});
    if (const Json* skins = AnimJson::Optional(root_, "skins")) {
      AnimJson::RequireObject(*skins, "skins");
      for (const auto& item : skins->items()) {
        const std::string at = Field("skins", item.key());
        if (item.key() == "default") Fail(at, "\"default\" is the skin of the top-level attachments");
        AnimJson::RequireObject(item.value(), at);
        AnimJson::OnlyKeys(item.value(), {"palette", "slots", "attachments"}, at);
        entries.push_back({item.key(), at,
                         ReadPalette(AnimJson::Optional(item.value(), "palette"), Field(at, "palette"), basePalette_),
                         Entries(AnimJson::Optional(item.value(), "attachments"), Field(at, "attachments")),
                         AnimJson::Optional(item.value(), "slots")});
      }
    }
    // Every name is known only now, so the tables are built after all skins were read.
    for (const SkinEntry& entry : entries) data_->skins_.push_back(Skin(entry));
  }

  // Builds the full table of one skin. For each slot and each name the slot knows, it takes the
  // skin's own attachment, else the default one, coloured with this skin's palette. Then it
  // settles what each slot shows at rest: the slot's declared attachment first, then the skin's
  // "slots" over it, and last a check that the skin really has what it shows.
  SkinData Skin(const SkinEntry& entry) const {
    const size_t slotCount = data_->slots_.size();
    SkinData skin;
    skin.name = entry.name;
    skin.attachments.resize(slotCount);
    skin.setupAttachment.assign(slotCount, -1);
    for (size_t s = 0; s < slotCount; ++s) {
      const SlotData& slot = data_->slots_[s];
      // Sized for every name the slot knows, so an index means the same in each skin; names this
      // skin lacks keep a null `data`.
      skin.attachments[s].resize(slot.attachmentNames.size());
      for (size_t n = 0; n < slot.attachmentNames.size(); ++n) {
        const std::string& name = slot.attachmentNames[n];
        auto found = entry.own[s].find(name);
        const AttachmentEntry* a = found != entry.own[s].end() ? &found->second : nullptr;
        // The default is searched only when the skin has nothing of its own under the name.
        if (!a && (found = defaults_[s].find(name)) != defaults_[s].end()) a = &found->second;
        // Inherited attachments are coloured anew as well, so a skin that changes only its palette
        // recolours the whole rig. A colour name that only a skin's palette has can't be used by a
        // top-level attachment, since the default skin has to resolve it too.
        if (a) skin.attachments[s][n] = {a->data, ResolveColors(*a, entry.palette, entry.name)};
      }
      if (!setupNames_[s].empty()) {
        // The name may come from any skin; whether this one has it is checked at the end, after
        // its "slots" had a chance to replace it.
        skin.setupAttachment[s] = slot.FindAttachment(setupNames_[s]);
        if (skin.setupAttachment[s] < 0) {
          Fail(Field(Element("slots", s), "attachment"),
               "slot \"" + slot.name + "\" has no attachment \"" + setupNames_[s] + "\" in any skin");
        }
      }
    }
    if (entry.slots) {
      const std::string at = Field(entry.where, "slots");
      AnimJson::RequireObject(*entry.slots, at);
      for (const auto& item : entry.slots->items()) {
        const int s = data_->FindSlot(item.key());
        if (s < 0) Fail(Field(at, item.key()), "no slot \"" + item.key() + "\"");
        // A null in the JSON keeps this -1 and hides the slot in this skin.
        int shown = -1;
        if (!item.value().is_null()) {
          const std::string name = AnimJson::String(item.value(), Field(at, item.key()));
          shown = data_->slots_[static_cast<size_t>(s)].FindAttachment(name);
          if (shown < 0) Fail(Field(at, item.key()), "slot has no attachment \"" + name + "\"");
        }
        skin.setupAttachment[static_cast<size_t>(s)] = shown;
      }
    }
    for (size_t s = 0; s < slotCount; ++s) {
      const int shown = skin.setupAttachment[s];
      // Run after the replacements, so a skin isn't refused for an attachment it no longer shows.
      // The default skin has no replacements, so an attachment declared on a slot has to be among
      // the top-level ones.
      if (shown >= 0 && !skin.attachments[s][static_cast<size_t>(shown)].data) {
        Fail(entry.where, "skin \"" + entry.name + "\" shows \"" +
                             data_->slots_[s].attachmentNames[static_cast<size_t>(shown)] + "\" in slot \"" +
                             data_->slots_[s].name + "\" but has no such attachment");
      }
    }
    return skin;
  }

  void Events() {
    const Json* events = AnimJson::Optional(root_, "events");
    if (!events) return;
    AnimJson::RequireObject(*events, "events");
    for (const auto& item : events->items()) {
      const std::string at = Field("events", item.key());
      AnimJson::RequireObject(item.value(), at);
      AnimJson::OnlyKeys(item.value(), {"int", "float", "string"}, at);
      EventData e;
      e.name = item.key();
      // The values read here are defaults; EventKeys copies them into each key that doesn't set
      // its own.
      if (const Json* v = AnimJson::Optional(item.value(), "int")) e.intValue = AnimJson::Integer(*v, Field(at, "int"));
      e.floatValue = AnimJson::Number(item.value(), "float", at, 0.0f);
      e.stringValue = AnimJson::String(item.value(), "string", at, "");
      data_->events_.push_back(std::move(e));
    }
  }

  // Bones as declared, slots in their colours, a white tint and no flash.
  void SetupPose() {
    // The order of the inserts is the pose layout that BoneProperty, SlotProperty, tintProperty
    // and flashProperty compute, so they have to change together. With 2 bones and 1 slot, the
    // bones take 0 to 9, the slot 10 to 13, the tint 14 to 17 and the flash 18 to 21, 22 floats in
    // all.
    std::vector<float>& pose = data_->setupPose_;
    for (const BoneData& b : data_->bones_) pose.insert(pose.end(), {b.rotation, b.x, b.y, b.scaleX, b.scaleY});
    for (const SlotData& s : data_->slots_) {
      pose.insert(pose.end(), {s.color.r / 255.0f, s.color.g / 255.0f, s.color.b / 255.0f, s.color.a / 255.0f});
    }
    // The first four are the white tint. The last four are the flash, white too, but its final 0
    // means that it covers nothing.
    pose.insert(pose.end(), {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f});
  }

  void Animations() {
    const Json* animations = AnimJson::Optional(root_, "animations");
    if (!animations) return;
    AnimJson::RequireObject(*animations, "animations");
    for (const auto& item : animations->items()) {
      data_->animations_.push_back(ReadAnimationOf(item.key(), item.value()));
    }
  }

  // Reads one timeline that drives `components` neighbouring floats of the pose, starting at
  // `property`. The callback turns a key into those floats, and `angle` marks a value to be
  // blended the short way round.
  template <class ReadValue>
  void Curve(Animation& anim, int property, int components, bool angle, const Keys& keys,
             std::initializer_list<std::string_view> fields, ReadValue readValue) const {
    Timeline t;
    t.property = property;
    t.components = components;
    t.angle = angle;
    ReadKeys(keys, fields, t.times, &t.easings, [&](const Json& key, const std::string& keyAt) {
      // Starts unset, so `readValue` must fill the first `components` entries; four is the most a
      // timeline can have.
      float v[4];
      readValue(key, keyAt, v);
      // Values are packed without gaps: those of key i begin at i * components.
      t.values.insert(t.values.end(), v, v + components);
    });
    anim.timelines.push_back(std::move(t));
  }

  // Serves slot colours, tint and flash alike, turning bytes into 0 to 1. For a flash the fourth
  // value is how much of the colour covers the drawing.
  static void ColorKey(const Json& key, const std::string& at, float* v) {
    const Color c = AnimJson::ColorValue(AnimJson::Require(key, "color", at), Field(at, "color"));
    v[0] = c.r / 255.0f;
    v[1] = c.g / 255.0f;
    v[2] = c.b / 255.0f;
    v[3] = c.a / 255.0f;
  }

  // Rotation keys are added to the set-up rotation, translations to the set-up position, scales multiply it.
  void BoneTimelines(Animation& anim, const Json& table, const std::string& where) const {
    AnimJson::RequireObject(table, where);
    for (const auto& item : table.items()) {
      const std::string at = Field(where, item.key());
      const int bone = data_->FindBone(item.key());
      if (bone < 0) Fail(at, "no bone \"" + item.key() + "\"");
      AnimJson::RequireObject(item.value(), at);
      AnimJson::OnlyKeys(item.value(), {"rotate", "translate", "scale"}, at);
      const BoneData& b = data_->bones_[static_cast<size_t>(bone)];
      // The offsets below follow the order rotation, x, y, scale x, scale y. For bone 2 this is
      // 10, so rotation is at 10, the translation at 11 and 12, the scale at 13 and 14.
      const int p = SkeletonData::BoneProperty(bone);
      if (const Json* keys = AnimJson::Optional(item.value(), "rotate")) {
        Curve(anim, p, 1, true, {keys, Field(at, "rotate")}, {"value"},
              [&](const Json& key, const std::string& keyAt, float* v) {
                // Stored as the finished angle: set-up 30 with a key of 15 gives 45. A key without
                // a value adds 0 and so means the set-up rotation.
                v[0] = b.rotation + AnimJson::Number(key, "value", keyAt, 0.0f);
              });
      }
      if (const Json* keys = AnimJson::Optional(item.value(), "translate")) {
        Curve(anim, p + 1, 2, false, {keys, Field(at, "translate")}, {"x", "y"},
              [&](const Json& key, const std::string& keyAt, float* v) {
                v[0] = b.x + AnimJson::Number(key, "x", keyAt, 0.0f);
                v[1] = b.y + AnimJson::Number(key, "y", keyAt, 0.0f);
              });
      }
      if (const Json* keys = AnimJson::Optional(item.value(), "scale")) {
        Curve(anim, p + 3, 2, false, {keys, Field(at, "scale")}, {"x", "y"},
              [&](const Json& key, const std::string& keyAt, float* v) {
                // The default is 1 and not 0, because scales multiply: a key that names only x
                // leaves y at its set-up scale.
                v[0] = b.scaleX * AnimJson::Number(key, "x", keyAt, 1.0f);
                v[1] = b.scaleY * AnimJson::Number(key, "y", keyAt, 1.0f);
              });
      }
    }
  }

  void SlotTimelines(Animation& anim, const Json& table, const std::string& where) const {
    AnimJson::RequireObject(table, where);
    for (const auto& item : table.items()) {
      const std::string at = Field(where, item.key());
      const int slot = data_->FindSlot(item.key());
      if (slot < 0) Fail(at, "no slot \"" + item.key() + "\"");
      AnimJson::RequireObject(item.value(), at);
      AnimJson::OnlyKeys(item.value(), {"color", "attachment"}, at);
      if (const Json* keys = AnimJson::Optional(item.value(), "color")) {
        // Colour keys are stored as written, not combined with the slot's set-up colour as bone
        // keys are with the bone's values.
        Curve(anim, data_->SlotProperty(slot), 4, false, {keys, Field(at, "color")}, {"color"}, ColorKey);
      }
      const Json* keys = AnimJson::Optional(item.value(), "attachment");
      // This skips the rest of the loop body, so a further kind of slot timeline has to be read
      // above it.
      if (!keys) continue;
      AttachmentTimeline t;
      t.slot = slot;
      const SlotData& slotData = data_->slots_[static_cast<size_t>(slot)];
      ReadKeys({keys, Field(at, "attachment")}, {"name"}, t.times, nullptr,
               [&](const Json& key, const std::string& keyAt) {
                 const Json& name = AnimJson::Require(key, "name", keyAt);
                 // A null name keeps -1, which hides the slot from that key on. The name itself is
                 // required, so hiding is always written out.
                 int index = -1;
                 if (!name.is_null()) {
                   const std::string text = AnimJson::String(name, Field(keyAt, "name"));
                   // The index is into the names from all skins, so a key may show something that
                   // only some of them have.
                   index = slotData.FindAttachment(text);
                   if (index < 0) Fail(Field(keyAt, "name"), "slot has no attachment \"" + text + "\"");
                 }
                 t.names.push_back(index);
               });
      anim.attachments.push_back(std::move(t));
    }
  }

  void EventKeys(Animation& anim, const Json& list, const std::string& where) const {
    AnimJson::RequireArray(list, where);
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string at = Element(where, i);
      const Json& e = AnimJson::RequireObject(list[i], at);
      AnimJson::OnlyKeys(e, {"time", "name", "int", "float", "string"}, at);
      EventKey key;
      key.time = AnimJson::Number(e, "time", at, 0.0f);
      if (key.time < 0.0f) Fail(Field(at, "time"), "must not be negative");
      const std::string name = AnimJson::String(AnimJson::Require(e, "name", at), Field(at, "name"));
      const auto& events = data_->events_;
      const auto declared =
          std::find_if(events.begin(), events.end(), [&](const EventData& d) { return d.name == name; });
      if (declared == events.end()) Fail(Field(at, "name"), "no event \"" + name + "\" in \"events\"");
      // Keys refer to events by their index in `events_`, which is why Events has to run before
      // the animations are read.
      key.event = static_cast<int>(declared - events.begin());
      key.intValue = declared->intValue;
      if (const Json* v = AnimJson::Optional(e, "int")) key.intValue = AnimJson::Integer(*v, Field(at, "int"));
      // Each of the three values falls back to the declared one on its own, so a key can change
      // the float and keep the text.
      key.floatValue = AnimJson::Number(e, "float", at, declared->floatValue);
      key.stringValue = AnimJson::String(e, "string", at, declared->stringValue);
      anim.events.push_back(std::move(key));
    }
    // Unlike timeline keys, events may be written in any order. The sort is stable, so events at
    // the same time stay as they were written.
    std::stable_sort(anim.events.begin(), anim.events.end(),
                     [](const EventKey& a, const EventKey& b) { return a.time < b.time; });
  }

  Animation ReadAnimationOf(const std::string& name, const Json& def) const {
    const std::string at = Field("animations", name);
    AnimJson::RequireObject(def, at);
    AnimJson::OnlyKeys(def, {"duration", "bones", "slots", "skeleton", "events"}, at);
    Animation anim;
    anim.name = name;
    if (const Json* bones = AnimJson::Optional(def, "bones")) BoneTimelines(anim, *bones, Field(at, "bones"));
    if (const Json* slots = AnimJson::Optional(def, "slots")) SlotTimelines(anim, *slots, Field(at, "slots"));
    if (const Json* whole = AnimJson::Optional(def, "skeleton")) {
      const std::string wholeAt = Field(at, "skeleton");
      AnimJson::RequireObject(*whole, wholeAt);
      AnimJson::OnlyKeys(*whole, {"tint", "flash"}, wholeAt);
      if (const Json* keys = AnimJson::Optional(*whole, "tint")) {
        Curve(anim, data_->tintProperty(), 4, false, {keys, Field(wholeAt, "tint")}, {"color"}, ColorKey);
      }
      if (const Json* keys = AnimJson::Optional(*whole, "flash")) {
        Curve(anim, data_->flashProperty(), 4, false, {keys, Field(wholeAt, "flash")}, {"color"}, ColorKey);
      }
    }
    if (const Json* events = AnimJson::Optional(def, "events")) EventKeys(anim, *events, Field(at, "events"));
    // The latest time over timelines, attachment switches and events; an animation without any of
    // them stays at 0.
    float lastKey = 0.0f;
    for (const Timeline& t : anim.timelines) lastKey = std::max(lastKey, t.times.back());
    for (const AttachmentTimeline& t : anim.attachments) lastKey = std::max(lastKey, t.times.back());
    for (const EventKey& e : anim.events) lastKey = std::max(lastKey, e.time);
    // The length defaults to the last key. With a curve ending at 0.5 and an event at 0.8 it is
    // 0.8; a "duration" of 1 leaves 0.2 seconds after the last key, and 0.6 fails because the
    // event would lie past the end.
    anim.duration = AnimJson::Number(def, "duration", at, lastKey);
    if (anim.duration < lastKey) {
      Fail(Field(at, "duration"), "is shorter than the last key (" + std::to_string(lastKey) + " s)");
    }
    return anim;
  }

  const Json& root_;
  const std::filesystem::path& folder_;
  // Changed freely while reading; Read hands it out as const, and from then on it can be shared.
  std::shared_ptr<SkeletonData> data_;
  Palette basePalette_;
  // [slot]: the attachment name declared on the slot, empty for none, kept as text until Skin can
  // look it up.
  std::vector<std::string> setupNames_;
  // [slot], then by name: the top-level attachments, which each skin falls back on.
  EntryTable defaults_;
};

std::shared_ptr<const SkeletonData> SkeletonJson::Parse(const std::string& json, std::string& error,
                                                        const std::string& file,
                                                        const std::filesystem::path& folder) {
  const auto parsed = AnimJson::Guarded(file, error, [&] {
    const Json root = AnimJson::ParseObject(json);
    // The reader refers to `root`, so both have to stay inside this call. The result holds its own
    // copies and needs no JSON afterwards.
    return SkeletonReader(root, folder).Read();
  });
  return parsed ? *parsed : nullptr;
}

std::shared_ptr<const SkeletonData> SkeletonJson::Load(const std::filesystem::path& file, std::string& error) {
  const auto text = AnimJson::Guarded(file.string(), error, [&] { return AnimJson::ReadFile(file); });
  if (!text) {
    // Replaces whatever text the guarded read left in `error`, so a file that can't be read gives
    // the same message each time.
    error = "cannot read " + file.string();
    return nullptr;
  }
  // The file's own folder goes along, so image paths in a rig are relative to the rig and not to
  // the working directory.
  return Parse(*text, error, file.string(), file.parent_path());
}

}  // namespace Engine
