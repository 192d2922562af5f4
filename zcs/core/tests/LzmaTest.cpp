#include "tarnel/modules/io/tests/TempFolder.h"
#include "zcs/core/Lzma.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

namespace {

using zcs::core::lzmaCompress;
using zcs::core::lzmaDecompress;

uint64_t lengthField(const std::string& _payload)
{
    uint64_t length = 0;
    for (int i = 0; i < 8; ++i)
        length |= uint64_t(static_cast<uint8_t>(_payload[5 + i])) << (8 * i);
    return length;
}

void setLengthField(std::string& _payload, uint64_t _length)
{
    for (int i = 0; i < 8; ++i)
        _payload[5 + i] = static_cast<char>(_length >> (8 * i));
}

std::string sampleText(std::size_t _length)
{
    std::string text;
    while (text.size() < _length)
        text += "the quick brown fox jumps over the lazy dog " + std::to_string(text.size()) + "\n";
    text.resize(_length);
    return text;
}

TEST(LzmaPayload, EmptyInputIsAHeaderAndAnEndMarker)
{
    const std::string payload = lzmaCompress("");
    ASSERT_GT(payload.size(), 13u);
    EXPECT_LT(payload.size(), 32u);
    EXPECT_EQ(lengthField(payload), 0u);
    // lc 3, lp 0, pb 2 and a 16 KiB dictionary.
    EXPECT_EQ(payload.substr(0, 5), std::string("\x5d\x00\x40\x00\x00", 5));
    EXPECT_EQ(lzmaDecompress(payload), "");
}

TEST(LzmaPayload, RoundTripsAnyBytes)
{
    std::mt19937 random(3);
    std::vector<std::string> inputs = {std::string(1, '\0'), std::string(5000, '\0'), sampleText(100000)};
    for (std::size_t length : {1, 2, 13, 255, 4096, 70000}) {
        std::string bytes(length, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random());
        inputs.push_back(bytes);
    }
    for (const std::string& input : inputs) {
        const std::string payload = lzmaCompress(input);
        EXPECT_EQ(lengthField(payload), input.size());
        EXPECT_EQ(lzmaDecompress(payload), input) << input.size();
    }
}

TEST(LzmaPayload, RefusesAShortHeaderAnUnknownLengthAndAnOversizedOne)
{
    std::string unknown = lzmaCompress("data");
    setLengthField(unknown, UINT64_MAX);
    std::string oversized = lzmaCompress("data");
    setLengthField(oversized, zcs::core::kMaxUnpackedLength + 1);
    for (const std::string& payload : {std::string("\x5d\x00\x40", 3), unknown, oversized}) {
        try {
            lzmaDecompress(payload);
            ADD_FAILURE() << "accepted " << payload.size() << " bytes";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "invalid format");
        }
    }
}

TEST(LzmaPayload, ADamagedStreamKeepsTheDeclaredLength)
{
    const std::string input = sampleText(20000);
    std::string cut = lzmaCompress(input);
    cut.resize(cut.size() / 2);
    const std::string output = lzmaDecompress(cut);
    ASSERT_EQ(output.size(), input.size());
    EXPECT_EQ(output.substr(0, 100), input.substr(0, 100));

    std::string badProperties = lzmaCompress(input);
    badProperties[0] = '\xff';
    EXPECT_EQ(lzmaDecompress(badProperties), std::string(input.size(), '\0'));

    // A forged dictionary size costs nothing beyond the output.
    std::string hugeDictionary = lzmaCompress(input);
    for (int i = 1; i < 5; ++i)
        hugeDictionary[i] = '\xff';
    EXPECT_EQ(lzmaDecompress(hugeDictionary), input);
}

// The stream is the one xz reads and writes in its .lzma form; xz itself writes an
// unknown length, which the payload gets in its place.
TEST(LzmaPayload, InteroperatesWithXz)
{
    TempFolder folder;
    const std::string input = sampleText(50000);
    TempFolder::writeFile(folder / "ours.lzma", lzmaCompress(input));
    ASSERT_EQ(std::system(("xz --format=lzma -d -c " + (folder / "ours.lzma") + " > " + (folder / "ours")).c_str()), 0);
    EXPECT_EQ(TempFolder::readFile(folder / "ours"), input);

    TempFolder::writeFile(folder / "theirs", input);
    ASSERT_EQ(std::system(("xz --format=lzma -z -c " + (folder / "theirs") + " > " + (folder / "theirs.lzma")).c_str()),
              0);
    std::string payload = TempFolder::readFile(folder / "theirs.lzma");
    ASSERT_EQ(lengthField(payload), UINT64_MAX);
    setLengthField(payload, input.size());
    EXPECT_EQ(lzmaDecompress(payload), input);
}

} // namespace
