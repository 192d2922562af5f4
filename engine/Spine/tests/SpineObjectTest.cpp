/*
 * Follows one SpineObject from loading through posing to the draw calls it leaves in the fixture's
 * queue. The usual path is to construct it, change its settings, call Update to pose the bones and
 * then Draw to fill m_queue, whose records are compared with numbers worked out from HeroJson.
 * Other tests count the entries of SpineCache around the life of an object, because atlases,
 * skeletons and page textures are shared between objects and must go with their last user. The
 * rest break or remove files and expect a failed load or an empty drawing, not a crash.
 */
#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/Material.h"
#include "engine/Graphics/Texture.h"
#include "engine/Spine/SpineCache.h"
#include "engine/Spine/SpineObject.h"
#include "engine/Spine/SpineUtil.h"
#include "engine/Spine/tests/SpineFixture.h"
#include "platform/skeletal/Skeletal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace Kelvane::Engine {
namespace {

using SpineObjectTest = Testing::SpineFixture;

constexpr const char* kHero = "spine_assets/hero";

// The assertion on a null bone ends this helper only; the calling test goes on with its next line.
void ExpectWorld(const spBone* _bone, float _x, float _y)
{
    ASSERT_NE(_bone, nullptr);
    EXPECT_NEAR(_bone->worldX, _x, 1e-3f) << _bone->data->name;
    EXPECT_NEAR(_bone->worldY, _y, 1e-3f) << _bone->data->name;
}

TEST_F(SpineObjectTest, PosesTheThreeBonesOnScreenAxesAtChosenTimes)
{
    // Skeleton at (5, 7) with y mirrored: upper sits 10 along x; lower 20 along upper, which
    // turns from 90 degrees by the walk's 0 to 90 over 1 s.
    SpineObject hero(kHero, Vec2(5, 7), 1.0f);
    ASSERT_TRUE(hero.IsLoaded());
    hero.PlayAnimation(0, 1, nullptr);
    struct Case {
        float dt;
        float degrees;
    };
    // The steps add up to 0, 0.5 and 0.75 s, so upper stands at 90 + 90 * 0.75 = 157.5 degrees in
    // the last case.
    for (const Case& c : {Case{0.0f, 90.0f}, Case{0.5f, 135.0f}, Case{0.25f, 157.5f}}) {
        hero.Update(c.dt);
        const float radians = c.degrees * 3.14159265f / 180.0f;
        ExpectWorld(hero.FindBone("root"), 5, 7);
        ExpectWorld(hero.FindBone("upper"), 15, 7);
        // The sine is subtracted because screen y grows downwards: at 135 degrees lower lies at
        // about (0.86, -7.14).
        ExpectWorld(hero.FindBone("lower"), 15 + 20 * std::cos(radians), 7 - 20 * std::sin(radians));
    }
}

TEST_F(SpineObjectTest, RootScaleIsForcedAndNeverNegative)
{
    SpineObject hero(kHero, Vec2(0, 0), 1.0f);
    hero.SetScale(2.0f);
    hero.Update(0.0f);
    ExpectWorld(hero.FindBone("upper"), 20, 0);
    // A negative scale becomes 0 on the root bone, so the skeleton collapses to a point and is not
    // mirrored.
    hero.SetScale(-2.0f);
    hero.Update(0.0f);
    EXPECT_EQ(hero.GetSkeleton()->root->scaleX, 0.0f);
    EXPECT_EQ(hero.GetSkeleton()->root->scaleY, 0.0f);
}

TEST_F(SpineObjectTest, ObjectsOfOneNameShareTheirFilesUntilTheLastGoes)
{
    auto first = std::make_unique<SpineObject>(kHero, Vec2(0, 0), 1.0f);
    // The counts are taken while first is alive and so include its files; the last user's exit has
    // to bring each down by one.
    const uint32_t atlases = SpineCache::Atlases().GetCount();
    const uint32_t skeletons = SpineCache::Skeletons().GetCount();
    const uint32_t textures = SpineCache::Textures().GetCount();
    auto second = std::make_unique<SpineObject>(kHero, Vec2(0, 0), 2.0f);
    EXPECT_EQ(SpineCache::Atlases().GetCount(), atlases);
    EXPECT_EQ(SpineCache::Skeletons().GetCount(), skeletons);
    EXPECT_EQ(SpineCache::Textures().GetCount(), textures);
    EXPECT_EQ(first->GetSkeletonData(), second->GetSkeletonData());
    // The data keeps the scale of its first load.
    EXPECT_EQ(second->GetSkeletonData()->bones[1].x, 10.0f);

    // The object that loaded the files goes first, so second draws from data that only its own use
    // still keeps in the cache.
    first.reset();
    second->Update(0.0f);
    second->Draw(Mtx44::MakeIdentity());
    ASSERT_EQ(m_queue.GetCount(), 2u);
    EXPECT_NE(m_queue[0].material->GetTexture(), nullptr);

    second.reset();
    EXPECT_EQ(SpineCache::Atlases().GetCount(), atlases - 1);
    EXPECT_EQ(SpineCache::Skeletons().GetCount(), skeletons - 1);
    EXPECT_EQ(SpineCache::Textures().GetCount(), textures - 1);
    // Atlases are keyed by the hash of the path with its extension.
    EXPECT_FALSE(SpineCache::Atlases().ContainsKey(SpineUtil::HashName("spine_assets/hero.atlas")));
}

TEST_F(SpineObjectTest, APageSharedByTwoAtlasesIsFreedAtItsLastUser)
{
    // Both atlases lie in the same folder and name hero.png, so their page resolves to one texture
    // with two users.
    WriteSkeleton(R"({"name": "other", "atlas": [{"file": "hero.png", "width": 128, "height": 64,
        "regions": [{"name": "r", "x": 0, "y": 0, "width": 8, "height": 8}]}],
        "bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root", "attachment": "a"}],
        "skins": [{"name": "default", "attachments": [{"slot": "s", "name": "a", "region": "r", "width": 8, "height": 8}]}]})");
    auto hero = std::make_unique<SpineObject>(kHero, Vec2(0, 0), 1.0f);
    auto other = std::make_unique<SpineObject>("spine_assets/other", Vec2(0, 0), 1.0f);
    EXPECT_EQ(SpineCache::Atlases().GetCount(), 2u);
    ASSERT_EQ(SpineCache::Textures().GetCount(), 1u);
    hero.reset();
    ASSERT_EQ(SpineCache::Textures().GetCount(), 1u);
    other->Update(0.0f);
    other->Draw(Mtx44::MakeIdentity());
    ASSERT_EQ(m_queue.GetCount(), 1u);
    // The texture has to keep its platform side too, not just its cache entry, after the hero has
    // gone.
    EXPECT_NE(m_queue[0].material->GetTexture()->GetPlatformTexture(), nullptr);
    other.reset();
    EXPECT_EQ(SpineCache::Textures().GetCount(), 0u);
}

TEST_F(SpineObjectTest, PageTexturesComeFromTheWebPFolderOfTheScale)
{
    struct Case {
        const char* page;
        uint32_t scale;
        const char* expected;
    };
    // The file goes into wp/x<scale> beside the page with its extension swapped for .webp. In
    // "a.b/page" the only dot belongs to the folder, so it must not be cut as an extension.
    for (const Case& c : {Case{"spine/hero.png", 4, "spine/wp/x4/hero.webp"},
                          Case{"hero.png", 2, "wp/x2/hero.webp"},
                          Case{"a.b/page", 2, "a.b/wp/x2/page.webp"}})
        EXPECT_STREQ(SpineUtil::GetSpinePageTexturePath(c.page, c.scale).CStr(), c.expected) << c.page;
}

TEST_F(SpineObjectTest, SkinsAndBonesByName)
{
    SpineObject hero(kHero, Vec2(0, 0), 1.0f);
    EXPECT_EQ(hero.GetSkinName(), nullptr);
    spSlot& body = hero.GetSkeleton()->slots[0];
    // Emptying the slot by hand makes the return to the setup pose visible, since body has an
    // attachment there.
    spSlot_setAttachment(&body, nullptr);
    EXPECT_FALSE(hero.SetSkin("missing"));
    EXPECT_NE(body.attachment, nullptr) << "slots go back to the setup pose even for an unknown skin";
    EXPECT_TRUE(hero.SetSkin("red"));
    EXPECT_STREQ(hero.GetSkinName(), "red");

    EXPECT_EQ(hero.FindBone("missing"), nullptr);
    // Bones keep the order of the JSON list, which puts lower at index 2.
    EXPECT_EQ(hero.FindBone("lower"), &hero.GetSkeleton()->bones[2]);
}

TEST_F(SpineObjectTest, AlphaIsTheProductWithItsParentAndNeverNegative)
{
    SpineObject hero(kHero, Vec2(0, 0), 1.0f);
    hero.SetAlpha(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(hero.GetSkeleton()->colour.a, 0.25f);
    // Only the colour given to the skeleton is held at 0; GetAlpha still returns the value that
    // was set.
    hero.SetAlpha(-1.0f, 1.0f);
    EXPECT_EQ(hero.GetSkeleton()->colour.a, 0.0f);
    EXPECT_EQ(hero.GetAlpha(), -1.0f);
}

TEST_F(SpineObjectTest, RegionsAndMeshesBecomeIndexedTriangleBatches)
{
    SpineObject hero(kHero, Vec2(5, 7), 1.0f);
    hero.Update(0.0f);
    hero.Draw(Mtx44::MakeIdentity());
    // body (normal blend) and arm (additive) cannot share a call; hat has no attachment.
    ASSERT_EQ(m_queue.GetCount(), 2u);
    const DrawCall& body = m_queue[0];
    EXPECT_EQ(body.primitive, DrawCall::kPrimitiveIndexedTriangles);
    EXPECT_EQ(body.material->GetMode(), 1);
    // These counts are fatal checks because the loops below read that many elements through the
    // record's pointers.
    ASSERT_EQ(body.vertexCount, 4u);
    ASSERT_EQ(body.indexCount, 6u);
    // A 64 x 32 picture centred on the root: upper-left, upper-right, bottom-left, bottom-right.
    const Vec2 corners[4] = {{-27, -9}, {37, -9}, {-27, 23}, {37, 23}};
    // The region is 64 x 32 at the origin of a 128 x 64 page, so both coordinates end at 0.5.
    const Vec2 uvs[4] = {{0, 0}, {0.5f, 0}, {0, 0.5f}, {0.5f, 0.5f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(body.positions[i].x, corners[i].x, 1e-3f) << i;
        EXPECT_NEAR(body.positions[i].y, corners[i].y, 1e-3f) << i;
        EXPECT_NEAR(body.uvs[i].x, uvs[i].x, 1e-5f) << i;
        EXPECT_NEAR(body.uvs[i].y, uvs[i].y, 1e-5f) << i;
        EXPECT_EQ(body.colours[i], Colour(uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(255)));
    }
    // Two triangles share the diagonal from corner 0 to corner 3, so a picture costs four vertices
    // and six indices.
    const uint16_t quad[6] = {0, 2, 3, 0, 3, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(body.indices[i], quad[i]);

    const DrawCall& arm = m_queue[1];
    EXPECT_EQ(arm.material->GetMode(), 3);
    // A mesh is written out by triangle without sharing corners: its two triangles give six
    // vertices from four mesh points, and the indices simply count up.
    EXPECT_EQ(arm.vertexCount, 6u);
    EXPECT_EQ(arm.indexCount, 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(arm.indices[i], i);
}

TEST_F(SpineObjectTest, BoneOverridesReachEverySlotBelowTheBone)
{
    SpineObject hero(kHero, Vec2(0, 0), 1.0f);
    // The body hangs on root and keeps its full alpha, while the arm on lower inherits the 0 from
    // upper. The faded arm still gets its draw call, hence the count of 2.
    hero.SetBoneAlpha(hero.FindBone("upper"), 0.0f);
    hero.SetBoneScaleX(hero.FindBone("root"), 2.0f);
    hero.Update(0.0f);
    hero.Draw(Mtx44::MakeIdentity());
    ASSERT_EQ(m_queue.GetCount(), 2u);
    EXPECT_EQ(m_queue[0].colours[0].a, 255);
    EXPECT_EQ(m_queue[1].colours[0].a, 0) << "the arm hangs below upper";
    // The body is twice as wide about the root.
    EXPECT_NEAR(m_queue[0].positions[0].x, -64.0f, 1e-3f);
    EXPECT_NEAR(m_queue[0].positions[1].x, 64.0f, 1e-3f);
}

TEST_F(SpineObjectTest, BatchesSplitAtTheVertexLimit)
{
    // 300 pictures on one page: 225 fill the first call's 900 vertices, the rest go to a second.
    std::string slots;
    std::string attachments;
    for (int i = 0; i < 300; ++i) {
        const std::string n = std::to_string(i);
        // The first raw string stops right after the s so that the number can follow it, giving
        // "s0", "s1" and so on. The comma goes before each entry but the first, as JSON allows
        // none at the end.
        slots += std::string(i ? "," : "") + R"({"name": "s)" + n + R"(", "bone": "root", "attachment": "a"})";
        attachments +=
            std::string(i ? "," : "") + R"({"slot": "s)" + n + R"(", "name": "a", "region": "r", "width": 2, "height": 2})";
    }
    WriteSkeleton(R"({"name": "many", "atlas": [{"file": "hero.png", "width": 128, "height": 64,
        "regions": [{"name": "r", "x": 0, "y": 0, "width": 8, "height": 8}]}],
        "bones": [{"name": "root"}], "slots": [)" + slots + R"(],
        "skins": [{"name": "default", "attachments": [)" + attachments + "]}]}");
    SpineObject many("spine_assets/many", Vec2(0, 0), 1.0f);
    ASSERT_TRUE(many.IsLoaded());
    many.Update(0.0f);
    many.Draw(Mtx44::MakeIdentity());
    ASSERT_EQ(m_queue.GetCount(), 2u);
    // The slots share page and blend mode, so only the limit splits them: 225 * 4 = 900 vertices
    // and 225 * 6 = 1350 indices, then 75 * 4 = 300 and 75 * 6 = 450.
    EXPECT_EQ(m_queue[0].vertexCount, 900u);
    EXPECT_EQ(m_queue[0].indexCount, 1350u);
    EXPECT_EQ(m_queue[1].vertexCount, 300u);
    EXPECT_EQ(m_queue[1].indexCount, 450u);
    EXPECT_EQ(m_queue[1].indices[0], 0) << "each call counts its vertices from 0";
    // The indices of both calls lie end to end in one block, although their values start again
    // from 0.
    EXPECT_EQ(m_queue[1].indices, m_queue[0].indices + 1350);
}

TEST_F(SpineObjectTest, BatchesSurviveTheQueueGrowingUnderThem)
{
    // The queue's records start with room for 128: the arm's call moves them all.
    for (int i = 0; i < 127; ++i)
        DrawCall::Add()->Init(nullptr, DrawCall::kPrimitiveQuads, 0.0f);
    SpineObject hero(kHero, Vec2(0, 0), 1.0f);
    hero.Update(0.0f);
    hero.Draw(Mtx44::MakeIdentity());
    ASSERT_EQ(m_queue.GetCount(), 129u);
    EXPECT_EQ(m_queue[127].indexCount, 6u);
    // The second index of the picture pattern 0, 2, 3, 0, 3, 1 shows that the body's record came
    // through the move intact.
    EXPECT_EQ(m_queue[127].indices[1], 2);
    EXPECT_EQ(m_queue[128].indexCount, 6u);
}

TEST_F(SpineObjectTest, DrawingStopsCleanlyWhenTheFrameIsFull)
{
    SpineObject hero(kHero, Vec2(0, 0), 1.0f);
    hero.Update(0.0f);
    DrawCall* filler = DrawCall::Add();
    filler->Init(nullptr, DrawCall::kPrimitiveQuads, 0.0f);
    // This leaves room for five positions: the body takes four, and the one left is too few for
    // the arm.
    ASSERT_NE(filler->AllocPositions(DrawCall::kPositionLimit - 5), nullptr);
    hero.Draw(Mtx44::MakeIdentity());
    // The body's four vertices fit; the arm's six do not, and its empty call is dropped.
    ASSERT_EQ(m_queue.GetCount(), 2u);
    EXPECT_EQ(m_queue[1].vertexCount, 4u);
    EXPECT_EQ(m_queue[1].indexCount, 6u);
}

TEST_F(SpineObjectTest, BrokenFilesFailTheLoadWithoutTakingTheProcessDown)
{
    const std::string skel = "spine_assets/hero.skel";
    const std::string atlas = "spine_assets/hero.atlas";
    struct Case {
        const char* what;
        std::string path;
        std::string bytes;
    };
    // The good bytes are read before the loop, while the first set of folders still exists.
    const std::string sound = Testing::TempFolders::Get(m_folders->Documents() / skel);
    const Case cases[] = {
        {"atlas of another format", atlas, "not an atlas\n"},
        {"atlas region outside its page", atlas, "kelvane-atlas 1\npage hero.png 16 16\nregion body 0 0 64 64\n"},
        {"skeleton cut short", skel, sound.substr(0, sound.size() / 2)},
        {"skeleton of another format", skel, "NOPE"},
        {"empty skeleton", skel, ""},
    };
    for (const Case& c : cases) {
        // Running SetUp again makes fresh folders with sound files, so each case has exactly one
        // broken file and nothing left over from the case before.
        SetUp();
        WriteFile(c.path, c.bytes);
        const uint32_t atlases = SpineCache::Atlases().GetCount();
        // The inner scope destroys the object before the counts are compared, so what a failed
        // load left behind in the cache would show up.
        const uint32_t skeletons = SpineCache::Skeletons().GetCount();
        {
            SpineObject broken(kHero, Vec2(0, 0), 1.0f);
            EXPECT_FALSE(broken.IsLoaded()) << c.what;
            broken.PlayAnimation(0, 1, nullptr);
            broken.Update(0.1f);
            broken.Draw(Mtx44::MakeIdentity());
            EXPECT_EQ(broken.FindBone("root"), nullptr);
            EXPECT_EQ(m_queue.GetCount(), 0u) << c.what;
        }
        EXPECT_EQ(SpineCache::Atlases().GetCount(), atlases) << c.what;
        EXPECT_EQ(SpineCache::Skeletons().GetCount(), skeletons) << c.what;
        EXPECT_EQ(SpineCache::Textures().GetCount(), 0u) << c.what;
    }
}

TEST_F(SpineObjectTest, UndrawableBlendModesAndMissingFilesFailTheLoad)
{
    std::string json = HeroJson();
    // The 10 is the length of "additive" with its two quotes. The arm's slot is the only place it
    // occurs.
    json.replace(json.find("\"additive\""), 10, "\"multiply\"");
    WriteSkeleton(json);
    // Each temporary is gone at the end of its statement, so the zero counts below also cover what
    // was loaded before the failure, such as the sound atlas of the first case.
    EXPECT_FALSE(SpineObject(kHero, Vec2(0, 0), 1.0f).IsLoaded());
    EXPECT_FALSE(SpineObject("spine_assets/nobody", Vec2(0, 0), 1.0f).IsLoaded());
    EXPECT_EQ(SpineCache::Skeletons().GetCount(), 0u);
    EXPECT_EQ(SpineCache::Atlases().GetCount(), 0u);
    EXPECT_EQ(SpineCache::Textures().GetCount(), 0u);
}

TEST_F(SpineObjectTest, APageWithoutItsPictureLoadsButDrawsNothingOfIt)
{
    std::filesystem::remove(m_folders->Documents() / "spine_assets/wp/x2/hero.webp");
    SpineObject hero(kHero, Vec2(0, 0), 1.0f);
    ASSERT_TRUE(hero.IsLoaded());
    hero.Update(0.0f);
    hero.Draw(Mtx44::MakeIdentity());
    // Body and arm both take their picture from the missing page, so neither leaves a call behind.
    EXPECT_EQ(m_queue.GetCount(), 0u);
}

} // namespace
} // namespace Kelvane::Engine
