#include "crosslane/Util/UrlCacheKey.h"

#include <gtest/gtest.h>

using namespace Kelvane::Crosslane_Legacy;

TEST(UrlCacheKey, EscapesAllButLettersDigitsAndSixMarksInTheStoredFilesForm)
{
    const struct {
        std::string text;
        std::string encoded;
    } cases[] = {
        {"aZ9!'()*~", "aZ9!'()*~"},
        {"a-b.c_d", "a%2db%2ec%5fd"},
        {"\n", "% a"},                // a byte below 0x10: a blank and one digit
        {"\xe2\x82", "%ffffffe2%ffffff82"}, // from 0x80: the signed value's eight digits
        {std::string("a\0b", 3), "a% 0b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UrlEncode(c.text), c.encoded) << c.encoded;
}

TEST(UrlCacheKey, IsTheMd5OfTheEscapedAddress)
{
    // md5("https%3a%2f%2fexample%2ecom%2fa%20b%2epng")
    EXPECT_EQ(GetUrlCacheKey("https://example.com/a b.png"), "f6d2ddd1e1a41344309e543c508adac3");
}
