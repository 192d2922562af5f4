/*
 * Writes small save files into temporary folders and checks their bytes, what reading them back
 * gives and what happens to the backup beside them. A first write creates the file, and a second
 * one with other text turns that file into the ".bak" copy, so most tests write twice before they
 * do harm. The harm is done with TempFolders::Put, which goes around SaveFile and so leaves the
 * backup as it was. A read then has to return the older text, and several tests capture stderr to
 * see that the damage was reported.
 */
#include "source/TQNUsers/Save/SaveFile.h"

#include "engine/IO/tests/TempFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <utility>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Testing::TempFolders;

// GoogleTest builds a new fixture for each test. SaveFile takes the bare file name, while Path
// gives the location of the same file for direct access to its bytes.
struct ScrambledFiles : ::testing::Test {
    TempFolders folders;
    std::filesystem::path Path(const char* _name) const { return folders.Documents() / _name; }
};

TEST_F(ScrambledFiles, HeaderScrambledTextAndCheckValue)
{
    const std::string text = R"({"gold": {"value": 120}})";
    ASSERT_TRUE(SaveFile::WriteEncryptedFile("profile.enc", text));
    const std::string bytes = TempFolders::Get(Path("profile.enc"));
    // The layout is a 10-byte header, the scrambled text at its own length, then a 4-byte check
    // value. This text has 24 characters, so the file has 38 bytes.
    ASSERT_EQ(bytes.size(), 10 + text.size() + 4);
    EXPECT_EQ(bytes.substr(0, 4), "FZSV");
    // Bytes 4 and 5 hold 1 and bytes 6 to 9 the text length, both low byte first. One character
    // followed by three zeros is enough for the length only while the text is shorter than 256
    // bytes. The explicit size 2 keeps the zero byte, at which a plain C string would end.
    EXPECT_EQ(bytes.substr(4, 6), std::string("\x01\x00", 2) + char(text.size()) + std::string(3, '\0'));
    EXPECT_EQ(bytes.find("gold"), std::string::npos) << "the text is not in the clear";

    const std::string key = SaveFile::GetSaveFileKey();
    // The check value is the XOR of the scrambled bytes, each widened with its sign: a byte of
    // 0x80 counts as 0xFFFFFF80 and so flips the upper 24 bits too. Without the int8_t cast the
    // result would depend on whether char is signed on the platform.
    int32_t check = 0;
    for (size_t i = 0; i < text.size(); ++i)
        check ^= int32_t(int8_t(text[i] ^ key[i % key.size()]));
    // Reading the tail as unsigned bytes keeps a value of 0x80 or more from spreading its sign
    // over the other bytes when they are joined.
    const auto* tail = reinterpret_cast<const uint8_t*>(bytes.data() + bytes.size() - 4);
    EXPECT_EQ(uint32_t(tail[0] | tail[1] << 8 | tail[2] << 16 | uint32_t(tail[3]) << 24), uint32_t(check));

    std::string read;
    ASSERT_TRUE(SaveFile::ReadEncryptedFile("profile.enc", read));
    EXPECT_EQ(read, text);
    ASSERT_TRUE(SaveFile::WriteEncryptedFile("empty.enc", ""));
    // The old content proves that reading an empty text succeeds and overwrites the result, unlike
    // a failed read, which leaves it alone.
    read = "x";
    EXPECT_TRUE(SaveFile::ReadEncryptedFile("empty.enc", read));
    EXPECT_EQ(read, "");
}

TEST_F(ScrambledFiles, TheKeyIsASetting)
{
    ASSERT_TRUE(SaveFile::WriteEncryptedFile("a.enc", "same text"));
    ::setenv("KELVANE_SAVE_KEY", "another key", 1);
    // A key has already been used for a.enc by now, so this holds only if the environment is
    // looked up again on later calls.
    EXPECT_EQ(SaveFile::GetSaveFileKey(), "another key");
    ASSERT_TRUE(SaveFile::WriteEncryptedFile("b.enc", "same text"));
    std::string read;
    EXPECT_TRUE(SaveFile::ReadEncryptedFile("b.enc", read));
    EXPECT_EQ(read, "same text");
    // The check value guards against damage, not against another key: the bytes
    // are whole but unscramble to something else, which the JSON reader rejects.
    EXPECT_TRUE(SaveFile::ReadEncryptedFile("a.enc", read));
    EXPECT_NE(read, "same text");
    ::unsetenv("KELVANE_SAVE_KEY");
    // Equal text under two keys gives different files.
    EXPECT_NE(TempFolders::Get(Path("a.enc")), TempFolders::Get(Path("b.enc")));
}

TEST_F(ScrambledFiles, MissingOrEmptyFilesReadAsNothing)
{
    std::string read = "kept";
    EXPECT_FALSE(SaveFile::ReadEncryptedFile("none.enc", read));
    TempFolders::Put(Path("zero.enc"), "");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveFile::ReadEncryptedFile("zero.enc", read));
    // Neither the missing file nor the empty one touched the caller's string.
    EXPECT_EQ(read, "kept");
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("zero.enc is damaged: the file is empty"), std::string::npos);

    // An empty file with a whole backup is damage: the backup is read, and said so.
    ASSERT_TRUE(SaveFile::WriteEncryptedFile("cut.enc", "first"));
    // This write makes "first" the backup, which is what the read below must find once the file
    // itself is emptied.
    ASSERT_TRUE(SaveFile::WriteEncryptedFile("cut.enc", "second"));
    TempFolders::Put(Path("cut.enc"), "");
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(SaveFile::ReadEncryptedFile("cut.enc", read));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(read, "first");
    EXPECT_NE(log.find("cut.enc is damaged: the file is empty"), std::string::npos) << log;
    EXPECT_NE(log.find("cut.enc: using its backup"), std::string::npos) << log;
}

// The bytes of _bytes with those at _a and _b XORed with _mask, or swapped when _mask is 0.
std::string Damage(std::string _bytes, size_t _a, size_t _b, char _mask)
{
    // Both kinds of damage leave the XOR of all bytes as it was: swapping only changes the order,
    // and (a ^ m) ^ (b ^ m) equals a ^ b. The two positions must differ, since applying the mask
    // twice to one byte would restore it.
    if (_mask == 0) {
        std::swap(_bytes[_a], _bytes[_b]);
    } else {
        _bytes[_a] = char(_bytes[_a] ^ _mask);
        _bytes[_b] = char(_bytes[_b] ^ _mask);
    }
    return _bytes;
}

// Damage that keeps the XOR check value: the content check line catches it, and catches
// damage to itself; a file written before the line existed still reads.
TEST_F(ScrambledFiles, TheContentCheckCatchesDamageTheCheckValueMisses)
{
    const std::string older = R"({"gold":{"value":40},"n":10})";
    const std::string newer = R"({"gold":{"value":70},"n":12})";
    ASSERT_TRUE(SaveFile::WriteEncryptedJson("c.enc", older, {}));
    // The second write leaves gold 40 in the backup and gold 70 in the file, so the value read
    // later tells which of the two was used.
    ASSERT_TRUE(SaveFile::WriteEncryptedJson("c.enc", newer, {}));
    const std::string bytes = TempFolders::Get(Path("c.enc"));
    std::string text;
    std::string problem;
    ASSERT_TRUE(SaveFile::DecodeEncryptedBytes(bytes, text, problem));
    // WriteEncryptedJson appends the check line to the text before scrambling, so decoding the
    // bytes still shows it, starting right where the JSON ends.
    ASSERT_EQ(text.rfind("\n#check ", std::string::npos), newer.size()) << text;
    // Digits that stay digits: gold 70 becomes 79 and n 12 becomes 82, or n 21.
    const size_t zero = 10 + newer.find("70") + 1;
    const size_t one = 10 + newer.find("12");
    const size_t line = 10 + newer.size();
    // The last byte of the text, just before the four bytes of the check value.
    const size_t last = bytes.size() - 5;
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"two digits XOR 0x09", Damage(bytes, zero, one, 0x09)},
        {"two adjacent bytes swapped", Damage(bytes, one, one + 1, 0)},
        {"the check line's digits", Damage(bytes, last - 1, last, 0x01)},
        {"the check line's mark", Damage(bytes, line + 1, line + 2, 0x01)},
        {"the line break before it", Damage(bytes, line, last, 0x01)},
    };
    for (const auto& c : cases) {
        // Decoding must still succeed here. If the check value already caught the damage, the case
        // would say nothing about the content check.
        ASSERT_TRUE(SaveFile::DecodeEncryptedBytes(c.bytes, text, problem)) << c.what << ": the check value holds";
        TempFolders::Put(Path("c.enc"), c.bytes);
        Json::Value value;
        ::testing::internal::CaptureStderr();
        // The read as a whole succeeds although the file is refused, because the backup takes its
        // place; only the log and the value 40 show the difference.
        ASSERT_TRUE(SaveFile::ReadEncryptedJson("c.enc", value)) << c.what;
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(value["gold"]["value"].asInt(), 40) << c.what << ": not the backup";
        EXPECT_NE(log.find("save file c.enc "), std::string::npos) << c.what << "\n" << log;
        EXPECT_NE(log.find("c.enc: using its backup"), std::string::npos) << c.what << "\n" << log;
    }

    // WriteEncryptedFile stores the text as given, without a check line, and so produces a file of
    // the older kind.
    ASSERT_TRUE(SaveFile::WriteEncryptedFile("old.enc", older));
    Json::Value value;
    ASSERT_TRUE(SaveFile::ReadEncryptedJson("old.enc", value));
    EXPECT_EQ(value["n"].asInt(), 10);
}

// A whole file of another kind (another save's file copied over it) is refused like
// damage, and never becomes the backup.
TEST_F(ScrambledFiles, AFileTheCheckRefusesNeitherLoadsNorReplacesTheBackup)
{
    // The problem text is filled in on success as well; the returned bool carries the verdict.
    const SaveFile::JsonCheck hasGold = [](const Json::Value& _value, std::string& _problem) {
        _problem = "is not a purse: it has no gold";
        return _value.isMember("gold");
    };
    ASSERT_TRUE(SaveFile::WriteEncryptedJson("purse.enc", R"({"gold":1})", hasGold));
    ASSERT_TRUE(SaveFile::WriteEncryptedJson("purse.enc", R"({"gold":2})", hasGold));
    ASSERT_TRUE(SaveFile::WriteEncryptedFile("settings.enc", R"({"isMusicOn":true})"));
    // The settings file is whole and holds valid JSON, so only hasGold can tell that it is not a
    // purse. At this point the backup holds gold 1.
    TempFolders::Put(Path("purse.enc"), TempFolders::Get(Path("settings.enc")));

    // Two starts, each loading and saving what it loaded.
    for (int start = 0; start < 2; ++start) {
        Json::Value value;
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(SaveFile::ReadEncryptedJson("purse.enc", value, hasGold));
        const std::string log = ::testing::internal::GetCapturedStderr();
        // The first start finds the foreign file and falls back to gold 1, then saves gold 3. The
        // second start reads that 3 from the file itself.
        EXPECT_EQ(value["gold"].asInt(), start == 0 ? 1 : 3);
        if (start == 0) {
            EXPECT_NE(log.find("purse.enc is not a purse: it has no gold"), std::string::npos) << log;
            ::testing::internal::CaptureStderr();
            ASSERT_TRUE(SaveFile::WriteEncryptedJson("purse.enc", R"({"gold":3})", hasGold));
            const std::string written = ::testing::internal::GetCapturedStderr();
            EXPECT_NE(written.find("purse.enc is not a purse: it has no gold; it is not kept as the backup"),
                      std::string::npos)
                << written;
        }
    }
    // With the file gone the read can only come from the backup. It must still be the gold 1 of
    // the first save, neither the settings nor the replaced file.
    std::filesystem::remove(Path("purse.enc"));
    Json::Value backup;
    ASSERT_TRUE(SaveFile::ReadEncryptedJson("purse.enc", backup, hasGold));
    EXPECT_EQ(backup["gold"].asInt(), 1) << "the good backup was replaced";
}

// A save of the text the file holds already writes nothing (the file, by its inode, and its
// backup stay); a changed text is written, the file before it becoming the backup.
TEST_F(ScrambledFiles, ASaveOfUnchangedTextLeavesTheFileAndItsBackupAlone)
{
    using Write = bool (*)(const Engine::String& _path, const std::string& _text);
    // A lambda without captures converts to a plain function pointer, which lets the JSON writer,
    // called here with no check, share the signature of the plain one.
    const std::pair<const char*, Write> writers[] = {
        {"plain.enc", &SaveFile::WriteEncryptedFile},
        {"checked.enc",
         [](const Engine::String& _path, const std::string& _text) {
             return SaveFile::WriteEncryptedJson(_path, _text, {});
         }},
    };
    const auto inode = [](const std::filesystem::path& _path) {
        struct stat status {};
        // 0 stands for a file that cannot be examined, so a missing backup is told apart from an
        // existing one.
        return ::stat(_path.c_str(), &status) == 0 ? status.st_ino : ino_t(0);
    };
    for (const auto& [name, write] : writers) {
        SCOPED_TRACE(name);
        const std::filesystem::path file = Path(name);
        const std::filesystem::path backup = Path((std::string(name) + ".bak").c_str());
        ASSERT_TRUE(write(name, R"({"n":1})"));
        // Two different texts are needed before the unchanged save, otherwise there would be no
        // backup whose inode could be compared.
        ASSERT_TRUE(write(name, R"({"n":2})"));
        const ino_t written = inode(file);
        const ino_t kept = inode(backup);
        ASSERT_NE(kept, ino_t(0));
        ASSERT_TRUE(write(name, R"({"n":2})"));
        EXPECT_EQ(inode(file), written) << "the unchanged save was written again";
        EXPECT_EQ(inode(backup), kept) << "the backup was replaced by the same text";

        ASSERT_TRUE(write(name, R"({"n":3})"));
        EXPECT_NE(inode(file), written);
        // The backup carries the inode the file had before, so the old file was moved there and
        // not copied.
        EXPECT_EQ(inode(backup), written) << "the file before the change is the backup";
        Json::Value value;
        ASSERT_TRUE(SaveFile::ReadEncryptedJson(name, value));
        EXPECT_EQ(value["n"].asInt(), 3);
    }
}

TEST_F(ScrambledFiles, ADamagedFileFallsBackToTheBackupOfTheLastWholeFile)
{
    ASSERT_TRUE(SaveFile::WriteEncryptedFile("p.enc", R"({"n": 1})"));
    ASSERT_TRUE(SaveFile::WriteEncryptedFile("p.enc", R"({"n": 2})"));
    std::string bytes = TempFolders::Get(Path("p.enc"));
    // One kind of damage each: the last byte cut off, a byte too many, a wrong mark at the start,
    // the number 2 where the header has 1, and one flipped bit in the third byte of the text
    // (position 12), which the check value catches.
    const std::string cases[] = {bytes.substr(0, bytes.size() - 1), bytes + "x", "XXXX" + bytes.substr(4),
                                 bytes.substr(0, 4) + std::string("\x02\x00", 2) + bytes.substr(6),
                                 bytes.substr(0, 12) + char(bytes[12] ^ 0x20) + bytes.substr(13)};
    for (const std::string& damaged : cases) {
        TempFolders::Put(Path("p.enc"), damaged);
        std::string read;
        ASSERT_TRUE(SaveFile::ReadEncryptedFile("p.enc", read));
        EXPECT_EQ(read, R"({"n": 1})");
    }
    // Writing over a damaged file keeps the whole backup instead of the damage.
    ASSERT_TRUE(SaveFile::WriteEncryptedFile("p.enc", R"({"n": 3})"));
    // Ruining the file just written forces the next read to the backup. It yields 1, so the
    // damaged file overwritten a moment ago did not take the backup's place.
    TempFolders::Put(Path("p.enc"), "garbage");
    Json::Value value;
    ASSERT_TRUE(SaveFile::ReadEncryptedJson("p.enc", value));
    EXPECT_EQ(value["n"].asInt(), 1);
}

TEST_F(ScrambledFiles, TextThatIsNotJsonFallsBackToTheBackup)
{
    ASSERT_TRUE(SaveFile::WriteEncryptedFile("j.enc", R"({"n": 1})"));
    // The writer does not look at the text, so this file is whole in every byte and fails only
    // when its JSON is parsed.
    ASSERT_TRUE(SaveFile::WriteEncryptedFile("j.enc", R"({"n": )"));
    Json::Value value;
    ASSERT_TRUE(SaveFile::ReadEncryptedJson("j.enc", value));
    EXPECT_EQ(value["n"].asInt(), 1);
    std::filesystem::remove(Path("j.enc.bak"));
    // With no backup left there is nothing to fall back to, and the read fails.
    EXPECT_FALSE(SaveFile::ReadEncryptedJson("j.enc", value));
}

TEST_F(ScrambledFiles, AFileAndABackupThatAreNotJsonAreEachNamedInTheirOwnError)
{
    ASSERT_TRUE(SaveFile::WriteEncryptedFile("k.enc", R"({"n": )"));
    // An array is valid JSON but is refused too, as a save has to be an object. The broken text
    // before it has become the backup, so both candidates fail.
    ASSERT_TRUE(SaveFile::WriteEncryptedFile("k.enc", R"([1])"));
    Json::Value value;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveFile::ReadEncryptedJson("k.enc", value));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("k.enc does not hold valid JSON"), std::string::npos) << log;
    EXPECT_NE(log.find("k.enc.bak does not hold valid JSON"), std::string::npos) << log;
}

} // namespace
} // namespace Kelvane::Fizzgrove
