/*
 * Checks which texture, timeline or skeleton BubbleArt gives for a bubble's kind, colour and
 * flags, and how the current event, the pig pack and the toggles change that choice. Those inputs
 * are global, so the fixture resets them before and after each test. Tests change them between two
 * lookups and expect the next lookup to follow. Overlays are compared as an ordered list. The last
 * test only reads a table by kind and does without the fixture.
 */
#include "assets/tests/BundleApplication.h"
#include "engine/Application/Application.h"
#include "source/SpecialEvent/EventCollectionProperties.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/EventWantedPigsProperties.h"
#include "source/game/Characters/PigPack.h"
#include "source/game/base/BubbleArt.h"
#include "source/game/actors/tests/BubbleTypeTesting.h"
#include "source/state/AppToggles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>

namespace Kelvane::Fizzgrove {
namespace {

using Tests::Bubble;

// The catalogue over the test application, whose event service the tests fill.
class ArtCatalogue : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Content::Testing::TestApplication() == nullptr)
            FAIL() << "no offscreen GL context or content bundle: the GL tests need Mesa (scripts/install-deps)";
        // Added only if missing, because the application and its components may already be there
        // from an earlier test.
        if (EventService::Find() == nullptr)
            Content::Testing::TestApplication()->AddComponent(new EventService());
        EventService::Find()->RemoveAllEvents();
        m_saves = std::make_unique<EventSaveDataService>();
        // The service gets a plain pointer while the fixture keeps ownership, so TearDown has to
        // take it back before m_saves is destroyed.
        EventService::Find()->SetSaveData(m_saves.get());
        GetAppToggles() = AppToggles();
        GetActivePigPack() = PigPack();
        // Some art is picked at random, and a fixed seed makes the picks repeatable.
        std::srand(5);
    }
    void TearDown() override
    {
        // gtest calls TearDown even after SetUp has failed, when there may be no service yet.
        if (EventService* events = EventService::Find()) {
            events->RemoveAllEvents();
            events->SetSaveData(nullptr);
        }
        GetAppToggles() = AppToggles();
        GetActivePigPack() = PigPack();
    }

    template <typename T>
    T* StartEvent(const char* _type)
    {
        auto* event = new T();
        event->SetEventType(_type);
        event->SetState(EventProperties::kStateActive);
        // The service works on this same object: tests go on changing the returned event after it
        // is added and expect the art to follow.
        EventService::Find()->AddEvent(event);
        return event;
    }

    std::vector<BubbleAsset> Overlays(const BubbleBase::BubbleType& _type, float _ratio = 1.0f)
    {
        Engine::Array<BubbleAsset> list;
        BubbleArt::BuildOverlays(_type, list, _ratio);
        // Copied into a standard vector so that whole lists can be compared with ==.
        return std::vector<BubbleAsset>(list.begin(), list.end());
    }

    std::unique_ptr<EventSaveDataService> m_saves;
};

TEST_F(ArtCatalogue, PieceOverlaysFollowTheirStateAndStrength)
{
    struct Case {
        int32_t kind;
        uint64_t flags;
        float ratio;
        uint32_t id;
    };
    // The ratio picks the picture for kind 25: 0.6666667 still gives the one for 0.7, while 0.6
    // gives another, so the switch lies between 0.6 and two thirds. Kinds 31 and 21 are looked up
    // at 0.1 to cover a low ratio.
    for (const Case& c : {Case{25, 0x8000, 0.7f, 0xF45E7A37}, Case{25, 0x8000, 0.6f, 0x1F8BABE9},
                          Case{25, 0x8000, 0.6666667f, 0xF45E7A37}, Case{28, 0x4000, 1.0f, 0x2B4CB9AA},
                          Case{26, 0x10000, 1.0f, 0x78D2885B}, Case{31, 0x8000, 0.1f, 0xBCE7DE9A},
                          Case{21, 0x10000, 0.1f, 0x405D80C4}, Case{22, 0x4000, 1.0f, 0x61A8EE88}}) {
        const std::vector<BubbleAsset> overlays = Overlays(Bubble(c.kind, 0, c.flags), c.ratio);
        ASSERT_EQ(overlays.size(), 1u) << c.kind;
        EXPECT_EQ(overlays[0].type, BubbleAsset::eTexture);
        EXPECT_EQ(overlays[0].id, c.id) << c.kind << " " << c.ratio;
    }
    EXPECT_TRUE(Overlays(Bubble(1, 2, 0x8000)).empty()) << "piece states draw only on pieces";
}

TEST_F(ArtCatalogue, OverlaysGoByTheWholeFlagsValue)
{
    // 0x300 is 0x100 and 0x200 together. It matches neither, so these flags are compared as one
    // value and not bit by bit; a bubble with two of them set draws no overlay here.
    EXPECT_TRUE(Overlays(Bubble(1, 2, 0x300)).empty());
    // A list holding the empty asset is not the same as an empty list: 0x200 gives one entry with
    // nothing to draw.
    EXPECT_EQ(Overlays(Bubble(1, 2, 0x200)), std::vector<BubbleAsset>{BubbleArt::kEmpty});
    ASSERT_EQ(Overlays(Bubble(1, 2, 0x400)).size(), 1u);
    EXPECT_EQ(Overlays(Bubble(1, 2, 0x400))[0].id, 0x69583315u);
    EXPECT_EQ(Overlays(Bubble(1, 2, 0x800))[0].id, 0xC98A5DC1u);
    std::set<size_t> sizes;
    // The number of honey layers is random, so the lookup is repeated until every length has
    // turned up.
    for (int i = 0; i < 60; ++i) {
        const std::vector<BubbleAsset> honey = Overlays(Bubble(1, 2, 0x20000));
        ASSERT_FALSE(honey.empty());
        EXPECT_EQ(honey.back().id, 0x5181E02Bu);
        // The list always ends with the same id and starts lower the longer it is: with three
        // layers the first id is 0x5181E029 and the last 0x5181E02B.
        EXPECT_EQ(honey.front().id, 0x5181E02Bu - uint32_t(honey.size() - 1));
        sizes.insert(honey.size());
    }
    EXPECT_EQ(sizes, (std::set<size_t>{1, 2, 3}));
}

TEST_F(ArtCatalogue, LavaLinksGoRoundInTheirOrderWithTheirTurns)
{
    // Unlike the overlays that go by the whole value, link flags add up: six bits give six links,
    // and one bit alone gives one.
    const std::vector<BubbleAsset> links = Overlays(Bubble(44, 0, 0x40000 | 0x80000 | 0x100000 | 0x200000 | 0x400000 | 0x800000));
    ASSERT_EQ(links.size(), 6u);
    // Links three places apart are opposite each other, with mirrored offsets and turns 180
    // degrees apart: link 1 has -55 at (-19, -24) and link 4 has 125 at (19, 24). Changing one
    // entry means changing its partner.
    const float rotations[6] = {0.0f, -55.0f, -125.0f, 180.0f, 125.0f, 55.0f};
    const Engine::Vec2 offsets[6] = {{-30, 0}, {-19, -24}, {19, -24}, {30, 0}, {19, 24}, {-19, 24}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(links[i].id, 0x7AFD3455u);
        EXPECT_EQ(links[i].type, BubbleAsset::eTimeline);
        EXPECT_EQ(links[i].rotation, rotations[i]) << i;
        EXPECT_EQ(links[i].offset, offsets[i]) << i;
    }
    EXPECT_EQ(Overlays(Bubble(44, 0, 0x200000)).size(), 1u);
    EXPECT_TRUE(Overlays(Bubble(45, 0, 0x200000)).empty()) << "links are kind 44's alone";
}

TEST_F(ArtCatalogue, CandyFaceAndCollectibleNeedTheirEvent)
{
    EXPECT_TRUE(Overlays(Bubble(1, 2, 0x1000)).empty()) << "no current event: no candy face";
    EXPECT_TRUE(Overlays(Bubble(1, 2, 0x100)).empty());
    auto* event = StartEvent<EventCollectionProperties>("Collection_Mini");
    // The collectible's picture comes from this field of the event, while the candy face has an id
    // of its own and only needs an event to be current.
    event->collectibleAnimationId = 0x8ED34208;
    EXPECT_EQ(Overlays(Bubble(1, 2, 0x1000))[0].id, 0x44080132u);
    ASSERT_EQ(Overlays(Bubble(1, 2, 0x100)).size(), 1u);
    EXPECT_EQ(Overlays(Bubble(1, 2, 0x100))[0].id, 0x8ED34208u);
    // The event stays in the service but is no longer in the active state, and that alone takes
    // the collectible away.
    event->SetState(2);
    EXPECT_TRUE(Overlays(Bubble(1, 2, 0x100)).empty()) << "an event that is not current";
}

TEST_F(ArtCatalogue, CollectionBubblesShowTheEventPictureOfTheirColour)
{
    // Without an event the bubble falls back to this general picture, which is also what colours
    // without an event picture get below.
    EXPECT_EQ(BubbleArt::GetDefaultArt(Bubble(50, 2)).id, 0xD6AC4C03u);
    auto* event = StartEvent<EventCollectionProperties>("Collection_Mini");
    // Colours are looked up by their place in a fixed order, not by their number: colour 6 is
    // third and gets 0xB3. Four pictures cover four places, so colour 8 in fifth place must fall
    // back instead of reading past the end.
    event->bubbleImageIds = {0xB1, 0xB2, 0xB3, 0xB4};
    struct Case {
        int32_t colour;
        uint32_t id;
    };
    // Blue, green, purple, dud, then yellow and aqua past the short list, orange and pink unlisted.
    for (const Case& c : {Case{2, 0xB1}, Case{3, 0xB2}, Case{6, 0xB3}, Case{7, 0xB4}, Case{8, 0xD6AC4C03},
                          Case{1, 0xD6AC4C03}, Case{4, 0xD6AC4C03}, Case{5, 0xD6AC4C03}}) {
        EXPECT_EQ(BubbleArt::GetDefaultArt(Bubble(50, c.colour)).id, c.id) << c.colour;
        EXPECT_EQ(BubbleArt::GetFreeObjectArt(Bubble(50, c.colour)).id, c.id) << c.colour;
    }
    EXPECT_EQ(BubbleArt::GetDefaultArt(Bubble(50, 4)).type, BubbleAsset::eTexture);
}

TEST_F(ArtCatalogue, PeepletsAreTimelinesWithTheSameIdsWhenSkeletonsAreOff)
{
    const uint32_t ids[3] = {0xBC252CDF, 0xD385C0DB, 0xB15E5A04};
    for (int32_t kind = 16; kind <= 18; ++kind) {
        // The toggle is switched between two lookups in one test, so it has to be read on each
        // lookup and not remembered.
        GetAppToggles().spinePeeplet = false;
        const BubbleAsset off = BubbleArt::GetDefaultArt(Bubble(kind));
        GetAppToggles().spinePeeplet = true;
        const BubbleAsset on = BubbleArt::GetDefaultArt(Bubble(kind));
        EXPECT_EQ(off.type, BubbleAsset::eTimeline) << kind;
        EXPECT_EQ(on.type, BubbleAsset::eSkeletal) << kind;
        // Only the asset type follows the toggle. Both forms share one id, so the id alone does
        // not tell which kind of asset to load.
        EXPECT_EQ(off.id, ids[kind - 16]);
        EXPECT_EQ(on.id, ids[kind - 16]);
    }
}

TEST_F(ArtCatalogue, BoardLooseAndAppearArtByKind)
{
    // Starts at a value outside the range so that the check below proves GetBoardArt writes it,
    // even for a kind with no variants.
    int32_t variant = 9;
    EXPECT_EQ(BubbleArt::GetBoardArt(Bubble(45), variant, 1.0f).id, 0xB17D0278u);
    EXPECT_EQ(variant, 0);
    // Anything short of full strength changes the picture of this kind, so 0.99 already gives the
    // other id.
    EXPECT_EQ(BubbleArt::GetBoardArt(Bubble(45), variant, 0.99f).id, 0x028DC4DBu);
    std::set<int32_t> variants;
    for (int i = 0; i < 40; ++i) {
        // GetBoardArt draws the variant and returns it through the argument, and the id is the
        // base plus the variant: variant 2 gives 0x4684EC1D. The caller has to keep the number,
        // since the loose and appear lookups take it as input and do not draw again.
        const BubbleAsset art = BubbleArt::GetBoardArt(Bubble(12), variant, 1.0f);
        EXPECT_EQ(art.id, 0x4684EC1Bu + uint32_t(variant));
        EXPECT_EQ(BubbleArt::GetLooseArt(Bubble(12), variant).id, art.id) << "loose keeps the board look";
        EXPECT_EQ(BubbleArt::GetAppearArt(Bubble(12), variant).id,
                  variant == 0 ? 0x8A3E11FAu : variant == 1 ? 0x8A3E11FBu : 0x8A3E11FCu);
        variants.insert(variant);
    }
    // Forty draws are expected to show each of the three variants at least once.
    EXPECT_EQ(variants, (std::set<int32_t>{0, 1, 2}));
    EXPECT_EQ(BubbleArt::GetBoardArt(Bubble(1, 6), variant, 1.0f), BubbleArt::GetDefaultArt(Bubble(1, 6)));
    EXPECT_EQ(BubbleArt::GetDefaultArt(Bubble(1, 6)).id, 0xED2E8465u);
    EXPECT_EQ(BubbleArt::GetLooseArt(Bubble(3), 0).id, 0x32E1D55Du);
    EXPECT_EQ(BubbleArt::GetLooseArt(Bubble(10), 0).id, 0x463A05AAu);
    EXPECT_EQ(BubbleArt::GetLooseArt(Bubble(4), 0).id, 0xBBC44D0Au);
    EXPECT_EQ(BubbleArt::GetAppearArt(Bubble(5, 0, 0x800), 0).id, 0x354DB713u);
    // The flags take part here as well: this coloured bubble appears with the same id that kind 3
    // has when loose.
    EXPECT_EQ(BubbleArt::GetAppearArt(Bubble(1, 2, 0x20000), 0).id, 0x32E1D55Du);
    EXPECT_EQ(BubbleArt::GetAppearArt(Bubble(1, 7), 0).id, 0x77E53D08u);
    EXPECT_EQ(BubbleArt::GetAppearArt(Bubble(10), 0).id, 0xD348A663u);
    EXPECT_EQ(BubbleArt::GetAppearArt(Bubble(4), 0), BubbleArt::kEmpty);
    // These kinds are looked up like the others but have no default picture, so callers must be
    // ready for the empty asset.
    for (const int32_t kind : {15, 20, 52, 0, 39, 58})
        EXPECT_EQ(BubbleArt::GetDefaultArt(Bubble(kind)), BubbleArt::kEmpty) << kind;
}

TEST_F(ArtCatalogue, KindsOutsideTheCatalogueGiveTheEmptyAssetAndAreLogged)
{
    for (const int32_t kind : {71, -1, 1000}) {
        // The capture is opened and closed for each kind, so one kind's message cannot satisfy the
        // check for the next. The checks in between are EXPECT, which carry on after a failure and
        // so always reach the line that ends the capture.
        testing::internal::CaptureStderr();
        EXPECT_EQ(BubbleArt::GetDefaultArt(Bubble(kind)), BubbleArt::kEmpty);
        int32_t variant = 0;
        EXPECT_EQ(BubbleArt::GetBoardArt(Bubble(kind), variant, 1.0f), BubbleArt::kEmpty);
        EXPECT_EQ(BubbleArt::GetAppearArt(Bubble(kind), 0), BubbleArt::kEmpty);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("bubble kind " + std::to_string(kind)), std::string::npos) << log;
    }
}

TEST_F(ArtCatalogue, FreeObjectsOfPigsFollowThePackAndTheWantedPigsEvent)
{
    EXPECT_EQ(BubbleArt::GetFreeObjectArt(Bubble(1, 3)).id, 0xECA7F816u);
    EXPECT_EQ(BubbleArt::GetFreeObjectArt(Bubble(2, 0)), (BubbleAsset{BubbleAsset::eTexture, 0}));
    // Blue is skeletal although the pack is off, while green depends on the pack's enabled
    // setting.
    const BubbleAsset blue = BubbleArt::GetFreeObjectArt(Bubble(32, 2));
    EXPECT_EQ(blue.type, BubbleAsset::eSkeletal);
    EXPECT_EQ(blue.scale, 0.75f);
    // A green pig with the pack's pigs off: its pack's first idle animation.
    EXPECT_EQ(BubbleArt::GetFreeObjectArt(Bubble(32, 3)).id, 0xBF5EC77Fu);
    GetActivePigPack().enabled = true;
    EXPECT_EQ(BubbleArt::GetFreeObjectArt(Bubble(32, 3)).type, BubbleAsset::eSkeletal);
    GetActivePigPack().enabled = false;
    GetActivePigPack().name = "Pigs_Unknown";
    // The pack name matches no known pack, so there is no idle list for colour 6 to take from.
    // Colour 8 still gets its timeline under the same name, so it does not depend on that list.
    EXPECT_EQ(BubbleArt::GetFreeObjectArt(Bubble(32, 6)), BubbleArt::kEmpty) << "an empty list is never read";
    EXPECT_EQ(BubbleArt::GetFreeObjectArt(Bubble(32, 8)).type, BubbleAsset::eTimeline);

    EXPECT_EQ(BubbleArt::GetFreeObjectArt(Bubble(66)), BubbleArt::kEmpty) << "outside the Wanted_Pigs event";
    StartEvent<EventCollectionProperties>("Collection_Mini");
    EXPECT_EQ(BubbleArt::GetFreeObjectArt(Bubble(66)), BubbleArt::kEmpty) << "another event is current";
    // The collection event has to go first, so that the wanted pigs event is the current one.
    EventService::Find()->RemoveAllEvents();
    auto* wanted = StartEvent<EventWantedPigsProperties>("Wanted_Pigs");
    wanted->assetTables = {{0xA1, 0xA2, 0xA3}};
    // The saved index reads both lists: this one decides the type and the table gives the
    // timeline's id. Index 2 has value 0 and gives timeline 0xA3, while index 1 has value 1 and
    // gives a skeleton.
    wanted->pigAssetValues = {0, 1, 0};
    m_saves->SetWantedPigIndex(2);
    EXPECT_EQ(BubbleArt::GetFreeObjectArt(Bubble(66)), BubbleAsset({BubbleAsset::eTimeline, 0xA3, 0, 0.75f}));
    m_saves->SetWantedPigIndex(1);
    EXPECT_EQ(BubbleArt::GetFreeObjectArt(Bubble(66)).type, BubbleAsset::eSkeletal);
}

TEST_F(ArtCatalogue, PigIdleModeByArt)
{
    EXPECT_EQ(BubbleArt::GetPigIdleMode(1, 0), 1);
    EXPECT_EQ(BubbleArt::GetPigIdleMode(32, 0), 2);
    GetActivePigPack().enabled = true;
    // Enabling the pack moves the same pig from mode 2 to 3, so the mode has to be asked for again
    // when the pack changes.
    EXPECT_EQ(BubbleArt::GetPigIdleMode(32, 0), 3);
    EXPECT_EQ(BubbleArt::GetPigIdleMode(19, 3), 2) << "pig 3 of the pack is a timeline";
}

TEST(ArtCatalogueTables, ShotParticlesAndPopTexturesByKind)
{
    struct Case {
        int32_t kind;
        uint32_t id;
    };
    // All kinds are looked up with colour 3, so only the kind varies. An id of 0 means the kind
    // has no shot particle texture, as for kinds 1 and 45.
    for (const Case& c : {Case{4, 0x2390E309}, Case{13, 0x19E992E1}, Case{55, 0x99B2A8CD}, Case{34, 0x853915B2},
                          Case{70, 0x70EEB3DE}, Case{53, 0x837B6787}, Case{49, 0xEAE6B59D}, Case{57, 0xDEAA5250},
                          Case{59, 0x13D00E0F}, Case{1, 0}, Case{45, 0}})
        EXPECT_EQ(BubbleArt::GetShotParticleTexture(Bubble(c.kind, 3)), c.id) << c.kind;
}

} // namespace
} // namespace Kelvane::Fizzgrove
