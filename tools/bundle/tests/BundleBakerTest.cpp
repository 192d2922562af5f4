/*
 * Bakes whole bundles from small registries and inspects the files that come out. Build is the
 * path the tests share: it writes ids.tsv, reads the registry, loads templates and art, writes the
 * bundle and returns the problems of the step that stopped it. Art has to be written before Build
 * is called. The bundle and its keys stay on disk until TearDown, so a second Build in the same
 * test meets the results of the first. Templates come from a relative path, so the working
 * directory matters.
 */
#include "tools/bundle/BundleBaker.h"

#include "tools/content/ContentIds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

using namespace Kelvane::Tools;

namespace {

// A registry in a scratch folder, built with the game's templates and label font.
class BundleBakerFiles : public ::testing::Test {
protected:
    // The font is opened once for the suite, and the tests share the painter through the static
    // pointer.
    static void SetUpTestSuite()
    {
        s_painter = new StandInPainter();
        std::string error;
        ASSERT_TRUE(s_painter->Open(KELVANE_FONT_SOURCE, error)) << error;
    }
    static void TearDownTestSuite()
    {
        delete s_painter;
        s_painter = nullptr;
    }
    void SetUp() override
    {
        m_folder = std::filesystem::temp_directory_path() / ("bundle_baker_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        // A listed pack without assets is a problem, so a test that expects a successful build has
        // to give pack 16 a row as well, even if it is about something else.
        std::ofstream(m_folder / "packs.tsv") << "15\tLevel\tevery level\n16\tEmpty\tnothing\n";
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // Reads the registry and writes the bundle; the problems of whichever step failed.
    std::vector<std::string> Build(const std::string& _ids)
    {
        std::ofstream(m_folder / "ids.tsv") << _ids;
        AssetRegistry registry;
        // A registry with problems does not reach the baker. The list is returned by value, as the
        // registry ends with this call.
        if (!registry.Read(m_folder.string()))
            return registry.GetProblems();
        BundleBaker bundle(registry, *s_painter);
        // The keys lie beside the bundle, not in it, and outlive this baker. A later Build in the
        // same test can therefore compare against them.
        bundle.SetKeyFolder((m_folder / "keys").string());
        // The chain stops at the first step that fails, so problems of later steps do not mix in.
        // Tests that write no art still expect success, so an absent art folder must be accepted
        // when no row names a source.
        if (bundle.LoadTemplates("assets/templates") && bundle.LoadArt((m_folder / "art").string()))
            bundle.Write((m_folder / "bundle").string());
        return bundle.GetProblems();
    }
    bool Exists(const std::string& _path) const { return std::filesystem::exists(m_folder / "bundle" / _path); }
    void WriteArt(const std::string& _name, const std::string& _text)
    {
        // The name may contain folders, as in b/ball.svg, and a stream does not create them.
        std::filesystem::create_directories((m_folder / "art" / _name).parent_path());
        std::ofstream(m_folder / "art" / _name) << _text;
    }
    std::string Read(const std::string& _path) const
    {
        // Binary mode keeps the bytes as they are. A file that is absent gives an empty string,
        // which Blobs turns into an empty map.
        std::ifstream in(m_folder / "bundle" / _path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // The blobs of a pack file by asset id.
    std::map<uint32_t, std::string> Blobs(const std::string& _path) const
    {
        const std::string bytes = Read(_path);
        // Copying the bytes allows a read at any offset, where a cast pointer would need
        // alignment. The caller has to keep the offset within the file.
        const auto u32 = [&](size_t _at) {
            uint32_t value = 0;
            std::memcpy(&value, bytes.data() + _at, 4);
            return value;
        };
        std::map<uint32_t, std::string> blobs;
        if (bytes.size() < 16)
            return blobs;
        // The count is 16 bits with the low byte first: bytes 2 and 1 give 2 + 256 = 258. Going
        // through uint8_t keeps a char above 127 from turning negative and spoiling the sum.
        const size_t count = size_t(uint8_t(bytes[10])) | size_t(uint8_t(bytes[11])) << 8;
        // Payloads follow the 16-byte header and a table of 8-byte entries, id then size. With 3
        // entries the first payload starts at 16 + 24 = 40.
        size_t at = 16 + count * 8;
        // substr throws when its start lies past the end, so the walk stops there if a size in the
        // table is wrong.
        for (size_t i = 0; i < count && at <= bytes.size(); ++i) {
            const uint32_t size = u32(16 + i * 8 + 4);
            blobs[u32(16 + i * 8)] = bytes.substr(at, size);
            // Payloads start on multiples of four: one of 13 bytes moves the position by 16, one
            // of 16 bytes by 16 too.
            at += (size + 3) / 4 * 4;
        }
        return blobs;
    }
    std::filesystem::file_time_type Written(const std::string& _path) const
    {
        return std::filesystem::last_write_time(m_folder / "bundle" / _path);
    }

    static StandInPainter* s_painter;
    std::filesystem::path m_folder;
};

StandInPainter* BundleBakerFiles::s_painter = nullptr;

// These rows leave pack 16 empty. A test adds a row for it to get a valid bundle, or uses them as
// they are to provoke the empty-pack problem.
constexpr const char* kRows = "0xAD77E6E5\tregion\t15\t58x58\taqua\t-\tcolour\n"
                              "0x0F323598\tregion\t15\t48x1040\tpanel\t-\ta tall frame with a texture of its own\n"
                              "0x34886FC2\ttimeline\t15\t58x58\tonce\tbubblered,bubblered\tburst\n"
                              "Pigs_Classic\tskeleton\t-\t58x58\tpig\tPig_Red,Pig_Green\tpig\n";

} // namespace

TEST_F(BundleBakerFiles, WritesPacksSkeletonsAndPigMetadata)
{
    for (const std::string& problem : Build(std::string(kRows) + "0x11111111\tregion\t16\t8x8\tdisc\t-\tfiller\n")) {
        ADD_FAILURE() << problem;
    }
    for (const char* file : {"locale/EN/Level_x2.pack", "locale/EN/Level_x4.pack", "locale/EN/Level_anims.pack",
                             "locale/EN/Empty_x2.pack", "spine_assets/Pigs_Classic.skel", "spine_assets/Pigs_Classic.atlas",
                             "spine_assets/wp/x2/Pigs_Classic.webp", "spine_assets/wp/x4/Pigs_Classic.webp"}) {
        EXPECT_TRUE(Exists(file)) << file;
    }
    // Pack 16 holds a region and no timeline, so it gets no animation file.
    EXPECT_FALSE(Exists("locale/EN/Empty_anims.pack"));
    std::ifstream metadata(m_folder / "bundle/spine_assets/Pigs_Classic.pig.json");
    const std::string text((std::istreambuf_iterator<char>(metadata)), std::istreambuf_iterator<char>());
    // The skins come from the skeleton row's sixth column, in the order given there.
    EXPECT_NE(text.find("\"skins\": [\"Pig_Red\", \"Pig_Green\"]"), std::string::npos) << text;
    EXPECT_NE(text.find("\"animations\": [\"eAnimation_Idle\", "), std::string::npos) << text;
}

TEST_F(BundleBakerFiles, BadContentFailsNamingTheRowOrPack)
{
    // The first document breaks off inside an element and cannot be parsed. The second is well
    // formed but holds a placeholder that no row fills, so it fails at a later step.
    WriteArt("b/bad.svg", "<svg viewBox=\"0 0 8 8\"><rect");
    WriteArt("b/dot.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 8 8\"><circle r=\"{{size}}\"/></svg>");
    // Apart from the case about the empty pack, the rows give pack 16 something to hold, so that
    // its own problem does not add to the count. The last case computes the clashing id through
    // PictureIdOf and so does not depend on how that id is derived.
    const struct {
        std::string rows;
        std::string problem;
    } cases[] = {
        {"0xAD77E6E5\tregion\t15\t8x8\taqua\t-\tc\tb/none.svg\n0x11111111\tregion\t16\t8x8\tdisc\t-\tf\n",
         "ids.tsv:1: source " + (m_folder / "art").string() + "/b/none.svg of 0xAD77E6E5 cannot be read"},
        {"0xAD77E6E5\tregion\t15\t8x8\taqua\t-\tc\tb/bad.svg\n0x11111111\tregion\t16\t8x8\tdisc\t-\tf\n",
         "ids.tsv:1: source b/bad.svg of 0xAD77E6E5 is not an SVG document"},
        {"0xAD77E6E5\tregion\t15\t8x8\taqua\t-\tc\tb/dot.svg\n0x11111111\tregion\t16\t8x8\tdisc\t-\tf\n",
         "b/dot.svg of 0xAD77E6E5: parameter {{size}} is not given"},
        // The pack listed in packs.tsv but given nothing.
        {kRows, "pack 16 (Empty): holds no assets"},
        {"0xAD77E6E5\ttimeline\t15\t58x58\tspinning\t-\tx\n0x11111111\tregion\t16\t8x8\tdisc\t-\tf\n",
         "ids.tsv:1: template assets/templates/timeline_spinning.json of 0xAD77E6E5 cannot be read"},
        // A row that takes the id a timeline's picture is derived as.
        {"0x34886FC2\ttimeline\t15\t58x58\tonce\t-\tburst\n0x" + HexId(BundleBaker::PictureIdOf(0x34886FC2))
             + "\tregion\t16\t8x8\tdisc\t-\tclash\n",
         "the picture of timeline 0x34886FC2: its derived id 0x" + HexId(BundleBaker::PictureIdOf(0x34886FC2))
             + " is taken by "},
    };
    for (const auto& bad : cases) {
        const std::vector<std::string> problems = Build(bad.rows);
        ASSERT_EQ(problems.size(), 1u) << bad.problem;
        EXPECT_NE(problems[0].find(bad.problem), std::string::npos) << problems[0];
    }
}

// Rows naming a page keep their pictures on an atlas of their own, so that a screen drawing
// only those uploads only that page; the others share the pack's first atlas.
TEST_F(BundleBakerFiles, RowsNamingAPageGetAnAtlasOfTheirOwn)
{
    const std::string rows = "0xAD77E6E5\tregion\t15\t58x58\taqua\t-\tshared\n"
                             "0xD9886A23\tregion\t15/front\t58x58\tblue\t-\tfront\n"
                             "0x559AE67A\tregion\t15\t58x58\tgreen\t-\tshared\n"
                             "0x34886FC2\ttimeline\t15/front\t58x58\tonce\t-\tfront\n"
                             "0x11111111\tregion\t16\t8x8\tdisc\t-\tfiller\n";
    for (const std::string& problem : Build(rows)) {
        ADD_FAILURE() << problem;
    }
    // An atlas texture's id is the hash of its number and its pack's name. Number 0 is the shared
    // atlas, and the page named "front" comes next as 1.
    const uint32_t shared = Fnv1a("atlas 0 of Level");
    const uint32_t front = Fnv1a("atlas 1 of Level");
    for (const char* scale : {"x2", "x4"}) {
        const std::map<uint32_t, std::string> blobs = Blobs(std::string("locale/EN/Level_") + scale + ".pack");
        ASSERT_TRUE(blobs.count(shared) && blobs.count(front)) << scale;
        // A region payload holds the id of its texture at byte 8. A region that is absent or too
        // short gives 0, so the comparison fails without reading past the blob.
        const auto atlasOf = [&](uint32_t _region) {
            const auto found = blobs.find(_region);
            uint32_t texture = 0;
            if (found != blobs.end() && found->second.size() >= 12)
                std::memcpy(&texture, found->second.data() + 8, 4);
            return texture;
        };
        EXPECT_EQ(atlasOf(0xAD77E6E5), shared) << scale;
        EXPECT_EQ(atlasOf(0x559AE67A), shared) << scale;
        EXPECT_EQ(atlasOf(0xD9886A23), front) << scale;
        // The timeline's picture is stored under a derived id, not the timeline's own, and follows
        // the page its row names.
        EXPECT_EQ(atlasOf(BundleBaker::PictureIdOf(0x34886FC2)), front) << scale;
    }
}

// Each pack keeps the key of what it was written from: a changed source draws its own pack
// again, and the other packs are left as they were.
TEST_F(BundleBakerFiles, AChangedSourceDrawsItsOwnPackAgainOnly)
{
    const std::string rows = "0xAD77E6E5\tregion\t15\t58x58\taqua\t-\tcolour\tb/ball.svg\n"
                             "0x11111111\tregion\t16\t58x58\tdisc\t-\tother\tb/ball.svg?fill=#ff0000\n"
                             "0x22222222\tregion\t16\t58x58\tdisc\t-\tstand-in\n";
    // The doubled braces stay in the file as a placeholder. The radius is the one thing that
    // differs between the two versions of the source.
    const auto ball = [](const std::string& _radius) {
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 58 58\"><circle cx=\"29\" cy=\"29\" r=\"" + _radius
            + "\" fill=\"{{fill}}\"/></svg>";
    };
    WriteArt("b/ball.svg", ball("20"));
    for (const std::string& problem : Build(rows)) {
        ADD_FAILURE() << problem;
    }
    // The baseline for the builds below: the bytes of one pack and the write time of the other.
    const std::string level = Read("locale/EN/Level_x2.pack");
    const auto empty = Written("locale/EN/Empty_x2.pack");
    for (const std::string& problem : Build(rows)) {
        ADD_FAILURE() << problem;
    }
    // The write time is compared because drawing the same content again could give the same bytes,
    // which would hide a needless write.
    EXPECT_EQ(Written("locale/EN/Empty_x2.pack"), empty) << "an unchanged pack was written again";

    // The aqua row takes its fill from its colour; the other row gives its own, so the
    // red ball's pack changes with the source too.
    WriteArt("b/ball.svg", ball("24"));
    for (const std::string& problem : Build(rows)) {
        ADD_FAILURE() << problem;
    }
    // A radius of 24 in place of 20 changes the drawn pixels, so the bytes must differ.
    EXPECT_NE(Read("locale/EN/Level_x2.pack"), level);
    EXPECT_NE(Written("locale/EN/Empty_x2.pack"), empty);

    // A deleted pack is written again though its key is unchanged.
    std::filesystem::remove(m_folder / "bundle/locale/EN/Empty_x4.pack");
    // The keys are still in place and the sources unchanged, so the absent file is what has to
    // trigger the writing. An unchanged key alone must not be enough to skip a pack.
    for (const std::string& problem : Build(rows)) {
        ADD_FAILURE() << problem;
    }
    EXPECT_TRUE(Exists("locale/EN/Empty_x4.pack"));
}

// Backdrops are written lossy (a "VP8 " image); every other picture keeps its pixels ("VP8L").
TEST_F(BundleBakerFiles, BackdropPicturesAreLossyAndOthersLossless)
{
    // Both picture rows draw this same scene at the same size, so a difference in encoding can
    // come only from their templates, background and panel.
    WriteArt("b/scene.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 64 40\"><rect width=\"64\" "
                            "height=\"40\" fill=\"#93d06a\"/><circle cx=\"20\" cy=\"20\" r=\"12\" fill=\"#5fb8e0\"/></svg>");
    // Pictures with "-" as their pack are written as files under images, so both packs need a
    // filler region to be valid.
    const std::string rows = "wp/back.webp\tpicture\t-\t64x40\tbackground\t-\ta tile\tb/scene.svg\n"
                             "wp/card.webp\tpicture\t-\t64x40\tpanel\t-\ta card\tb/scene.svg\n"
                             "0x11111111\tregion\t15\t8x8\tdisc\t-\tfiller\n0x22222222\tregion\t16\t8x8\tdisc\t-\tfiller\n";
    for (const std::string& problem : Build(rows)) {
        ADD_FAILURE() << problem;
    }
    for (const char* scale : {"x2", "x4"}) {
        // A WebP file starts with "RIFF", a 4-byte size and "WEBP", so the name of its first chunk
        // stands at byte 12. The lossy name ends in a space to fill four characters.
        EXPECT_EQ(Read(std::string("images/") + scale + "/wp/back.webp").substr(12, 4), "VP8 ") << scale;
        EXPECT_EQ(Read(std::string("images/") + scale + "/wp/card.webp").substr(12, 4), "VP8L") << scale;
    }
}
