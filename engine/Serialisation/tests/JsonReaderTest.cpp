/*
 * Checks how an object fills its members from parsed JSON, and how the JSON parser and writer
 * behave on their own. A reader test parses a literal into a tree, gives the reader a plain
 * pointer to it and lets the record ask for its members key by key. The test keeps the tree and
 * declares it before the reader, so it outlives it.
 */
#include "engine/Serialisation/JsonReader.h"
#include "engine/Serialisation/JsonText.h"
#include "engine/Serialisation/JsonValue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace Kelvane::Engine;

namespace {

std::unique_ptr<JsonValue> Parse(const char* _text)
{
    String error;
    std::unique_ptr<JsonValue> tree(ParseJsonText(_text, std::strlen(_text), error));
    EXPECT_NE(tree, nullptr) << error.CStr();
    return tree;
}

struct Record : Zov::IDescribable {
    // The defaults differ from the values in the JSON below, so a member left alone can be told
    // from one that was read.
    int32_t a = -1;
    String b;
    int32_t c = 42;
    float f = -1.0f;
    std::vector<int32_t> list;
    bool listPresent = true;

    void Describe(Zov::Encoder& _encoder) override
    {
        if (!_encoder.BeginObject())
            return;
        _encoder.SetKey(String("a"));
        _encoder.Read(a);
        _encoder.SetKey(String("b"));
        _encoder.Read(b);
        _encoder.SetKey(String("c"));
        _encoder.Read(c);
        _encoder.SetKey(String("f"));
        _encoder.Read(f);
        _encoder.SetKey(String("list"));
        // The count goes in as the current size and comes back as the array's length, or negative
        // when the key holds no array; then the list keeps its size and EndArray is not called.
        int32_t count = int32_t(list.size());
        _encoder.BeginArray(count);
        listPresent = count >= 0;
        if (listPresent) {
            list.resize(size_t(count));
            for (int32_t& value : list)
                _encoder.Read(value);
            _encoder.EndArray();
        }
        _encoder.EndObject();
    }
};

} // namespace

TEST(JsonReader, FillsMembersAndLeavesMissingScalarsAlone)
{
    auto tree = Parse(R"({"a": 1, "b": "x", "f": 2, "list": [5, 6, 7]})");
    Record record;
    Zov::JsonReader reader(tree.get());
    reader.Describe(record);
    EXPECT_EQ(record.a, 1);
    EXPECT_STREQ(record.b.CStr(), "x");
    EXPECT_EQ(record.c, 42);      // missing scalar: unchanged, not counted
    EXPECT_EQ(record.f, -1.0f);   // an integer is not a float
    EXPECT_EQ(record.list, (std::vector<int32_t>{5, 6, 7}));
    EXPECT_EQ(reader.GetErrorCount(), 0u);
}

TEST(JsonReader, MissingAndMistypedContainersAreRecorded)
{
    auto tree = Parse(R"({"a": 1, "k": 5})");
    Record record;
    Zov::JsonReader reader(tree.get());
    reader.Describe(record);
    EXPECT_FALSE(record.listPresent);
    // Of the absent keys b, c, f and list, just the array is counted.
    EXPECT_EQ(reader.GetErrorCount(), 1u);
    EXPECT_STREQ(reader.GetLastError().m_Message.CStr(), "Missing JSON Key: list. Expected JSON array");
    EXPECT_EQ(reader.GetLastError().m_Status, 0);

    Zov::JsonReader nested(tree.get());
    ASSERT_TRUE(nested.BeginObject());
    nested.SetKey(String("k"));
    EXPECT_FALSE(nested.BeginObject());
    // A key that exists but holds the wrong type adds the found member to the message.
    EXPECT_STREQ(nested.GetLastError().m_Message.CStr(), "Missing JSON Key: k. Expected JSON object. Got \"k\":5");
}

TEST(JsonReader, MapsAndRootContainersByEmptyKey)
{
    auto tree = Parse(R"({"x": 1, "y": 2})");
    Zov::JsonReader reader(tree.get());
    int32_t count = 0;
    ASSERT_TRUE(reader.BeginMap(count));
    ASSERT_EQ(count, 2);
    int32_t values[2] = {};
    for (int32_t& value : values)
        reader.Read(value);
    EXPECT_STREQ(reader.GetKey().CStr(), "y");
    reader.EndMap();
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 2);

    // Reading past the count gets nothing instead of running off the array.
    auto array = Parse("[true, false]");
    Zov::JsonReader arrayReader(array.get());
    arrayReader.BeginArray(count);
    EXPECT_EQ(count, 2);
    // The first two flags start as the opposite of what the array holds; the third starts true to
    // show that a read past the end leaves it alone.
    bool flags[3] = {false, true, true};
    for (bool& flag : flags)
        arrayReader.Read(flag);
    EXPECT_TRUE(flags[0]);
    EXPECT_FALSE(flags[1]);
    EXPECT_TRUE(flags[2]);
}

TEST(JsonText, CompactValidJsonOut)
{
    auto tree = Parse(R"({"n": 3, "a": [true, null], "h": 0.5, "t": 3.0, "s": "q\"\\\n"})");
    // Members come in key order.
    EXPECT_STREQ(tree->ToJsonText().CStr(), R"({"a":[true,null],"h":0.5,"n":3,"s":"q\"\\\u000a","t":3})");
    String error;
    String text = tree->ToJsonText();
    std::unique_ptr<JsonValue> again(ParseJsonText(text.CStr(), text.NumBytes(), error));
    ASSERT_NE(again, nullptr) << error.CStr();
    EXPECT_STREQ(again->ToJsonText().CStr(), text.CStr());
}

TEST(JsonText, MalformedOrDeepDocumentsFailCleanly)
{
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    // In order: a missing value, text after the end, a repeated key, NUL in a key, NUL in a
    // string, and 5000 nested arrays. The explicit length carries the text past the NUL, where a
    // plain C string would end.
    for (const std::string& text : {std::string("{\"a\": }"), std::string("{\"a\":1} x"), std::string("{\"a\":1,\"a\":2}"),
                                   std::string("{\"a\0\":1}", 9), std::string("[\"x\\u0000y\"]"), deep}) {
        String error;
        EXPECT_EQ(ParseJsonText(text.data(), text.size(), error), nullptr) << text.substr(0, 20);
        EXPECT_FALSE(error.IsEmpty());
    }
}
