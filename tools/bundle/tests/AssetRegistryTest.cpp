/*
 * Writes small tab-separated tables into a scratch folder and checks what AssetRegistry makes of
 * them: the parsed rows on success, the wording and line numbers of the problems on failure. The
 * fixture's SetUp supplies a packs.tsv, a test adds its ids.tsv, and Read then takes the folder
 * that holds both. The first test is the exception, reading the game's own registry from a
 * relative path, so the working directory matters there.
 */
#include "tools/bundle/AssetRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using Kelvane::Tools::AssetRegistry;

namespace {

class AssetRegistryFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time apart. Tests within one
        // process get the same path one after another, so TearDown has to remove the folder or the
        // next test would find old tables.
        m_folder = std::filesystem::temp_directory_path() / ("registry_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        // Pack 15 is the one pack listed, so rows naming 15 pass the pack check and rows naming 99
        // fail it.
        Write("packs.tsv", "# number\tname\tcontents\n15\tLevel\tevery level\n");
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    void Write(const std::string& _name, const std::string& _text)
    {
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // registry opens it. Opening also truncates, which lets a test replace a table by writing
        // it again.
        std::ofstream(m_folder / _name) << _text;
    }
    std::string Folder() const { return m_folder.string(); }

    std::filesystem::path m_folder;
};

// A single ids.tsv line without its line break, and a fragment that the one reported problem must
// contain.
struct BadRow {
    const char* row;
    const char* problem;
};

} // namespace

TEST(AssetRegistry, GameRegistryReadsCleanAndNamesEveryPack)
{
    AssetRegistry registry;
    EXPECT_TRUE(registry.Read("assets"));
    for (const std::string& problem : registry.GetProblems()) {
        ADD_FAILURE() << problem;
    }
    // Without this floor an empty registry would pass, since the loop below would have nothing to
    // check.
    ASSERT_GT(registry.GetRows().size(), 300u);
    for (const AssetRegistry::Row& row : registry.GetRows()) {
        // Pictures and skeletons carry "-" in the pack column and fonts name a fonts file, so a
        // pack is looked up for these two kinds alone.
        if (row.kind == AssetRegistry::Kind::Region || row.kind == AssetRegistry::Kind::Timeline) {
            EXPECT_NE(registry.FindPack(row), nullptr) << row.Describe();
        }
    }
}

TEST_F(AssetRegistryFiles, BadRowsAreReportedWithFileLineAndReason)
{
    // A row breaks one rule and is otherwise valid, so that one problem is expected. Two cases sit
    // at the edge of a rule: the last row's empty seventh column still counts as a column, so it
    // is reported for its missing user and not for its length; and slice=10 fails on 58x20 because
    // two borders of 10 use up the 20 rows, while 9 leaves a middle of 2.
    const BadRow cases[] = {
        {"0xAD77E6E5\tregion\t15\t58x58\taqua\t-", "7 or 8 tab-separated columns"},
        {"0xAD77E6E5\tregion\t15\t58x58\taqua\t-\tuser\tbubbles/bubble.png", "ending in .svg"},
        {"0xAD77E6E5\tregion\t15\t58x58\taqua\t-\tuser\t../art.svg", "ending in .svg"},
        {"0xAD77E6E5\tregion\t15\t58x58\taqua\t-\tuser\tb/a.svg?fill=\"/><x", "is not name=value"},
        {"0xAD77E6E5\tregion\t15\t58x58\taqua\t-\tuser\tb/a.svg?fill", "is not name=value"},
        {"0xAD77E6E5\tregion\t15\t58x58\taqua\t-\tuser\tb/a.svg?a=1&a=2", "parameter a of 0xAD77E6E5 is given twice"},
        {"0xAD77E6E5\tfont\tfonts_EN\t30\tlatin\t-\tuser\tb/a.svg", "is not drawn from a source picture"},
        {"0xAD77E6E5\tregion\t15\t58x20\tpanel\t-\tuser\tb/a.svg?slice=10",
         "slice \"10\" of 0xAD77E6E5 is not one border of 1 to 9"},
        {"0xAD77E6E5\tregion\t15\t58x58\tpanel\t-\tuser\tb/a.svg?slice=0", "is not one border"},
        {"0xAD77E6E5\tregion\t15\t58x58\tpanel\t-\tuser\tb/a.svg?slice=4&slice=4", "is not one border"},
        {"0xAD77E6E5\ttimeline\t15\t58x58\tonce\t-\tuser\tb/a.svg?slice=4", "given once for a region"},
        {"0xAD77E6E5\tsprite\t15\t58x58\taqua\t-\tuser", "unknown kind \"sprite\""},
        {"Login/wp/a.png\tpicture\t-\t58x58\tpanel\t-\tuser", "ending in .webp"},
        {"../a.webp\tpicture\t-\t58x58\tpanel\t-\tuser", "ending in .webp"},
        {"Login/a.webp\tpicture\t0\t58x58\tpanel\t-\tuser", "its pack is -"},
        {"0xAD77E6\tregion\t15\t58x58\taqua\t-\tuser", "not 0x and eight hex digits"},
        {"0x00000000\tregion\t15\t58x58\taqua\t-\tuser", "id 0 means no asset"},
        {"0xAD77E6E5\tregion\t99\t58x58\taqua\t-\tuser", "which packs.tsv does not list"},
        {"0xAD77E6E5\tregion\t99/front\t58x58\taqua\t-\tuser", "pack \"99\", which packs.tsv does not list"},
        {"0xAD77E6E5\tregion\t15/\t58x58\taqua\t-\tuser", "page \"\" of 0xAD77E6E5 is not a plain name"},
        {"0xAD77E6E5\tregion\t15/a/b\t58x58\taqua\t-\tuser", "page \"a/b\" of 0xAD77E6E5 is not a plain name"},
        {"0xAD77E6E5\tregion\t15\t58\taqua\t-\tuser", "is not WxH"},
        {"0xAD77E6E5\tregion\t15\t58x58\tteal\t-\tuser", "unknown region template \"teal\""},
        {"0xAD77E6E5\ttimeline\t15\t58x58\tonce\tbubble red\tuser", "\"bubble red\" of 0xAD77E6E5 is not a plain name"},
        {"0xAD77E6E5\tfont\tLevel\t30\tlatin\t-\tuser", "names its fonts file"},
        {"0xAD77E6E5\tfont\tfonts_EN\t300\tlatin\t-\tuser", "is not 6 to 200 pixels"},
        {"../Thudo\tskeleton\t-\t120x120\tbird\t-\tuser", "is not names joined by '/'"},
        {"Thudo/Thudo\tskeleton\t15\t120x120\tbird\t-\tuser", "its pack is -"},
        {"0xAD77E6E5\tregion\t15\t58x58\taqua\t-\t", "names no user"},
    };
    for (const BadRow& bad : cases) {
        Write("ids.tsv", std::string("# header\n") + bad.row + "\n");
        AssetRegistry registry;
        EXPECT_FALSE(registry.Read(Folder())) << bad.row;
        // One mistake must not set off follow-on problems. The assertion also stops the test
        // before front() is called on an empty list.
        ASSERT_EQ(registry.GetProblems().size(), 1u) << bad.row;
        const std::string& problem = registry.GetProblems().front();
        EXPECT_NE(problem.find("ids.tsv:2: "), std::string::npos) << problem;
        EXPECT_NE(problem.find(bad.problem), std::string::npos) << problem;
    }
}

TEST_F(AssetRegistryFiles, ASourceColumnNamesTheSvgAndItsParameters)
{
    // The '#' inside a value does not start a comment, and '?' and '&' split the source column.
    // The second row stops at seven columns, so it has no source.
    Write("ids.tsv", "0xAD77E6E5\tregion\t15\t58x58\taqua\t-\tdrawn\tbubbles/bubble.svg?mark=ring&rim=#102030\n"
                     "0xD9886A23\tregion\t15\t58x58\tblue\t-\tstand-in\n");
    AssetRegistry registry;
    ASSERT_TRUE(registry.Read(Folder()));
    const AssetRegistry::Row& drawn = registry.GetRows()[0];
    EXPECT_EQ(drawn.source, "bubbles/bubble.svg");
    const std::vector<std::pair<std::string, std::string>> parameters{{"mark", "ring"}, {"rim", "#102030"}};
    EXPECT_EQ(drawn.parameters, parameters);
    EXPECT_TRUE(registry.GetRows()[1].source.empty());
    // The bad rows above include slice=0, so a slice of 0 can stand for a row that gives none.
    EXPECT_EQ(drawn.slice, 0u);
}

// A frame's border is the row's own, never a parameter its source would have to name.
TEST_F(AssetRegistryFiles, ASliceMakesANineSliceFrameAndIsNoParameter)
{
    // Two borders of 12 leave 8 of the 32 pixels for the middle, so this slice is within the
    // limit.
    Write("ids.tsv", "0x5A0C0001\tregion\t15\t32x32\tpanel\t-\tframe\tui/panel.svg?fill=#fff3d8&slice=12\n");
    AssetRegistry registry;
    ASSERT_TRUE(registry.Read(Folder()));
    const AssetRegistry::Row& frame = registry.GetRows()[0];
    EXPECT_EQ(frame.slice, 12u);
    const std::vector<std::pair<std::string, std::string>> parameters{{"fill", "#fff3d8"}};
    EXPECT_EQ(frame.parameters, parameters);
}

TEST_F(AssetRegistryFiles, AnIdListedTwiceNamesBothLines)
{
    Write("ids.tsv", "0xAD77E6E5\tregion\t15\t58x58\taqua\t-\tfirst\n"
                     "0xD9886A23\tregion\t15\t58x58\tblue\t-\tsecond\n"
                     "0xad77e6e5\tregion\t15\t58x58\taqua\t-\tthird\n"
                     "0xAD77E6E5\ttimeline\t15\t58x58\tonce\t-\tfourth\n");
    AssetRegistry registry;
    EXPECT_FALSE(registry.Read(Folder()));
    ASSERT_EQ(registry.GetProblems().size(), 2u);
    EXPECT_NE(registry.GetProblems()[0].find("ids.tsv:3: 0xad77e6e5 is listed twice, first at"), std::string::npos)
        << registry.GetProblems()[0];
    EXPECT_NE(registry.GetProblems()[1].find("ids.tsv:4: 0xAD77E6E5 is listed twice, first at"), std::string::npos)
        << registry.GetProblems()[1];
}

TEST_F(AssetRegistryFiles, PackTableRejectsRepeatsAndUnsafeNames)
{
    // The first line is valid and the other three break a rule apiece: a repeated number, a
    // repeated name, and a name that would lead out of the folder. With no header, the reported
    // lines count from the first pack.
    Write("packs.tsv", "15\tLevel\ta\n15\tOther\tb\n16\tLevel\tc\n17\t../Up\td\n");
    AssetRegistry registry;
    // ReadPacks takes the path of the table itself, where Read takes the folder.
    EXPECT_FALSE(registry.ReadPacks((std::filesystem::path(Folder()) / "packs.tsv").string()));
    ASSERT_EQ(registry.GetProblems().size(), 3u);
    EXPECT_NE(registry.GetProblems()[0].find(":2: pack 15 is listed twice"), std::string::npos);
    EXPECT_NE(registry.GetProblems()[1].find(":3: pack file name Level is used by pack 15 too"), std::string::npos);
    EXPECT_NE(registry.GetProblems()[2].find(":4: pack file name \"../Up\" is not a plain name"), std::string::npos);
}
