/*
 * Writes skeleton sources to bytes with the tools' writer, reads them back through the binary
 * reader and compares the result, or the logged error, with what was written. Good files are
 * checked field by field and at a second scale. Bad ones are made either by spoiling the source
 * before writing or by changing the finished bytes, and then pass through ReadBadFile, which
 * places them in the fake host and reads them against the hero's atlas. The host is shared between
 * tests, so each one starts with a reset and a fresh copy of the hero's files.
 */
#include "platform/skeletal/Skeletal.h"
#include "platform/skeletal/tests/TestHost.h"
#include "platform/skeletal/tests/TestSkeleton.h"
#include "tools/skeletal/SkeletalWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace skeletal::test {
namespace {

class SkeletonBinaryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The reset comes before the install, so the hero's files go into a fresh host.
        TestHost::Get().Reset();
        InstallFiles(HeroSource());
    }
    // Covers the failing reads as well: none of them may leave a texture alive.
    void TearDown() override { EXPECT_EQ(TestHost::Get().liveTextures, 0); }

    // Reads spine_assets/bad.skel against the hero atlas; returns the logged text.
    std::string ReadBadFile(const std::string& _bytes, bool _expectFailure = true)
    {
        TestHost::Get().files["spine_assets/bad.skel"] = _bytes;
        // The hero is loaded before the capture starts, so the captured text belongs to the bad
        // file alone. Its atlas stays alive to the end of the function, longer than the data that
        // points into it.
        LoadedSkeleton hero("hero");
        spSkeletonBinary* binary = spSkeletonBinary_create(hero.atlas);
        ::testing::internal::CaptureStderr();
        spSkeletonData* data = spSkeletonBinary_readSkeletonDataFile(binary, "spine_assets/bad.skel");
        const std::string log = ::testing::internal::GetCapturedStderr();
        if (_expectFailure)
        {
            EXPECT_EQ(data, nullptr);
            // The whole log must be one line built from the kept error, which shows that the first
            // problem stops the read and that error itself does not contain the path.
            EXPECT_EQ(log, "ERROR: spine_assets/bad.skel: " + binary->error + "\n");
        }
        else if (data != nullptr)
        {
            // Whatever a corrupted file loads as must be usable.
            spSkeleton* skeleton = spSkeleton_create(data);
            // Computing the world transforms follows the bones' parent links, so a wrong link that
            // got through would be used here.
            spSkeleton_updateWorldTransform(skeleton);
            spSkeleton_dispose(skeleton);
        }
        // The data is null after a failed read; disposing it then is a plain delete of null, which
        // does nothing.
        spSkeletonData_dispose(data);
        spSkeletonBinary_dispose(binary);
        return log;
    }
};

TEST_F(SkeletonBinaryTest, WrittenSkeletonReadsBackWithEveryPart)
{
    LoadedSkeleton hero("hero");
    ASSERT_NE(hero.data, nullptr);
    const spSkeletonData& data = *hero.data;

    ASSERT_EQ(data.bones.size(), 3u);
    EXPECT_EQ(data.bones[0].parent, nullptr);
    // Parents are addresses inside data.bones itself, so that vector must not reallocate or be
    // copied once the links are set.
    EXPECT_EQ(data.bones[2].parent, &data.bones[1]);
    EXPECT_EQ(data.bones[2].name, "lower");
    EXPECT_FLOAT_EQ(data.bones[1].rotation, 90.0f);
    EXPECT_FLOAT_EQ(data.bones[2].scaleX, 2.0f);

    ASSERT_EQ(data.slots.size(), 3u);
    EXPECT_EQ(data.slots[1].boneData, &data.bones[2]);
    EXPECT_EQ(data.slots[1].blendMode, SP_BLEND_MODE_ADDITIVE);
    EXPECT_NEAR(data.slots[2].colour.a, 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(data.slots[2].attachmentName, "");

    ASSERT_EQ(data.skins.size(), 2u);
    // defaultSkin owns nothing; it points at one of the skins held by the vector.
    EXPECT_EQ(data.defaultSkin, data.skins[0].get());
    auto* body = static_cast<spRegionAttachment*>(spSkin_getAttachment(data.defaultSkin, 0, "body"));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->type, SP_ATTACHMENT_REGION);
    EXPECT_EQ(body->region, spAtlas_findRegion(hero.atlas, "body"));
    // Corners bottom-left, upper-left, upper-right, bottom-right; v grows downwards.
    const std::array<float, 8> corners = {-32, -16, -32, 16, 32, 16, 32, -16};
    const std::array<float, 8> uvs = {0, 0.5f, 0, 0, 0.5f, 0, 0.5f, 0.5f};
    // Corners are half the 64 by 32 size to each side of the centre. The uvs follow the same
    // corner order, so the bottom-left corner has the larger v, 0.5.
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_NEAR(body->offset[i], corners[i], 1e-5) << i;
        EXPECT_FLOAT_EQ(body->uvs[i], uvs[i]) << i;
    }

    auto* arm = static_cast<spMeshAttachment*>(spSkin_getAttachment(data.defaultSkin, 1, "arm"));
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->type, SP_ATTACHMENT_MESH);
    EXPECT_EQ(arm->vertices, (std::vector<float>{0, 0, 10, 0, 10, 5, 0, 5}));
    EXPECT_EQ(arm->triangles, (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3}));
    // Region texture coordinates land inside the region "arm" (u 0.5 to 0.75, v 0 to 0.5).
    EXPECT_EQ(arm->uvs, (std::vector<float>{0.5f, 0.5f, 0.75f, 0.5f, 0.75f, 0, 0.5f, 0}));

    EXPECT_EQ(spSkin_getAttachment(data.skins[1].get(), 2, "hat")->name, "hat");
    ASSERT_EQ(data.animations.size(), 3u);
    EXPECT_EQ(data.animations[0].name, "walk");
    EXPECT_FLOAT_EQ(data.animations[2].duration, 2.0f);
    EXPECT_EQ(data.animations[0].timelines.size(), 4u);
    // The first key of lower's movement is stepped: it holds its value until the next key instead
    // of blending towards it.
    EXPECT_TRUE(data.animations[0].timelines[1].keys[0].stepped);
}

TEST_F(SkeletonBinaryTest, ScaleMultipliesPositionsSizesVerticesAndTranslations)
{
    LoadedSkeleton hero("hero", 2.0f);
    ASSERT_NE(hero.data, nullptr);
    // Lengths double, so x goes from 10 to 20, while angles and scale factors have no length and
    // must stay as they were.
    EXPECT_FLOAT_EQ(hero.data->bones[1].x, 20.0f);
    EXPECT_FLOAT_EQ(hero.data->bones[1].rotation, 90.0f);
    EXPECT_FLOAT_EQ(hero.data->bones[2].scaleX, 2.0f);
    auto* body = static_cast<spRegionAttachment*>(spSkin_getAttachment(hero.data->defaultSkin, 0, "body"));
    EXPECT_FLOAT_EQ(body->width, 128.0f);
    auto* arm = static_cast<spMeshAttachment*>(spSkin_getAttachment(hero.data->defaultSkin, 1, "arm"));
    EXPECT_FLOAT_EQ(arm->vertices[2], 20.0f);
    // Keys are scaled like the setup position; otherwise an animated bone would move half as far
    // as its skeleton is large. The key's 10 becomes 20.
    EXPECT_FLOAT_EQ(hero.data->animations[0].timelines[1].keys[1].values[0], 20.0f);
}

// Pairs a change to a good source with a piece of the message it must cause.
struct MalformedSkeleton
{
    const char* problem;
    std::function<void(tools::SkeletonSource&)> spoil;
};

TEST_F(SkeletonBinaryTest, MalformedFilesFailWithTheProblemLogged)
{
    using namespace skeletal::tools;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each entry should trip exactly one check. The number in brackets is the count the index is
    // held against, so with three bones index 3 is the first one refused. Removing the bones also
    // removes everything that refers to them, and the name with a NUL is built with an explicit
    // length of 6, since a C string would end at the NUL.
    const MalformedSkeleton cases[] = {
        {"no bones", [](SkeletonSource& s) { s.bones.clear(); s.slots.clear(); s.skins.clear(); s.animations.clear(); }},
        {"bone \"root\" has parent 0 but the first bone must be the root", [](SkeletonSource& s) { s.bones[0].parent = 0; }},
        {"bone \"lower\" has parent 2, not an earlier bone", [](SkeletonSource& s) { s.bones[2].parent = 2; }},
        {"bone \"upper\" has parent -1, not an earlier bone", [](SkeletonSource& s) { s.bones[1].parent = -1; }},
        {"second bone name \"upper\"", [](SkeletonSource& s) { s.bones[2].name = "upper"; }},
        {"empty bone name", [](SkeletonSource& s) { s.bones[1].name = ""; }},
        {"bone x is not a finite number", [nan](SkeletonSource& s) { s.bones[1].x = nan; }},
        {"bone rotation is not a finite number",
         [](SkeletonSource& s) { s.bones[1].rotation = std::numeric_limits<float>::infinity(); }},
        {"bone name holds a NUL byte", [](SkeletonSource& s) { s.bones[1].name = std::string("up\0per", 6); }},
        {"slot bone 3 out of range (3)", [](SkeletonSource& s) { s.slots[0].bone = 3; }},
        {"slot \"body\" has unknown blend mode 4", [](SkeletonSource& s) { s.slots[0].blendMode = 4; }},
        {"second slot name \"body\"", [](SkeletonSource& s) { s.slots[1].name = "body"; }},
        {"attachment slot 9 out of range (3)", [](SkeletonSource& s) { s.skins[0].attachments[0].slot = 9; }},
        {"attachment \"body\" needs region \"leg\", which the atlas lacks",
         [](SkeletonSource& s) { s.skins[0].attachments[0].region = "leg"; }},
        {"attachment \"body\" has unknown type 2",
         [](SkeletonSource& s) { s.skins[0].attachments[0].type = static_cast<format::AttachmentCode>(2); }},
        {"skin \"default\" has a second attachment \"body\" in slot \"body\"",
         [](SkeletonSource& s) { s.skins[0].attachments.push_back(s.skins[0].attachments[0]); }},
        {"second skin name \"default\"", [](SkeletonSource& s) { s.skins[1].name = "default"; }},
        {"mesh triangle index 4 out of range (4)", [](SkeletonSource& s) { s.skins[0].attachments[1].triangles[2] = 4; }},
        {"mesh \"arm\" has 5 triangle indices, not a positive multiple of 3",
         [](SkeletonSource& s) { s.skins[0].attachments[1].triangles.pop_back(); }},
        {"mesh \"arm\" has 0 triangle indices", [](SkeletonSource& s) { s.skins[0].attachments[1].triangles.clear(); }},
        {"mesh \"arm\" has fewer than 3 vertices",
         [](SkeletonSource& s) {
             // Four floats are two vertices. Both arrays shrink together so their counts agree.
             // The triangles still use indices 2 and 3, so the expected message also shows that
             // the vertex count is checked before the indices.
             s.skins[0].attachments[1].vertices.resize(4);
             s.skins[0].attachments[1].uvs.resize(4);
         }},
        {"mesh \"arm\" has a texture coordinate outside 0 to 1", [](SkeletonSource& s) { s.skins[0].attachments[1].uvs[3] = 1.5f; }},
        {"animation \"walk\" has a key at 0.250000, before the previous key or after the end",
         [](SkeletonSource& s) { s.animations[0].timelines[1].keys[2].time = 0.25f; }},
        {"animation \"rotate\" has a key at 0.750000, before the previous key or after the end",
         [](SkeletonSource& s) { s.animations[1].timelines[0].keys[1].time = 0.75f; }},
        {"animation \"idle\" has a negative duration", [](SkeletonSource& s) { s.animations[2].duration = -1.0f; }},
        {"animation \"idle\" has a timeline without keys", [](SkeletonSource& s) { s.animations[2].timelines[0].keys.clear(); }},
        {"timeline bone 3 out of range (3)", [](SkeletonSource& s) { s.animations[0].timelines[0].target = 3; }},
        {"timeline slot 3 out of range (3)", [](SkeletonSource& s) { s.animations[0].timelines[2].target = 3; }},
        {"animation \"walk\" has a timeline of unknown kind 5",
         [](SkeletonSource& s) { s.animations[0].timelines[0].kind = static_cast<format::TimelineCode>(5); }},
        {"second animation name \"walk\"", [](SkeletonSource& s) { s.animations[1].name = "walk"; }},
    };
    for (const MalformedSkeleton& malformed : cases)
    {
        SCOPED_TRACE(malformed.problem);
        // A new source for each case keeps one spoiled value from leaking into the next.
        SkeletonSource source = HeroSource();
        malformed.spoil(source);
        const std::string log = ReadBadFile(WriteSkel(source));
        EXPECT_NE(log.find(malformed.problem), std::string::npos) << log;
    }
}

TEST_F(SkeletonBinaryTest, WrongHeaderTrailingBytesAndCurvesFail)
{
    const std::string good = tools::WriteSkel(HeroSource());
    // The tag takes the first four bytes and is judged once read, which is why the message names
    // byte 4.
    EXPECT_NE(ReadBadFile("KSKX" + good.substr(4)).find("at byte 4: not a skeleton file"), std::string::npos);
    // Overwriting the byte right after the tag makes the version read as 2 and leaves all other
    // bytes in place.
    EXPECT_NE(ReadBadFile(good.substr(0, 4) + "\x02" + good.substr(5)).find("unsupported version 2"), std::string::npos);
    // Reading must end exactly at the end of the file; one extra byte is enough to refuse it.
    EXPECT_NE(ReadBadFile(good + "x").find("unexpected bytes after the last animation"), std::string::npos);
    // The last byte of the file is the curve of idle's last scale key.
    std::string badCurve = good;
    // Being the last byte, it can be changed without shifting anything before it, so the curve is
    // the first thing found wrong.
    badCurve.back() = 2;
    EXPECT_NE(ReadBadFile(badCurve).find("unknown key curve 2"), std::string::npos);
}

TEST_F(SkeletonBinaryTest, AttachmentsWithoutAnAtlasFail)
{
    spSkeletonBinary* binary = spSkeletonBinary_create(nullptr);
    ::testing::internal::CaptureStderr();
    // The file itself is the good hero file; it fails at the first attachment that has to look up
    // a region.
    EXPECT_EQ(spSkeletonBinary_readSkeletonDataFile(binary, "spine_assets/hero.skel"), nullptr);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("attachment \"body\" needs an atlas"), std::string::npos);
    spSkeletonBinary_dispose(binary);
}

TEST_F(SkeletonBinaryTest, EveryTruncationFailsCleanly)
{
    const std::string good = tools::WriteSkel(HeroSource());
    // Runs from the empty file to one byte short of the full one. The full length is left out
    // because that file loads.
    for (std::size_t length = 0; length < good.size(); ++length)
    {
        SCOPED_TRACE(length);
        const std::string log = ReadBadFile(good.substr(0, length));
        // A cut shows up in one of two ways: a value is cut off in the middle, or a length or
        // count asks for more than the bytes that remain.
        EXPECT_TRUE(log.find("file ends inside") != std::string::npos || log.find("exceeds the file") != std::string::npos)
            << log;
    }
}

TEST_F(SkeletonBinaryTest, CorruptedBytesNeverCrashAndWhatLoadsIsUsable)
{
    const std::string good = tools::WriteSkel(HeroSource());
    for (std::size_t i = 0; i < good.size(); ++i)
    {
        // Three changes per byte: the lowest bit, the highest bit and all bits together. They
        // reach small off-by-one values, signs and large lengths.
        for (unsigned char flip : {0x01, 0x80, 0xFF})
        {
            std::string bad = good;
            bad[i] = static_cast<char>(bad[i] ^ flip);
            // Either outcome is accepted, since a changed coordinate, for example, may still be a
            // valid file; what does load is then posed and disposed.
            ReadBadFile(bad, false);
        }
    }
}

TEST_F(SkeletonBinaryTest, AMissingFileFails)
{
    ::testing::internal::CaptureStderr();
    LoadedSkeleton none("none");
    EXPECT_EQ(none.data, nullptr);
    // The atlas is null along with the data, so nothing is left half loaded when the files are
    // missing.
    EXPECT_EQ(none.atlas, nullptr);
    // The text is searched rather than compared whole, which leaves room for other lines logged
    // during the same load.
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("ERROR: spine_assets/none.skel: the file cannot be read"),
              std::string::npos);
}

} // namespace
} // namespace skeletal::test
