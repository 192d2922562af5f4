/*
 * Tests filling and rendering together on a small drawing whose pixels can be worked out by hand,
 * then goes through tables of bad input. The tables look for a part of the message, so they check
 * which problem was named and not only that the call failed.
 */
#include "tools/art/SvgArt.h"

#include <gtest/gtest.h>

using namespace Kelvane::Tools;

namespace {

// The left half is an opaque rectangle with its colour left to a parameter, the right half is red
// at half opacity, so one drawing covers both ways CopyPixels treats visible pixels.
constexpr const char* kSquare = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">
  <rect x="0" y="0" width="5" height="10" fill="{{fill}}"/><rect x="5" y="0" width="5" height="10" fill="#ff0000" fill-opacity="0.5"/>
</svg>)";

} // namespace

TEST(SvgArt, FillsParametersAndDrawsAtThePictureSizeWithStraightAlpha)
{
    std::string svg = kSquare;
    std::string error;
    ASSERT_TRUE(FillSvgParameters(svg, {{"fill", "#2050f0"}}, error)) << error;
    Image image;
    // Twice as wide as high on purpose: the 10x10 viewBox scales by 2 to 20x20 and leaves 10 clear
    // columns on each side.
    ASSERT_TRUE(RenderSvg(svg, 40, 20, image, error)) << error;
    ASSERT_EQ(image.width, 40u);
    ASSERT_EQ(image.height, 20u);
    // The viewBox is kept square and centred: the left half of the square starts at x 10.
    EXPECT_EQ(image.At(2, 10)[3], 0);
    const uint8_t* left = image.At(14, 10);
    EXPECT_EQ(left[0], 0x20);
    EXPECT_EQ(left[1], 0x50);
    EXPECT_EQ(left[2], 0xF0);
    EXPECT_EQ(left[3], 255);
    // Half-covered red stays full red at half alpha, not a premultiplied dark red.
    const uint8_t* right = image.At(26, 10);
    // The right half covers x 20 to 29. Half of 255 is 127.5, so the tolerance of 1 allows for
    // rounding either way.
    EXPECT_NEAR(right[0], 255, 1);
    EXPECT_NEAR(right[3], 128, 1);
}

TEST(SvgArt, BadSourcesAndParametersAreNamedProblems)
{
    // The last row ends inside its href, which covers a reference without a closing quote.
    const struct {
        std::string svg;
        SvgParameters parameters;
        std::string problem;
    } fills[] = {
        {"<rect fill=\"{{fill}}\"/>", {}, "parameter {{fill}} is not given by the row"},
        {"<rect fill=\"{{fill\"/>", {{"fill", "#fff"}}, "a \"{{\" without its \"}}\""},
        {"<rect fill=\"#fff\"/>", {{"fil", "#fff"}}, "gives parameter fil, which the picture never uses"},
        {"<g id=\"glyph-coin\"/><use xlink:href=\"#glyph-{{glyph}}\"/>", {{"glyph", "con"}},
         "refers to #glyph-con, which the picture does not hold"},
        {"<use href=\"#mark-{{mark}}", {{"mark", "none"}}, "refers to #mark-none"},
    };
    // The same text as the "con" row with the right value, which shows that the row fails for its
    // value and not its markup.
    std::string named = "<g id=\"glyph-coin\"/><use xlink:href=\"#glyph-{{glyph}}\"/>";
    std::string problem;
    EXPECT_TRUE(FillSvgParameters(named, {{"glyph", "coin"}}, problem)) << problem;
    for (const auto& bad : fills) {
        std::string svg = bad.svg;
        std::string error;
        EXPECT_FALSE(FillSvgParameters(svg, bad.parameters, error)) << bad.svg;
        EXPECT_NE(error.find(bad.problem), std::string::npos) << error;
    }
    const struct {
        std::string svg;
        std::string problem;
    } renders[] = {
        {"<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><rect", "is not an SVG document"},
        {"not xml at all", "is not an SVG document"},
        {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>", "has no viewBox"},
    };
    for (const auto& bad : renders) {
        Image image;
        std::string error;
        EXPECT_FALSE(RenderSvg(bad.svg, 8, 8, image, error)) << bad.svg;
        EXPECT_NE(error.find(bad.problem), std::string::npos) << error;
    }
    Image image;
    std::string error;
    // The size is checked before the text is parsed, so the unfilled mark in kSquare does not
    // matter here.
    EXPECT_FALSE(RenderSvg(kSquare, 0, 8, image, error));
}
