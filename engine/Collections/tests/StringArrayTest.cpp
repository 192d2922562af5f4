// Arrays of engine strings: inline and heap texts survive growth, shifting and
// sorting, and search uses the string equality.
#include "engine/Collections/ObjectArray.h"
#include "engine/Core/String.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Kelvane::Engine {
namespace {

std::vector<std::string> Texts(const BaseArray<String>& _array)
{
    std::vector<std::string> texts;
    for (const String& text : _array)
        texts.emplace_back(text.CStr());
    return texts;
}

// Short texts live inside the string, long ones on the heap: both kinds.
std::string Text(int _i)
{
    std::string text = "text " + std::to_string(_i);
    // Text(3) is "text 3" plus 60 stars, 66 characters; Text(4) is just "text 4".
    return _i % 3 == 0 ? text + std::string(60, '*') : text;
}

TEST(StringArray, GrowthAndShiftsKeepEveryText)
{
    ObjectArray<String> array;
    std::vector<std::string> expected;
    for (int i = 0; i < 100; ++i) {
        array.Add(String(Text(i).c_str()));
        expected.push_back(Text(i));
    }
    array.Insert(0, String(Text(1000).c_str()));
    expected.insert(expected.begin(), Text(1000));
    // Takes out indices 10 to 14, so 101 texts become 96; the vector's erase has an exclusive end,
    // hence 15.
    array.RemoveRange(10, 5);
    expected.erase(expected.begin() + 10, expected.begin() + 15);
    // The last text fills the hole instead of the rest moving down, which the vector imitates by
    // copying its back over index 3 and dropping it.
    array.RemoveAtSwap(3);
    expected[3] = expected.back();
    expected.pop_back();
    EXPECT_EQ(Texts(array), expected);

    ObjectArray<String> copy(array);
    // The source is the array being grown, so its texts must still be readable after the storage
    // moves; 95 entries become 190.
    copy.Append(copy);
    EXPECT_EQ(copy.GetCount(), 2 * array.GetCount());
    EXPECT_EQ(copy[copy.GetCount() - 1], array[array.GetCount() - 1]);
}

TEST(StringArray, SearchBySameBytes)
{
    ObjectArray<String> array;
    for (const char* text : {"blue", "red", "blue", "green"})
        array.Add(String(text));
    EXPECT_EQ(array.IndexOf(String("red")), 1);
    // "re" is only the beginning of "red", so a prefix match would fail here.
    EXPECT_FALSE(array.Contains(String("re")));
    EXPECT_EQ(array.RemoveEvery(String("blue")), 2u);
    EXPECT_EQ(Texts(array), (std::vector<std::string>{"red", "green"}));

    ObjectArray<String> keep;
    keep.Add(String("green"));
    // Expected to return true here, where "red" has to go.
    EXPECT_TRUE(array.RetainAll(keep));
    EXPECT_EQ(Texts(array), (std::vector<std::string>{"green"}));
}

TEST(StringArray, SortsBySignedByteOrder)
{
    ObjectArray<String> array;
    for (const char* text : {"pear", "apple", "\xC3\xA9t\xC3\xA9", "apple pie", "fig", "apple"})
        array.Add(String(text));
    // The accented text begins with byte 0xC3, which is -61 when signed and so sorts before 'a'
    // (97); unsigned bytes would put it last.
    array.Sort([](const String* _a, const String* _b) { return String::Compare(*_a, *_b); });
    EXPECT_EQ(Texts(array), (std::vector<std::string>{"\xC3\xA9t\xC3\xA9", "apple", "apple", "apple pie", "fig", "pear"}));
}

} // namespace
} // namespace Kelvane::Engine
