#include "source/TQNUsers/Save/SaveFile.h"

#include "engine/IO/tests/TempFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Testing::TempFolders;

struct ScrambledFiles : ::testing::Test {
    TempFolders folders;
    std::filesystem::path Path(const char* _name) const { return folders.Documents() / _name; }
};

TEST_F(ScrambledFiles, HeaderScrambledTextAndCheckValue)
{
    const std::string text = R"({"gold": {"value": 120}})";
    ASSERT_TRUE(SaveFile::WriteEncryptedFile("profile.enc", text));
    const std::string bytes = TempFolders::Get(Path("profile.enc"));
    ASSERT_EQ(bytes.size(), 10 + text.size() + 4);
    EXPECT_EQ(bytes.substr(0, 4), "FZSV");
    EXPECT_EQ(bytes.substr(4, 6), std::string("\x01\x00", 2) + char(text.size()) + std::string(3, '\0'));
    EXPECT_EQ(bytes.find("gold"), std::string::npos) << "the text is not in the clear";

    const std::string key = SaveFile::GetSaveFileKey();
    int32_t check = 0;
    for (size_t i = 0; i < text.size(); ++i)
        check ^= int32_t(int8_t(text[i] ^ key[i % key.size()]));
    const auto* tail = reinterpret_cast<const uint8_t*>(bytes.data() + bytes.size() - 4);
    EXPECT_EQ(uint32_t(tail[0] | tail[1] << 8 | tail[2] << 16 | uint32_t(tail[3]) << 24), uint32_t(check));

    std::string read;
    ASSERT_TRUE(SaveFile::ReadEncryptedFile("profile.enc", read));
    EXPECT_EQ(read, text);
    ASSERT_TRUE(SaveFile::WriteEncryptedFile("empty.enc", ""));
    read = "x";
    EXPECT_TRUE(SaveFile::ReadEncryptedFile("empty.enc", read));
    EXPECT_EQ(read, "");
}

TEST_F(ScrambledFiles, TheKeyIsASetting)
{
    ASSERT_TRUE(SaveFile::WriteEncryptedFile("a.enc", "same text"));
    ::setenv("KELVANE_SAVE_KEY", "another key", 1);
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
    EXPECT_NE(TempFolders::Get(Path("a.enc")), TempFolders::Get(Path("b.enc")));
}

TEST_F(ScrambledFiles, MissingOrEmptyFilesReadAsNothing)
{
    std::string read = "kept";
    EXPECT_FALSE(SaveFile::ReadEncryptedFile("none.enc", read));
    TempFolders::Put(Path("zero.enc"), "");
    EXPECT_FALSE(SaveFile::ReadEncryptedFile("zero.enc", read));
    EXPECT_EQ(read, "kept");
}

TEST_F(ScrambledFiles, ADamagedFileFallsBackToTheBackupOfTheLastWholeFile)
{
    ASSERT_TRUE(SaveFile::WriteEncryptedFile("p.enc", R"({"n": 1})"));
    ASSERT_TRUE(SaveFile::WriteEncryptedFile("p.enc", R"({"n": 2})"));
    std::string bytes = TempFolders::Get(Path("p.enc"));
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
    TempFolders::Put(Path("p.enc"), "garbage");
    Json::Value value;
    ASSERT_TRUE(SaveFile::ReadEncryptedJson("p.enc", value));
    EXPECT_EQ(value["n"].asInt(), 1);
}

TEST_F(ScrambledFiles, TextThatIsNotJsonFallsBackToTheBackup)
{
    ASSERT_TRUE(SaveFile::WriteEncryptedFile("j.enc", R"({"n": 1})"));
    ASSERT_TRUE(SaveFile::WriteEncryptedFile("j.enc", R"({"n": )"));
    Json::Value value;
    ASSERT_TRUE(SaveFile::ReadEncryptedJson("j.enc", value));
    EXPECT_EQ(value["n"].asInt(), 1);
    std::filesystem::remove(Path("j.enc.bak"));
    EXPECT_FALSE(SaveFile::ReadEncryptedJson("j.enc", value));
}

TEST_F(ScrambledFiles, AFileAndABackupThatAreNotJsonAreEachNamedInTheirOwnError)
{
    ASSERT_TRUE(SaveFile::WriteEncryptedFile("k.enc", R"({"n": )"));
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
