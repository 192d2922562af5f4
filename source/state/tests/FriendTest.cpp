/*
 * Reads friend records from the social graph's JSON, in which the picture address is nested under
 * picture and data, and writes them back. Odd input must give empty strings, and the written JSON
 * must have the full shape whatever was read.
 */
#include "source/state/Friend.h"

#include <json/reader.h>
#include <json/value.h>

#include <gtest/gtest.h>

#include <string>

using namespace Kelvane::Fizzgrove;

namespace {

Json::Value FriendJson(const std::string& _text)
{
    Json::Value value;
    Json::Reader().parse(_text, value);
    return value;
}

} // namespace

TEST(FriendRecord, ReadsTheGraphsFormatAndWritesEveryKeyBack)
{
    struct Case {
        const char* json;
        const char* id;
        const char* name;
        const char* url;
    };
    const Case cases[] = {
        {R"({"id": "7", "name": "Ana", "picture": {"data": {"url": "https://p/7.png"}}})", "7", "Ana", "https://p/7.png"},
        {R"({"id": "8", "name": "Bo"})", "8", "Bo", ""},
        {R"({"id": 9, "name": ["x"], "picture": null})", "", "", ""},
        {R"({"id": "10", "picture": {"data": {"url": 5}}})", "10", "", ""},
        {R"([1, 2])", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Friend record;
        // Old values that must go: the second row has no picture, so a reader that only assigns
        // what it finds would leave the old url.
        record.name = "stale";
        record.picture.url = "stale";
        record.ReadJson(FriendJson(c.json));
        EXPECT_EQ(record.id, c.id);
        EXPECT_EQ(record.name, c.name);
        EXPECT_EQ(record.picture.url, c.url);
        Json::Value written;
        record.WriteJson(written);
        // Compared as parsed values; an empty url still writes the nested objects.
        EXPECT_EQ(written["picture"], FriendJson(std::string(R"({"data": {"url": ")") + c.url + "\"}}"));
        EXPECT_TRUE(written["id"].isString() && written["name"].isString());
    }
}
