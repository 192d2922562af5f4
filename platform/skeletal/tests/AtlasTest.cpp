/*
 * Loads atlas texts from a fake host's in-memory files and checks the pages, regions and texture
 * coordinates they produce, or the error they log. The host also records which textures are
 * created and disposed, so the tests can compare those lists with the atlas. Its state is shared
 * by all tests through one instance, so the fixture resets it before each test and expects no live
 * textures afterwards.
 */
#include "platform/skeletal/Atlas.h"
#include "platform/skeletal/tests/TestHost.h"

#include <gtest/gtest.h>

namespace skeletal::test {
namespace {

class AtlasTest : public ::testing::Test
{
protected:
    // The reset and the closing count work as a pair: a test that loads an atlas must dispose it,
    // and a failed load must leave no texture behind.
    void SetUp() override { TestHost::Get().Reset(); }
    void TearDown() override { EXPECT_EQ(TestHost::Get().liveTextures, 0); }
};

TEST_F(AtlasTest, ReadsPagesAndRegionsAndCreatesEachPageTextureOnce)
{
    // The text deliberately mixes CRLF and LF line ends, a comment, a blank line, a leading tab,
    // repeated spaces and a last line without a newline; none of these may change the result.
    TestHost::Get().files["spine_assets/hero.atlas"] = "# made by hand\r\n"
                                                       "kelvane-atlas 1\r\n"
                                                       "\n"
                                                       "page hero.png 128 64\n"
                                                       "region body 0 0 64 32\n"
                                                       "\tregion  arm   64 16 64 48\n"
                                                       "page hero2.png 32 32\n"
                                                       "region dot 0 0 32 32";
    spAtlas* atlas = spAtlas_createFromFile("spine_assets/hero.atlas", nullptr);
    ASSERT_NE(atlas, nullptr);
    ASSERT_EQ(atlas->pages.size(), 2u);
    EXPECT_EQ(TestHost::Get().createdPaths,
              (std::vector<std::string>{"spine_assets/hero.png", "spine_assets/hero2.png"}));
    // The test host stores the path it was given as a std::string behind rendererObject, which
    // makes this cast valid.
    EXPECT_EQ(*static_cast<std::string*>(atlas->pages[0]->rendererObject), "spine_assets/hero.png");
    EXPECT_EQ(atlas->pages[1]->width, 32);

    spAtlasRegion* arm = spAtlas_findRegion(atlas, "arm");
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->page, atlas->pages[0].get());
    // Pixels divided by the page size of 128 by 64: u = 64 / 128, v = 16 / 64, u2 = (64 + 64) /
    // 128 and v2 = (16 + 48) / 64.
    EXPECT_FLOAT_EQ(arm->u, 0.5f);
    EXPECT_FLOAT_EQ(arm->v, 0.25f);
    EXPECT_FLOAT_EQ(arm->u2, 1.0f);
    EXPECT_FLOAT_EQ(arm->v2, 1.0f);
    EXPECT_EQ(spAtlas_findRegion(atlas, "dot")->page, atlas->pages[1].get());
    EXPECT_EQ(spAtlas_findRegion(atlas, "leg"), nullptr);

    spAtlas_dispose(atlas);
    EXPECT_EQ(TestHost::Get().disposedPages.size(), 2u);
}

TEST_F(AtlasTest, PagesOfAnAtlasWithoutFolderAreNamedAsTheyStand)
{
    TestHost::Get().files["hero.atlas"] = "kelvane-atlas 1\npage hero.png 8 8\n";
    spAtlas* atlas = spAtlas_createFromFile("hero.atlas", nullptr);
    ASSERT_NE(atlas, nullptr);
    // With no folder in the atlas path, nothing is put before the page name.
    EXPECT_EQ(TestHost::Get().createdPaths, std::vector<std::string>{"hero.png"});
    spAtlas_dispose(atlas);
}

// The problem is matched right after the file name in the log, so it has to be the beginning of
// the message but may stop short of its end.
struct MalformedAtlas
{
    const char* text;
    const char* problem;
};

TEST_F(AtlasTest, MalformedFilesFailWithTheFileAndProblemLoggedAndNoTextures)
{
    // Each text has one defect. The region limits are tried at the edge: on a page 8 wide, x 4
    // with width 5 ends at 9, and x 8 with width 1 does too. Line numbers count from 1, the header
    // included.
    const MalformedAtlas cases[] = {
        {"", "empty file"},
        {"kelvane-atlas 2\npage a.png 8 8\n", "line 1: expected \"kelvane-atlas 1\""},
        {"kelvane-atlas 1\n", "no pages"},
        {"kelvane-atlas 1\nregion a 0 0 1 1\n", "line 2: region before the first page"},
        {"kelvane-atlas 1\npage a.png 8 8\nregion a 4 0 5 1\n", "line 3: expected \"region"},
        {"kelvane-atlas 1\npage a.png 8 8\nregion a 8 0 1 1\n", "line 3: expected \"region"},
        {"kelvane-atlas 1\npage a.png 8 8\nregion a 0 0 0 1\n", "line 3: expected \"region"},
        {"kelvane-atlas 1\npage a.png 8 8\nregion a -1 0 1 1\n", "line 3: expected \"region"},
        {"kelvane-atlas 1\npage a.png 8 8\nregion a 0 0 1 1 1\n", "line 3: expected \"region"},
        {"kelvane-atlas 1\npage a.png 8 8\nregion a 0 0 1x 1\n", "line 3: expected \"region"},
        {"kelvane-atlas 1\npage a.png 8 8\nregion a 0 0 1 1\nregion a 1 1 1 1\n", "line 4: second region named \"a\""},
        {"kelvane-atlas 1\npage a.png 0 8\n", "line 2: expected \"page"},
        {"kelvane-atlas 1\npage a.png 70000 8\n", "line 2: expected \"page"},
        {"kelvane-atlas 1\npage a.png 99999999999999999999 8\n", "line 2: expected \"page"},
        {"kelvane-atlas 1\npage ../a.png 8 8\n", "line 2: expected \"page"},
        {"kelvane-atlas 1\npage a/b.png 8 8\n", "line 2: expected \"page"},
        {"kelvane-atlas 1\npage a.png 8\n", "line 2: expected \"page"},
        {"kelvane-atlas 1\npages a.png 8 8\n", "line 2: unknown line \"pages\""},
        {"kelvane-atlas 1\npage a.png 8 8\x01\n", "control character"},
    };
    for (const MalformedAtlas& malformed : cases)
    {
        SCOPED_TRACE(malformed.text);
        TestHost::Get().files["bad/x.atlas"] = malformed.text;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(spAtlas_createFromFile("bad/x.atlas", nullptr), nullptr);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(std::string("ERROR: bad/x.atlas: ") + malformed.problem), std::string::npos) << log;
    }
    // Several cases hold a valid page line before the bad one, yet no texture was created for it:
    // the whole text has to pass before the host is asked for any.
    EXPECT_TRUE(TestHost::Get().createdPaths.empty());
}

TEST_F(AtlasTest, AMissingFileFailsWithItsNameLogged)
{
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(spAtlas_createFromFile("spine_assets/none.atlas", nullptr), nullptr);
    // The full log is compared, so a missing file gives exactly one line.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ERROR: spine_assets/none.atlas: the file cannot be read\n");
}

} // namespace
} // namespace skeletal::test
