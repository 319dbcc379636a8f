#include <gtest/gtest.h>

#include <ostream>

#include "engine/render/Color.h"
#include "engine/render/TextMarkup.h"

namespace Engine {
namespace {

// Matches none of the named colours, so a run that fell back to the base colour cannot be mistaken
// for a coloured one.
constexpr Color kBase{10, 20, 30, 255};
constexpr Color kRed{255, 0, 0, 255};
constexpr Color kBlue{0, 0, 255, 255};
constexpr Color kGrey{128, 128, 128, 255};
constexpr Color kHex{0x12, 0xAB, 0xEF, 255};

struct MarkupCase {
  const char* text;
  std::vector<TextRun> runs;
};

// Named by the text it parses.
void PrintTo(const MarkupCase& c, std::ostream* os) { *os << (*c.text ? c.text : "(empty)"); }

class RenderTextMarkup : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(RenderTextMarkup, ParsesIntoColouredRuns) {
  EXPECT_EQ(TextMarkup::Parse(GetParam().text, kBase), GetParam().runs) << GetParam().text;
}

// An opening tag holds until its close or the end of the text, and closing returns to the colour
// around it, as the nested red and blue case shows. Empty runs vanish and neighbours of one colour
// merge, so two red tags around a and b give a single "ab". With an unknown colour both the tag
// and its close stay in the text.
INSTANTIATE_TEST_SUITE_P(RenderCases, RenderTextMarkup,
    ::testing::Values(
        MarkupCase{"plain", {{"plain", kBase}}},
        MarkupCase{"", {}},
        MarkupCase{"<color=red>hit</color>", {{"hit", kRed}}},
        MarkupCase{"a <color=red>b</color> c", {{"a ", kBase}, {"b", kRed}, {" c", kBase}}},
        MarkupCase{"<color=#12abef>x</color>", {{"x", kHex}}},
        MarkupCase{"<color=#12ABEF>x</color>", {{"x", kHex}}},
        MarkupCase{"<color=\"grey\">q</color>", {{"q", kGrey}}},
        MarkupCase{"<color=red>a<color=blue>b</color>c</color>d",
                   {{"a", kRed}, {"b", kBlue}, {"c", kRed}, {"d", kBase}}},
        MarkupCase{"<color=red>open to the end", {{"open to the end", kRed}}},
        MarkupCase{"stray</color> close", {{"stray</color> close", kBase}}},
        MarkupCase{"<color=purple>x</color>", {{"<color=purple>x</color>", kBase}}},
        MarkupCase{"<color=#12ab>x", {{"<color=#12ab>x", kBase}}},
        MarkupCase{"1 < 2 <b>", {{"1 < 2 <b>", kBase}}},
        MarkupCase{"<color=red></color>", {}},
        MarkupCase{"<color=red>a</color><color=red>b</color>", {{"ab", kRed}}},
        MarkupCase{"<color=red", {{"<color=red", kBase}}}));

TEST(RenderTextMarkupStrip, RemovesOnlyMarkup) {
  // The last close has no open tag left to match, so it is ordinary text and survives.
  EXPECT_EQ(TextMarkup::Strip("<color=red>Kills</color>: <color=#00ff00>3</color> </color>"), "Kills: 3 </color>");
}

// An empty optional means that the text is not a colour.
struct ColorCase {
  const char* text;
  std::optional<Color> color;
};

// Named by the text it parses.
void PrintTo(const ColorCase& c, std::ostream* os) { *os << (*c.text ? c.text : "(empty)"); }

class RenderColorParse : public ::testing::TestWithParam<ColorCase> {};

TEST_P(RenderColorParse, NamesAndHex) { EXPECT_EQ(Color::Parse(GetParam().text), GetParam().color) << GetParam().text; }

INSTANTIATE_TEST_SUITE_P(RenderCases, RenderColorParse,
                         ::testing::Values(ColorCase{"red", kRed}, ColorCase{"blue", kBlue},
                                           ColorCase{"green", Color{0, 255, 0, 255}},
                                           ColorCase{"white", Color::White()}, ColorCase{"black", Color::Black()},
                                           ColorCase{"orange", Color{255, 165, 0, 255}},
                                           ColorCase{"cyan", Color{0, 255, 255, 255}},
                                           ColorCase{"magenta", Color{255, 0, 255, 255}},
                                           ColorCase{"yellow", Color{255, 235, 4, 255}},
                                           ColorCase{"grey", kGrey}, ColorCase{"gray", kGrey},
                                           ColorCase{"#12abef", kHex},
                                           ColorCase{"#12ABEF80", Color{0x12, 0xAB, 0xEF, 0x80}},
                                           ColorCase{"Red", std::nullopt}, ColorCase{"#12abeg", std::nullopt},
                                           ColorCase{"12abefa", std::nullopt}, ColorCase{"", std::nullopt}));

TEST(RenderColor, TintAndAlphaScale) {
  // Channels multiply as fractions of 255: 255 * 128 / 255 is 128, and an alpha of 0 makes the
  // product fully transparent.
  EXPECT_EQ((Color{255, 128, 0, 255} * Color{128, 255, 255, 0}), (Color{128, 128, 0, 0}));
  // Half of 255 is 127.5, which rounds up to 128.
  EXPECT_EQ(kRed.WithAlphaScaled(0.5f).a, 128);
  // Values outside 0 to 1 are clamped before they become bytes, so -1 gives 0 and 2 gives 255
  // instead of wrapping around.
  EXPECT_EQ(Color::FromFloats(1.0f, 0.5f, -1.0f, 2.0f), (Color{255, 128, 0, 255}));
}

}  // namespace
}  // namespace Engine
