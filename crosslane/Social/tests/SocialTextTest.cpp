#include "crosslane/Social/FBUser.h"
#include "crosslane/Social/SocialUtil.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Kelvane::Crosslane_Legacy {
namespace {

Json::Value Parse(const std::string& _text)
{
    Json::Value value;
    std::istringstream(_text) >> value;
    return value;
}

TEST(SocialUtil, ReplaceAllGoesOnAfterEachReplacement)
{
    struct Case {
        const char* text;
        const char* pattern;
        const char* replacement;
        const char* expected;
    };
    for (const Case& c : std::vector<Case>{
             {"{first} and {first}", "{first}", "Ann", "Ann and Ann"},
             {"{first}!", "{first}", "<{first}>", "<{first}>!"},
             {"aaa", "aa", "a", "aa"},
             {"abc", "", "x", "abc"},
             {"", "a", "b", ""},
         }) {
        EXPECT_EQ(SocialUtil::ReplaceAll(c.text, c.pattern, c.replacement), c.expected) << c.text;
    }
}

TEST(SocialUtil, TrimTakesOnlyBlanksAndSplitKeepsInnerEmptyPieces)
{
    EXPECT_EQ(SocialUtil::Trim("  "), "");
    EXPECT_EQ(SocialUtil::Trim(" A b \t "), "A b \t");
    EXPECT_EQ(SocialUtil::Split("a&&b", '&'), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(SocialUtil::Split("&a&", '&'), (std::vector<std::string>{"", "a"}));
    EXPECT_TRUE(SocialUtil::Split("", '&').empty());
}

TEST(SocialUtil, HidesEveryAccessTokenOfAText)
{
    EXPECT_EQ(SocialUtil::HideAccessTokens("me?format=json&access_token=abc%2B1&x=2 access_token=zz"),
              "me?format=json&access_token=****&x=2 access_token=****");
    EXPECT_EQ(SocialUtil::HideAccessTokens("no token here"), "no token here");
}

TEST(FBUser, ReadsMembersOfTheRightTypeOnly)
{
    struct Case {
        const char* json;
        const char* id;
        const char* formatted;
    };
    for (const Case& c : std::vector<Case>{
             {R"({"uid": 1234, "id": "99"})", "1234", ""},
             {R"({"uid": "u7", "id": "99"})", "u7", ""},
             {R"({"uid": [1], "id": "99"})", "99", ""},
             {R"({"id": 99})", "", ""},
             {R"({"id": "5", "first_name": "Ann", "last_name": "Lee", "name_format": "{last} {first}"})", "5", "Lee Ann"},
             {R"({"id": "5", "first_name": "Ann", "last_name": "Lee", "name_format": "{first} {middle}{last}"})", "5",
              "Ann Lee"},
             // A name holding a placeholder stays as it is.
             {R"({"id": "5", "first_name": "{last}", "last_name": "Lee", "name_format": "{first} {last}"})", "5",
              "{last} Lee"},
             {R"({"id": "5", "first_name": 3, "name_format": "{first}"})", "5", ""},
             {R"([1, 2])", "", ""},
         }) {
        const FBUser user(Parse(c.json));
        EXPECT_EQ(user.GetId(), c.id) << c.json;
        EXPECT_EQ(user.GetFormattedName(), c.formatted) << c.json;
        EXPECT_TRUE(user.IsAppUser());
    }
    const FBUser full(Parse(R"({"id": "8", "name": "Ann Lee", "location": {"name": "Oslo"}, "locale": "nb_NO",
                                "gender": "female", "email": "ann@example.com", "middle_name": "M"})"));
    EXPECT_EQ(full.GetLocation(), "Oslo");
    EXPECT_EQ(full.GetLocale(), "nb_NO");
    EXPECT_EQ(full.GetEmail(), "ann@example.com");
    EXPECT_EQ(full.GetMiddleName(), "M");
    EXPECT_EQ(full.GetName(), "Ann Lee");
}

} // namespace
} // namespace Kelvane::Crosslane_Legacy
