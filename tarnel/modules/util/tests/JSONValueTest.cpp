/*
 * Exercises the JSON value class through its public calls: building values by access, reading them
 * back by type, copying, moving and converting numbers. Two helpers make results comparable:
 * messageOf turns an expected exception into its text, and namesOf lists member names in iteration
 * order. The access tests rest on one distinction: a non-const operator[] creates what it doesn't
 * find, while the const one throws. The tests share no values, so their order doesn't matter.
 */
#include "tarnel/modules/util/JSON.h"

#include <gtest/gtest.h>

#include <cmath>

#include <map>
#include <type_traits>

using util::JSON;
using util::detail::json_number;

namespace {

// Only Exception is caught, so a different type escapes to gtest and fails the test. If nothing is
// thrown, the marker text is returned and fails the caller's comparison visibly.
template <class Exception, class Body>
std::string messageOf(Body _body)
{
    try {
        _body();
    } catch (const Exception& e) {
        return e.what();
    }
    return "(no exception)";
}

std::vector<std::string> namesOf(const JSON& _object)
{
    std::vector<std::string> names;
    for (const auto& member : _object.asObject())
        names.push_back(member.first);
    return names;
}

} // namespace

TEST(JSONAccess, NonConstMemberAccessBuildsObjectsFromNull)
{
    JSON value;
    // A Null turns into an Object on its first access by name, and the member "a" starts as Null,
    // so one chain builds both levels.
    value["a"]["b"] = JSON("x");
    ASSERT_EQ(value.getType(), JSON::Object);
    EXPECT_EQ(value["a"].getString("b"), "x");

    JSON fresh;
    // The bare access already adds the member: reading through a non-const value can change it.
    fresh["x"];
    ASSERT_EQ(fresh.asObject().size(), 1u);
    EXPECT_EQ(fresh.asObject().begin()->second.getType(), JSON::Null);
}

TEST(JSONValue, NumbersAreStoredAsNumbersAndOnlyABoolIsABool)
{
    static_assert(!std::is_convertible_v<bool, JSON>, "a Bool is only ever made on purpose");
    // A pointer converts to bool by the language's own rules, so a stray pointer could otherwise
    // become a Bool unnoticed.
    static_assert(!std::is_convertible_v<const void*, JSON>);
    JSON body;
    body["count"] = 42;
    body["negative"] = int64_t(-7);
    body["big"] = uint64_t(18446744073709551615u);
    body["ratio"] = 0.25;
    body["single"] = 1.5f;
    body["flag"] = JSON(true);
    EXPECT_EQ(body.toString(0), "{\"big\":1.844674407370955e+19,\"count\":42,\"flag\":true,\"negative\":-7,"
                                "\"ratio\":0.25,\"single\":1.5}");
    EXPECT_EQ(body["count"].asNumber().i, 42);
    // 2^64 - 1 doesn't fit int64_t, so the integer half stops at INT64_MAX while the double half
    // keeps the magnitude that toString wrote above.
    EXPECT_EQ(body["big"].asNumber().i, INT64_MAX);
    EXPECT_THROW(body["count"].asBool(), JSON::BadType);
}

TEST(JSONAccess, IndexGrowsArrayWithNulls)
{
    JSON array(JSON::Array);
    // Index 3 of an empty array creates elements 0 to 3, with Null in the gaps.
    array[3] = JSON(true);
    ASSERT_EQ(array.asArray().size(), 4u);
    EXPECT_EQ(array.asArray()[2].getType(), JSON::Null);
    EXPECT_TRUE(array.asArray()[3].asBool());

    JSON null;
    null[0];
    EXPECT_EQ(null.getType(), JSON::Array);
    JSON text("x");
    EXPECT_THROW(text[0], JSON::BadType);
}

TEST(JSONAccess, WrongTypesThrowBadTypeWithBothNames)
{
    JSON boolean(true);
    // Being const selects the operator[] that can't build an object, so null["x"] below throws
    // instead of adding "x".
    const JSON null;
    JSON array(JSON::Array);
    JSON object(JSON::Object);
    object["s"] = JSON("text");
    object["n"] = JSON(json_number::fromInteger(1));

    EXPECT_EQ(messageOf<JSON::BadType>([&] { boolean["x"]; }), "Expected type: Object, got: Bool");
    EXPECT_EQ(messageOf<JSON::BadType>([&] { null["x"]; }), "Expected type: Object, got: Null");
    EXPECT_EQ(messageOf<JSON::BadType>([&] { array.erase("x"); }), "Expected type: Object, got: Array");
    EXPECT_EQ(messageOf<JSON::BadType>([&] { object.get<float>("s"); }), "Expected type: Number, got: String");
    EXPECT_EQ(messageOf<JSON::BadType>([&] { object.get<JSON>("s"); }), "Expected type: Object, got: String");
    EXPECT_EQ(messageOf<JSON::BadType>([&] { object.get<std::string>("n"); }), "Expected type: String, got: Number");
    EXPECT_EQ(messageOf<JSON::BadType>([&] { object["n"].asBool(); }), "Expected type: Bool, got: Number");
    EXPECT_EQ(JSON::typeName(6), std::string("(invalid)"));
    // A throwing accessor leaves the value as it was.
    EXPECT_TRUE(boolean.asBool());
}

TEST(JSONAccess, MissingMembersThrowOnlyOnConstAccess)
{
    JSON object(JSON::Object);
    object["three"] = JSON(json_number::fromInteger(3));
    object["s"] = JSON("text");
    object["inner"]["x"] = JSON(false);
    // Looking up "x" through object itself would insert it, and the hasKey check below would then
    // fail.
    const JSON& constObject = object;

    EXPECT_EQ(messageOf<JSON::KeyNotFound>([&] { constObject["x"]; }), "Key \"x\" not found");
    EXPECT_EQ(messageOf<JSON::KeyNotFound>([&] { constObject.get<std::string>("x"); }), "Key \"x\" not found");
    EXPECT_FALSE(constObject.hasKey("x"));
    EXPECT_EQ(constObject.find("x"), nullptr);
    // "three" exists but holds a Number; findString answers null for it instead of throwing
    // BadType.
    EXPECT_EQ(constObject.findString("three"), nullptr);
    ASSERT_NE(constObject.findString("s"), nullptr);
    EXPECT_EQ(*constObject.findString("s"), "text");
    EXPECT_FALSE(JSON(true).hasKey("x"));
    EXPECT_EQ(constObject.get<float>("three"), 3.0f);
    EXPECT_FALSE(constObject.get<JSON>("inner")["x"].asBool());

    EXPECT_FALSE(object.erase("x"));
    EXPECT_TRUE(object.erase("three"));
    EXPECT_EQ(namesOf(object), (std::vector<std::string>{"inner", "s"}));
}

TEST(JSONObject, MembersStaySortedByBytesAndUnique)
{
    JSON object;
    // "a" comes twice, so seven assignments leave six names. Bytes compare as unsigned: "B" (0x42)
    // comes before "a" (0x61), and 0xC3 comes last, where a signed comparison would put it ahead
    // of the letters.
    for (const char* name : {"abc", "a", "B", "ab", "\xC3\xA9", "", "a"})
        object[name] = JSON(name);
    EXPECT_EQ(namesOf(object), (std::vector<std::string>{"", "B", "a", "ab", "abc", "\xC3\xA9"}));

    // Inserting a present name keeps the stored value.
    auto [where, inserted] = object.asObject().emplace(std::string("a"), JSON(false));
    EXPECT_FALSE(inserted);
    EXPECT_EQ(where->second.asString(), "a");

    std::map<std::string, JSON> ordered{{"z", JSON(true)}, {"m", JSON()}};
    EXPECT_EQ(namesOf(JSON(ordered)), (std::vector<std::string>{"m", "z"}));
}

TEST(JSONValue, CopiesAreDeepAndMovesKeepTheType)
{
    JSON original;
    original["list"][1] = JSON("x");
    JSON copy = original;
    copy["list"][1] = JSON("changed");
    EXPECT_EQ(original["list"].asArray()[1].asString(), "x");

    JSON moved = std::move(original);
    // A moved-from object is empty but still an Object, so it can be used again without setting
    // its type.
    EXPECT_EQ(original.getType(), JSON::Object);
    EXPECT_TRUE(original.asObject().empty());
    EXPECT_EQ(moved["list"].asArray().size(), 2u);

    // The two halves differ on purpose, so the checks show that both are carried over separately.
    JSON number(json_number{7, 7.5});
    JSON takesNumber = std::move(number);
    EXPECT_EQ(number.asNumber().i, 7);
    EXPECT_EQ(takesNumber.asNumber().d, 7.5);

    JSON target("old");
    target.moveAssign(JSON("new"));
    EXPECT_EQ(target.asString(), "new");
    target.moveAssign(JSON(true));
    EXPECT_TRUE(target.asBool());
}

TEST(JSONValue, EmptyValuesOfEachType)
{
    EXPECT_FALSE(JSON(JSON::Bool).asBool());
    EXPECT_EQ(JSON(JSON::Number).asNumber().i, 0);
    EXPECT_EQ(JSON(JSON::Number).asNumber().d, 0.0);
    EXPECT_TRUE(JSON(JSON::String).asString().empty());
    EXPECT_TRUE(JSON(JSON::Array).asArray().empty());
    EXPECT_EQ(JSON(JSON::Null).getType(), JSON::Null);
    // The explicit length keeps the zero byte; a plain C string would end after "a".
    EXPECT_EQ(JSON(std::string("a\0b", 3)).asString().size(), 3u);
}

TEST(JSONNumber, DoubleGivesTruncatedClampedInteger)
{
    // Truncation goes towards zero, so -2.9 gives -2 and not -3. A bare cast of the out-of-range
    // values or of NaN below would be undefined behaviour.
    EXPECT_EQ(json_number::fromDouble(-2.9).i, -2);
    EXPECT_EQ(json_number::fromDouble(1e300).i, INT64_MAX);
    EXPECT_EQ(json_number::fromDouble(-1e300).i, INT64_MIN);
    EXPECT_EQ(json_number::fromDouble(std::nan("")).i, 0);
}
