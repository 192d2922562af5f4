/*
 * Builds skeleton groups through SpineGroupFactoryMethod and checks which skeletons they hold,
 * under which key and in which skin. The requester's class selects the kind of group, and the
 * variant number then selects the critter, skin or pig. Pig groups also depend on the active pig
 * pack, which is global and reset after each test, and on files that the tests write into the
 * Documents folder before they build. Pig metadata is read through PigMetaDataContainer, which
 * answers null for names it cannot load.
 */
#include "assets/tests/BundleApplication.h"
#include "assets/tests/BundleTesting.h"
#include "engine/Core/Class.h"
#include "engine/Spine/SpineGroup.h"
#include "engine/Spine/SpineObject.h"
#include "engine/Core/SharedPtr.h"
#include "platform/skeletal/Skeleton.h"
#include "source/game/Characters/BirdViews.h"
#include "source/game/Characters/PigMetaData.h"
#include "source/game/Characters/PiggyAnimationManager.h"
#include "source/game/Characters/SpineObjectFactory.h"
#include "source/game/Characters/PigPack.h"
#include "source/game/Characters/tests/CharactersTesting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace Kelvane::Fizzgrove::Tests {
namespace {

using Engine::SharedPtr;
using Engine::SpineGroup;

// The bubble classes that ask for peeplet groups are known to the factory by name.
const Engine::Class kPeeplet7("Peeplet7Bubble", nullptr);
const Engine::Class kPeeplet3("Peeplet3Bubble", nullptr);
const Engine::Class kPeeplet1("PeepletBubble", nullptr);

class SkeletonFactoryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UseCharacterBundle(); }
    void TearDown() override { GetActivePigPack() = PigPack(); }

    // Wraps the factory's raw pointer at once, so the group is released when the test lets go of
    // it. Skeleton pointers taken from the group are borrowed and must not be used after that.
    static SharedPtr<SpineGroup> Build(const Engine::Class* _type, int32_t _variant)
    {
        return SharedPtr<SpineGroup>(SpineGroupFactoryMethod(_type, _variant));
    }
    // The classic pig's skeleton in Documents under another name, with its own metadata or
    // the classic one.
    static void CopyClassicPig(const std::string& _name, const char* _metadata)
    {
        namespace fs = std::filesystem;
        const fs::path folder = Content::Testing::DocumentsPath("spine_assets");
        fs::create_directories(folder);
        for (const char* extension : {".skel", ".atlas", ".pig.json"})
            fs::copy_file(Content::Testing::BundlePath(std::string("spine_assets/Pigs_Classic") + extension),
                          folder / (_name + extension), fs::copy_options::overwrite_existing);
        // Runs after the copy, because opening the stream empties the copied .pig.json before the
        // new text goes in. The temporary stream closes at the end of the statement, so the file
        // is complete when the factory reads it.
        if (_metadata != nullptr)
            std::ofstream(folder / (_name + ".pig.json")) << _metadata;
    }
    // A missing skeleton and a skeleton without a skin give the same empty result, so callers
    // check separately that the skeleton exists.
    static std::string Skin(SpineGroup& _group, const std::string& _key)
    {
        const Engine::SpineObject* skeleton = _group.GetSkeleton(_key);
        return skeleton != nullptr && skeleton->GetSkinName() != nullptr ? skeleton->GetSkinName() : "";
    }
};

TEST_F(SkeletonFactoryTest, PeepletGroupsHoldTheirCritters)
{
    SharedPtr<SpineGroup> seven = Build(&kPeeplet7, 0);
    for (const char* colour : {"Turq", "Pink", "Blue", "Purple", "Green", "Fawn", "Yellow", "Bubble"}) {
        const Engine::SpineObject* skeleton = seven->GetSkeleton(std::string("Peeplet_07_") + colour);
        ASSERT_NE(skeleton, nullptr) << colour;
        EXPECT_TRUE(skeleton->IsLoaded()) << colour;
    }
    SharedPtr<Engine::Node> root(new Engine::Node());
    root->AddChild(seven.Get());
    // The group is put under a root node because StepFrame works on a tree. One frame is run
    // before the bone is read, and the scale must then be 1.
    Content::Testing::StepFrame(16, *root);
    EXPECT_FLOAT_EQ(seven->GetSkeleton("Peeplet_07_Blue")->GetSkeleton()->root->scaleX, 1.0f);

    SharedPtr<SpineGroup> three = Build(&kPeeplet3, 0);
    for (const char* colour : {"Green", "Pink", "Blue", "Bubble"})
        EXPECT_NE(three->GetSkeleton(std::string("Peeplet_03_") + colour), nullptr) << colour;
}

TEST_F(SkeletonFactoryTest, OneVariantAlwaysGivesTheSameCritterAndSkin)
{
    // Collects the distinct skins over 24 variants. Each variant is built twice and compared, so a
    // factory that drew at random instead of deriving the choice from the variant would be likely
    // to fail.
    std::set<std::string> skins;
    for (int32_t variant = 0; variant < 24; ++variant) {
        SharedPtr<SpineGroup> first = Build(&kPeeplet1, variant);
        SharedPtr<SpineGroup> second = Build(&kPeeplet1, variant);
        ASSERT_NE(first->GetSkeleton("Peeplet_01_Bubble"), nullptr);
        ASSERT_NE(first->GetSkeleton("Peeplet_01"), nullptr);
        EXPECT_EQ(Skin(*first, "Peeplet_01"), Skin(*second, "Peeplet_01")) << variant;
        skins.insert(Skin(*first, "Peeplet_01"));
    }
    // The side view has no skin; the front view comes in all three.
    EXPECT_EQ(skins, (std::set<std::string>{"", "Green", "Peach", "Pink"}));
}

TEST_F(SkeletonFactoryTest, BirdsAndPigsTakeTheirSkeletonsAndSkins)
{
    SharedPtr<SpineGroup> thudo = Build(ThudoView::StaticClass(), 0);
    ASSERT_NE(thudo->GetSkeleton("Thudo/Thudo"), nullptr);
    EXPECT_TRUE(thudo->GetSkeleton("Thudo/Thudo")->IsLoaded());
    // The std::string makes this a comparison of text, not of pointers. Tammel has no skeleton to
    // name, and the answer for her is null.
    EXPECT_EQ(FindBirdSkeleton(OveliaView::StaticClass()), std::string("Ovelia/Ovelia"));
    EXPECT_EQ(FindBirdSkeleton(TammelView::StaticClass()), nullptr);

    // The wanted pigs 8 to 10 have a pack of their own: the classic pig under its name.
    CopyClassicPig("Wanted_Pigs", nullptr);
    struct Case {
        int32_t kind;
        bool packEnabled;
        const char* pack;
        const char* skin;
    };
    // Kind 2 shows what the enabled flag does: "Pig_Gold" with it and "Pig_Red" without it, both
    // from the classic pack. Kind 9 takes "Wanted_Pigs" even with the flag off, and kind 6 stays
    // with the classic pack when it is on.
    const Case cases[] = {{9, false, "Wanted_Pigs", "Pig_Green"}, {2, true, "Pigs_Classic", "Pig_Gold"},
                          {2, false, "Pigs_Classic", "Pig_Red"}, {6, true, "Pigs_Classic", "Pig_Green"}};
    for (const Case& c : cases) {
        // Has to be set before Build, since the skin is already chosen in the group that comes
        // back.
        GetActivePigPack().enabled = c.packEnabled;
        SharedPtr<SpineGroup> pig = Build(PiggyAnimationManager::StaticClass(), c.kind);
        const Engine::SpineObject* skeleton = pig->GetSkeleton(c.pack);
        ASSERT_NE(skeleton, nullptr) << c.kind;
        EXPECT_EQ(Skin(*pig, c.pack), c.skin) << c.kind;
        // The classic metadata was copied unchanged, so these pigs start playing on their own; the
        // pack without Idle in the next test does not.
        EXPECT_TRUE(skeleton->IsPlaying()) << c.kind;
    }
}

TEST_F(SkeletonFactoryTest, PigMetadataWithoutIdleStartsNothing)
{
    // The classic pig under another name, with metadata that lists no Idle.
    CopyClassicPig("NoIdlePigs",
                   R"({"skeleton": "NoIdlePigs", "skins": ["Pig_Red"], "animations": ["eAnimation_Bored", "eAnimation_Scared"]})");
    // The text breaks off after "animations", so this file exists but is not valid JSON.
    std::ofstream(Content::Testing::DocumentsPath("spine_assets/BrokenPigs.pig.json"))
        << R"({"skins": ["Pig_Red"], "animations": )";

    GetActivePigPack().name = "NoIdlePigs";
    SharedPtr<SpineGroup> pig = Build(PiggyAnimationManager::StaticClass(), 1);
    ASSERT_NE(pig->GetSkeleton("NoIdlePigs"), nullptr);
    // Lacking Idle is no error: the skeleton is still built and simply stands still.
    EXPECT_FALSE(pig->GetSkeleton("NoIdlePigs")->IsPlaying());
    const PigMetaData* data = PigMetaDataContainer::GetInstance().GetOrLoad("NoIdlePigs", true, false);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->animations.count(1), 1u);
    // The names from the file have become numeric keys. at() throws if key 2 is missing, which
    // fails the test as well.
    EXPECT_EQ(data->animations.at(2), 1);

    // Covers a file that does not parse, a file that does not exist and a name with a path in it.
    // The last would lead to the real classic pig if it were just joined to the bundle's folder.
    for (const char* name : {"BrokenPigs", "MissingPigs", "../spine_assets/Pigs_Classic", ""})
        EXPECT_EQ(PigMetaDataContainer::GetInstance().GetOrLoad(name, true, false), nullptr) << name;
}

// EXPECT_DEATH runs the statement in a child process and matches its error output, so the abort
// must name the factory's own source file; a crash elsewhere does not pass. A plain TEST is enough
// because no fixture state is used.
TEST(SkeletonFactoryDeathTest, AnUnknownRequesterIsAProgrammingError)
{
    EXPECT_DEATH(SharedPtr<SpineGroup>(SpineGroupFactoryMethod(Engine::Node::StaticClass(), 0)),
                 "game/Characters/SpineObjectFactory");
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests
