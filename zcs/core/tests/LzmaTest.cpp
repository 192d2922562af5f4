/*
 * Checks that lzmaCompress and lzmaDecompress undo each other, and that damaged or untruthful
 * payloads are refused. A payload opens with a 13-byte header, five property bytes and then the
 * unpacked length in eight bytes, lowest first. Two helpers read and overwrite that length, which
 * turns a good payload into one that lies about its size. A refusal has to be a std::runtime_error
 * with one fixed text, whatever the damage. The last test trades files with the xz command.
 */
#include "tarnel/modules/io/tests/TempFolder.h"
#include "zcs/core/Lzma.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

namespace {

using zcs::core::lzmaCompress;
using zcs::core::lzmaDecompress;

// Needs at least 13 bytes. For a length of 20000 the bytes 0x20 and 0x4e give 0x20 + 0x4e * 256.
// The cast to uint8_t comes before the widening, because a negative char would otherwise fill the
// higher bits with ones.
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

// Each line ends in the length reached before it, so no two are alike, and the last is cut to give
// exactly _length characters.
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
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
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

// An exception of another type is not caught here and fails the calling test.
void expectRefused(const std::string& _payload, uint64_t _limit, const char* _what)
{
    try {
        lzmaDecompress(_payload, _limit);
        ADD_FAILURE() << "accepted " << _what;
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "invalid format") << _what;
    }
}

TEST(LzmaPayload, RefusesWhatCannotGiveItsDeclaredLength)
{
    using zcs::core::kMaxUnpackedLength;
    const std::string input = sampleText(20000);
    std::string unknown = lzmaCompress("data");
    setLengthField(unknown, UINT64_MAX);
    std::string oversized = lzmaCompress("data");
    setLengthField(oversized, kMaxUnpackedLength + 1);
    std::string cut = lzmaCompress(input);
    cut.resize(cut.size() / 2);
    std::string badProperties = lzmaCompress(input);
    // The first byte packs (pb * 5 + lp) * 9 + lc: 93, or 0x5d, for the usual settings and 224 at
    // most, so 255 stands for no valid combination.
    badProperties[0] = '\xff';
    std::string longer = lzmaCompress(input);
    // The end marker follows 20000 bytes of text, one short of the length now declared.
    setLengthField(longer, input.size() + 1);
    // 24 bytes that declare 256 MiB: refused without making the buffer.
    const std::string forged("\x5d\x00\x00\x80\x00\x00\x00\x00\x10\x00\x00\x00\x00\x00\x30\xc1\xfb\xff\xff\xff\xe0"
                             "\x00\x00\x00",
                             24);
    const struct {
        std::string payload;
        uint64_t limit;
        const char* what;
    } cases[] = {{std::string("\x5d\x00\x40", 3), kMaxUnpackedLength, "a short header"},
                 {unknown, kMaxUnpackedLength, "an unknown length"},
                 {oversized, kMaxUnpackedLength, "a length over the most"},
                 {lzmaCompress(input), input.size() - 1, "a length over the caller's limit"},
                 {cut, kMaxUnpackedLength, "a stream cut short"},
                 {badProperties, kMaxUnpackedLength, "damaged properties"},
                 {longer, kMaxUnpackedLength, "a length past the end marker"},
                 {forged, kMaxUnpackedLength, "a forged length"}};
    for (const auto& entry : cases)
        expectRefused(entry.payload, entry.limit, entry.what);
    // The limit is inclusive: 20000 bytes pass under a limit of 20000, while 19999 was refused
    // above.
    EXPECT_EQ(lzmaDecompress(lzmaCompress(input), input.size()), input);
}

TEST(LzmaPayload, AForgedDictionarySizeCostsNothing)
{
    const std::string input = sampleText(20000);
    std::string hugeDictionary = lzmaCompress(input);
    // Bytes 1 to 4 hold the dictionary size, which becomes 4 GiB less one; byte 0 stays, so the
    // other properties remain valid.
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
    // The status is non-zero when xz is missing or rejects the file, so this test needs xz on the
    // path.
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
