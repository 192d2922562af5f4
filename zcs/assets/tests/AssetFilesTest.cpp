/*
 * Tests which names are accepted as paths below the asset folder, and how checksums are computed,
 * recorded and looked up. Files are written by their app data path while Checksum takes names
 * relative to assets_service, so "assets_service/sum" and "sum" mean the same file. Records are
 * read both through Checksum::get() and straight from the setting "assets#<name>", which tells
 * what is stored from what is reported.
 */
#include "tarnel/modules/io/AppDataFileSystem.h"
#include "tarnel/modules/io/BasicFileSystem.h"
#include "zcs/assets/AssetFiles.h"
#include "zcs/assets/Checksum.h"
#include "zcs/core/CloudSettings.h"
#include "zcs/core/Exception.h"
#include "zcs/core/MD5.h"
#include "zcs/core/tests/CloudTestSupport.h"

namespace {

using zcs::assets::Checksum;

void writeAppDataFile(const std::string& _relative, const std::string& _content)
{
    io::BasicFileSystem::createParentDirectories(io::AppDataFileSystem::abspath(_relative));
    TempFolder::writeFile(io::AppDataFileSystem::abspath(_relative), _content);
}

TEST(AssetNames, OnlyRelativePathsBelowTheFolderAreSafe)
{
    // "..a" passes because only a whole ".." component climbs. The last name needs its explicit
    // length: built from the literal alone it would end at the zero byte and be the accepted name
    // "a".
    const struct {
        std::string name;
        bool safe;
    } cases[] = {
        {"a", true},
        {"levels/pack-1.dz", true},
        {"..a", true},
        {"", false},
        {"..", false},
        {"../x", false},
        {"a/../../x", false},
        {"/etc/x", false},
        {"a//b", false},
        {"a/", false},
        {"./a", false},
        {"a\\b", false},
        {"c:x", false},
        {std::string("a\0b", 3), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zcs::assets::isSafeAssetName(c.name), c.safe) << c.name;
    EXPECT_EQ(zcs::assets::assetFile("levels/x"), "assets_service/levels/x");
    EXPECT_THROW(zcs::assets::assetFile("../x"), zcs::Exception);
}

TEST(AssetChecksums, RecordsCountOnlyWhileTheirFileExists)
{
    writeAppDataFile("assets_service/sum", "abc");
    EXPECT_EQ(Checksum::calculate("sum"), "900150983cd24fb0d6963f7d28e17f72");
    // calculate() only returns the digest; without set() there is no record to find.
    EXPECT_EQ(Checksum::get("sum"), "");

    Checksum::set("sum", "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(zcs::core::CloudSettings::get("assets#sum"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Checksum::get("sum"), "900150983cd24fb0d6963f7d28e17f72");

    // Losing the file hides the record from get() but leaves it in the settings until remove() is
    // called.
    io::AppDataFileSystem::remove("assets_service/sum");
    EXPECT_EQ(Checksum::get("sum"), "");
    EXPECT_EQ(zcs::core::CloudSettings::get("assets#sum"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_THROW(Checksum::calculate("sum"), zcs::Exception);

    Checksum::remove("sum");
    EXPECT_EQ(zcs::core::CloudSettings::get("assets#sum"), "");
}

TEST(AssetChecksums, LargeFilesHashInChunks)
{
    std::string content;
    for (int i = 0; i < 5000; ++i)
        content += static_cast<char>(i * 7);
    writeAppDataFile("assets_service/chunks/big", content);
    zcs::MD5 whole;
    whole.update(reinterpret_cast<const unsigned char*>(content.data()), static_cast<uint32_t>(content.size()));
    whole.finalize();
    EXPECT_EQ(Checksum::calculate("chunks/big"), whole.hexdigest());
}

} // namespace
