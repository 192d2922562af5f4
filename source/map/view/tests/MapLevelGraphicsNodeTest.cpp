/*
 * Takes a level's marker node through its states: locked and unlocked pictures, star plate, tap,
 * streak wings, attract animation and unlock burst. The node is given pointers to the tile,
 * description and progress records, so a test changes a record and calls RefreshState to make the
 * node follow it. One group of tests runs on plain grey pictures registered under the expected
 * ids, the other on the built bundle's Map pack, where animations and particles can be resolved
 * too.
 */
#include "engine/Particles/ParticleEffectSet.h"
#include "engine/Spine/SpineGroup.h"
#include "engine/Spine/SpineObject.h"
#include "source/gui/Button.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/MapStreamModel.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/view/MapLevelGraphicsNode.h"
#include "source/map/view/MapPicture.h"
#include "source/map/view/tests/MapViewFixture.h"

#include <filesystem>
#include <tuple>
#include <vector>

namespace Kelvane::Fizzgrove::Tests {
namespace {

// RecordSound is a free function without an object to write to, so its record lives at file scope
// and SetUp empties it for each test.
std::vector<int32_t> s_sounds;
void RecordSound(int32_t _sound)
{
    s_sounds.push_back(_sound);
}

struct Clicks : IMapLevelNodeListener {
    void OnLevelNodeClicked(int32_t _map, uint32_t _area, uint32_t _level) override { seen.emplace_back(_map, _area, _level); }
    std::vector<std::tuple<int32_t, uint32_t, uint32_t>> seen;
};

// Level 7 of area 4, game objective 3, with every picture the node may show loaded.
class MapLevelGraphicsNodeTest : public MapViewFixture {
public:
    void SetUp() override
    {
        MapViewFixture::SetUp();
        // One colour serves for all the pictures, because these tests tell them apart by id and
        // not by pixels.
        const Engine::Colour grey(uint8_t(128), uint8_t(128), uint8_t(128));
        LoadPictures({{0x54052986, grey}, {0x39E4955C, grey}, {0x3EAAD8B5, grey}, {0x3EAAD8B6, grey},
                      {0x3EAAD8B7, grey}, {MapLevelGraphicsNode::kBadgeId, grey}});
        m_area.id = 4;
        m_tile.area = &m_area;
        m_tile.levelNumber = 7;
        m_description.SetGameObjective(3);
        s_sounds.clear();
        Button::s_playSound = &RecordSound;
    }
    void TearDown() override
    {
        // The hook is static, so it is taken out again before the next test.
        Button::s_playSound = nullptr;
        MapViewFixture::TearDown();
    }
    Engine::SharedPtr<MapLevelGraphicsNode> MakeNode(IMapLevelNodeListener* _listener = nullptr)
    {
        // The node gets the addresses of the fixture's records. Tests hold it in a local, so it is
        // gone before those records are.
        return Engine::SharedPtr<MapLevelGraphicsNode>(
            new MapLevelGraphicsNode(&m_tile, &m_description, &m_progress, _listener, false));
    }

    AreaTileInfo m_area;
    LevelTileInfo m_tile;
    MapDescriptionLevel m_description{1, 7, nullptr};
    LevelProgress m_progress{nullptr, 7};
};

TEST_F(MapLevelGraphicsNodeTest, ThePictureAndStarPlateFollowTheProgress)
{
    auto node = MakeNode();
    EXPECT_FALSE(node->IsVisible()) << "made hidden until the view shows it";
    // A new LevelProgress starts locked, and this is the locked picture for objective 3.
    EXPECT_EQ(node->GetPicture()->GetPictureId(), 0x54052986u);
    EXPECT_TRUE(node->GetPicture()->HasPicture());
    EXPECT_FALSE(node->GetStarPlate()->IsVisible());
    EXPECT_FALSE(node->IsBurstPending());
    ASSERT_NE(node->FindDescendant(Engine::String("label_num")), nullptr);

    m_progress.SetLocked(false);
    m_progress.SetStars(2);
    // The marker is brought in line with the record here. Two stars select 0x3EAAD8B6, the middle
    // one of the three consecutive plate ids loaded in SetUp, and leaving the locked state makes
    // the burst pending.
    node->RefreshState();
    EXPECT_EQ(node->GetPicture()->GetPictureId(), 0x39E4955Cu);
    EXPECT_EQ(node->GetPictureId(), 0x39E4955Cu);
    EXPECT_TRUE(node->IsBurstPending());
    EXPECT_EQ(node->GetStarPlate()->GetPictureId(), 0x3EAAD8B6u);
    EXPECT_TRUE(node->GetStarPlate()->IsVisible());

    m_tile.levelNumber = 0;
    // A second node is built because the check is about construction: with level number 0 no
    // number label is created.
    EXPECT_EQ(MakeNode()->FindDescendant(Engine::String("label_num")), nullptr);

    // A picture that is not loaded shows nothing, never another picture.
    m_description.SetGameObjective(5);
    auto missing = MakeNode();
    // The id for objective 5 is kept although SetUp loaded nothing under it, so a wrong id and a
    // missing picture can be told apart.
    EXPECT_EQ(missing->GetPicture()->GetPictureId(), 0x9D1B91EAu);
    EXPECT_FALSE(missing->GetPicture()->HasPicture());
}

TEST_F(MapLevelGraphicsNodeTest, ATapReportsTheLevelAndAskedForItsSound)
{
    Clicks clicks;
    auto node = MakeNode(&clicks);
    node->OnTouchDown();
    EXPECT_FLOAT_EQ(node->GetScale(), 0.9f);
    // A cancelled touch restores the scale but sends neither click nor sound; both come from
    // OnTapped.
    node->OnTouchCancelled();
    EXPECT_FLOAT_EQ(node->GetScale(), 1.0f);
    EXPECT_TRUE(clicks.seen.empty());
    EXPECT_TRUE(s_sounds.empty());

    node->OnTouchDown();
    node->OnTapped();
    EXPECT_FLOAT_EQ(node->GetScale(), 1.0f);
    ASSERT_EQ(clicks.seen.size(), 1u);
    // Map 1 comes from the description, area 4 from the area record and level 7 from the tile.
    EXPECT_EQ(clicks.seen[0], std::make_tuple(1, 4u, 7u));
    EXPECT_EQ(s_sounds, std::vector<int32_t>{MapLevelGraphicsNode::kClickSound});
}

TEST_F(MapLevelGraphicsNodeTest, WingsTakeTheirSkinFromTheStreakAndLeaveTheHighlightedLevel)
{
    struct Case {
        int32_t streak;
        float progress;
        const char* skin;
    };
    // Streak and progress both count: a streak of 1 at 0.5 already gives Gold, while 2 at 0 gives
    // Silver. With no streak, 0 gives Paper and 0.25 gives Bronze.
    for (const Case c : {Case{1, 0.5f, "Gold"}, Case{0, 0.0f, "Paper"}, Case{0, 0.25f, "Bronze"}, Case{2, 0.0f, "Silver"},
                         Case{3, 1.0f, "Gold"}})
        EXPECT_STREQ(MapLevelGraphicsNode::GetWingSkin(c.streak, c.progress), c.skin) << c.streak << " " << c.progress;

    // The built bundle's wings skeleton, where the file layer finds it.
    std::filesystem::create_directories(m_folders->Bundle() / "spine_assets");
    // The files must be in place before UpdateWings asks for the skeleton.
    std::filesystem::copy(KELVANE_BUNDLE "spine_assets/Event_Win_Streak",
                          m_folders->Bundle() / "spine_assets/Event_Win_Streak", std::filesystem::copy_options::recursive);
    auto node = MakeNode();
    node->UpdateWings(true, 1, 0.5f);
    ASSERT_NE(node->GetWings(), nullptr);
    EXPECT_STREQ(node->GetWings()->GetName().CStr(), "Gold");
    // Without the Map pack the first child is the skeletal group; the content test below finds
    // timelines instead.
    const auto* group = dynamic_cast<const Engine::SpineGroup*>(node->GetWings()->GetChildAt(0));
    ASSERT_NE(group, nullptr) << "the skeletal wings";
    const Engine::SpineObject* wings = group->GetSkeleton(MapLevelGraphicsNode::kWingsSkeleton);
    ASSERT_NE(wings, nullptr);
    EXPECT_STREQ(wings->GetSkinName(), "Gold");
    // A negative progress removes wings that are already shown.
    node->UpdateWings(true, 1, -1.0f);
    EXPECT_EQ(node->GetWings(), nullptr) << "outside the streak's window";
    // Wings are asked for again before the highlight is set, so the last check covers a node that
    // has just been given a streak.
    node->UpdateWings(true, 0, 0.0f);
    node->SetHighlighted(true);
    EXPECT_EQ(node->GetWings(), nullptr);
}

// The node over the built bundle's Map pack: the content's ids resolve.
class MapLevelContentTest : public MapViewFixture {};

TEST_F(MapLevelContentTest, TheAttractAndWingAnimationsComeFromTheMapPack)
{
    LoadBundleMapPack();
    AreaTileInfo area;
    LevelTileInfo tile;
    tile.area = &area;
    tile.levelNumber = 3;
    MapDescriptionLevel description(1, 3, nullptr);
    LevelProgress progress(nullptr, 3);
    progress.SetLocked(false);
    // The records are declared before the node, so they are destroyed after it and its pointers
    // stay valid to the end.
    Engine::SharedPtr<MapLevelGraphicsNode> node(new MapLevelGraphicsNode(&tile, &description, &progress, nullptr, false));
    EXPECT_TRUE(node->GetPicture()->HasPicture());
    node->Show();
    node->AttachAttract();
    EXPECT_TRUE(node->IsAttractAttached());
    // Attaching or detaching the animation is followed by an Update before the picture's
    // visibility is checked, in both directions.
    node->Update();
    EXPECT_FALSE(node->GetPicture()->IsVisible()) << "the attract animation stands in for the picture";
    node->DetachAttract();
    node->Update();
    EXPECT_TRUE(node->GetPicture()->IsVisible());

    node->UpdateWings(true, 1, 0.5f);
    ASSERT_NE(node->GetWings(), nullptr);
    uint32_t timelines = 0;
    for (uint32_t i = 0; i < node->GetWings()->GetChildCount(); ++i) {
        const auto* wing = dynamic_cast<const Engine::FlashPlayerNode*>(node->GetWings()->GetChildAt(i));
        // Children of other kinds may sit among the wings; just the timelines are counted, one for
        // each side.
        if (wing == nullptr)
            continue;
        ++timelines;
        EXPECT_FLOAT_EQ(wing->GetAlpha(), 0.85f);
    }
    EXPECT_EQ(timelines, 2u);
}

TEST_F(MapLevelContentTest, AnUnlockedLevelBurstsOnceWhenItsAnimationEnds)
{
    LoadBundleMapPack();
    std::filesystem::create_directories(m_folders->Bundle() / "effects");
    // kBurstFile is a named constant and not a literal, so the path is joined as a string. The
    // same relative path is used on both sides, which puts the file where the node looks for it.
    std::filesystem::copy_file(std::string(KELVANE_BUNDLE) + MapLevelGraphicsNode::kBurstFile,
                               m_folders->Bundle() / MapLevelGraphicsNode::kBurstFile);
    AreaTileInfo area;
    LevelTileInfo tile;
    tile.area = &area;
    tile.levelNumber = 4;
    MapDescriptionLevel description(1, 4, nullptr);
    LevelProgress progress(nullptr, 4);
    Engine::SharedPtr<MapLevelGraphicsNode> node(new MapLevelGraphicsNode(&tile, &description, &progress, nullptr, false));
    // This only plays the part of the finished animation in the calls below. It is not added to
    // the node, so it can live on the stack.
    Engine::FlashPlayerNode animation(5, nullptr);
    node->OnAnimationFinished(&animation);
    EXPECT_EQ(node->GetBurst(), nullptr) << "a locked level has nothing to celebrate";

    progress.SetLocked(false);
    // The earlier call left nothing pending; the refresh after unlocking is what arms the burst.
    node->RefreshState();
    ASSERT_TRUE(node->IsBurstPending());
    node->OnAnimationFinished(&animation);
    Engine::ParticleEffectSet* burst = node->GetBurst();
    ASSERT_NE(burst, nullptr);
    // As a child of the picture, the burst moves and scales with it.
    EXPECT_EQ(burst->GetParent(), node->GetPicture());
    EXPECT_TRUE(burst->m_emitting);
    // No Update has run since the burst started, so the whole emission time is still left.
    EXPECT_EQ(burst->m_emitTimeLeft, MapLevelGraphicsNode::kBurstEmitMs);
    EXPECT_FALSE(node->IsBurstPending());
    // The first call cleared the pending flag, so a second finish keeps the same effect and does
    // not start another.
    node->OnAnimationFinished(&animation);
    EXPECT_EQ(node->GetBurst(), burst) << "once";
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests
