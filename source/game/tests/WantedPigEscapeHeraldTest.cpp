/*
 * Loses a level on which the player's second wanted pig is hunted and checks that the lost state
 * holds until the pig's escape is over. The fixture activates the event and its save data; a test
 * fills in the pig's assets and calls Lose, which starts the level, plays the intro and forces the
 * loss. Herald then finds the escaping node, PlayUntilHidden steps it to its end and LossGoesOn
 * probes whether the game has moved on. The assets must be set before Lose, because the loss
 * happens inside it.
 */
#include "assets/tests/BundleApplication.h"
#include "engine/Core/Class.h"
#include "engine/Spine/SpineGroup.h"
#include "engine/Spine/SpineObject.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/EventWantedPigsProperties.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/Characters/FlashPlayerNodeHeralds.h"
#include "source/game/Characters/LoadedTimeline.h"
#include "source/game/Game.h"
#include "source/game/tests/LevelTesting.h"
#include "source/map/ProgressLogic.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove {
namespace {

constexpr int32_t kPigLevel = 5;
// A timeline of the level pack that plays once.
constexpr uint32_t kEscapeTimeline = 0xD348A663;
constexpr int kMaxFrames = 600;
constexpr uint32_t kFrameMs = 16;

// A "Wanted_Pigs" level lost while the player's second wanted pig is hunted.
class WantedPigEscapeHeraldTest : public Testing::LevelTest {
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
        EventService::Find()->SetSaveData(&player.GetEventSaveDataService());
        player.GetEventSaveDataService().SetWantedPigIndex(1);
        // The saved index counts from zero, so index 1 picks "Snout".
        m_event->pigs = {"Grunt", "Snout"};
        m_event->SetEventType("Wanted_Pigs");
        m_event->SetState(EventProperties::kStateActive);
        EventService::Find()->AddEvent(m_event.Get());
    }

    Game& Lose()
    {
        // The event and the started level must name the same number, or this would not be the
        // hunted pig's level.
        m_event->SetWantedPigLevel(kPigLevel);
        Game& game = Start(LoadDetails("level_0005", kPigLevel));
        PlayIntro();
        game.ChangeState(Game::kStateLost);
        return game;
    }

    // The herald: the last node of the game's foreground layer, when it is a T.
    template <typename T>
    T* Herald() const
    {
        Engine::Node* layer = m_screen->FindDescendant("foregroundNode");
        Engine::Node* last = nullptr;
        for (Engine::Node* child = layer != nullptr ? layer->GetFirstChild() : nullptr; child != nullptr;
             child = child->GetNextSibling())
            last = child;
        // The type is checked before the cast, so a missing layer, an empty one or a last child of
        // another type all give null.
        return last != nullptr && Engine::IsInstanceOf<T>(last) ? static_cast<T*>(last) : nullptr;
    }

    // Frames until it hides; false when it never does.
    static bool PlayUntilHidden(Engine::Node& _herald)
    {
        // The limit is 600 frames of 16 ms, 9.6 seconds of play, so an escape that does not end
        // fails the test instead of hanging it.
        for (int frame = 0; frame < kMaxFrames && _herald.IsVisible(); ++frame)
            Content::Testing::StepFrame(kFrameMs, _herald);
        return !_herald.IsVisible();
    }

    // The lost state ends once the characters have reacted, if it is waiting for them.
    bool LossGoesOn()
    {
        // Stands in for the characters' reaction, which leaves the escape as the thing that can
        // still hold the loss back. A test may call this again: it emits the signal anew and reads
        // the state after another short run.
        m_game->GetCharacterManager()->GetAnimationFinishedSignal().Emit(0);
        Run(16, 1);
        return m_game->GetCurrentStateId() == Game::kStateEnded;
    }

    // Shared by the fixture and its tests: SetUp registers this object with the service, and a
    // test changes its asset fields afterwards.
    Engine::SharedPtr<EventWantedPigsProperties> m_event{new EventWantedPigsProperties()};
};

TEST_F(WantedPigEscapeHeraldTest, ASkeletalPigRunsOffThenHidesInTheSceneAndTheLossGoesOn)
{
    m_event->pigAssetValues = {0, 1};
    Lose();
    auto* pig = Herald<Engine::SpineGroup>();
    ASSERT_NE(pig, nullptr);
    ASSERT_NE(pig->GetSkeleton("Wanted_Pigs"), nullptr) << "pig kind 9 is a wanted pig";
    EXPECT_TRUE(pig->IsVisible());
    EXPECT_EQ(pig->GetRefCount(), 1) << "only its layer holds the pig: a level left mid-escape takes it along";
    EXPECT_FALSE(LossGoesOn()) << "the loss waits for the escape";

    ASSERT_TRUE(PlayUntilHidden(*pig));
    EXPECT_EQ(Herald<Engine::SpineGroup>(), pig) << "the pig stays in the scene";
    // Another 60 frames, 960 ms, give a looping animation time to show itself before the check
    // that it has stopped.
    for (int frame = 0; frame < 60; ++frame)
        Content::Testing::StepFrame(kFrameMs, *pig);
    EXPECT_FALSE(pig->GetSkeleton("Wanted_Pigs")->IsPlaying()) << "the escape plays once";
    EXPECT_TRUE(LossGoesOn());
}

TEST_F(WantedPigEscapeHeraldTest, ATimelinePigPlaysTheEventsEscapeThenSendsTheProfile)
{
    // Checked first, so that a level pack without this timeline fails here and not as a missing
    // herald.
    ASSERT_NE(GetLoadedTimeline(kEscapeTimeline), nullptr);
    m_event->assetTables = {{0, kEscapeTimeline}};
    Lose();
    // A request while one is pending counts as a further one.
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    // Taken after the loss, so requests made by losing the level are part of the baseline. Adding
    // the pending one makes the sum the same whether a request is still waiting or already
    // counted: 3 counted and 1 pending compare equal to 4 counted.
    const uint32_t requests = player.GetCloudSyncRequestCount() + (player.IsCloudSyncPending() ? 1 : 0);
    auto* escape = Herald<FlashPlayerNodeAnimation>();
    ASSERT_NE(escape, nullptr);
    EXPECT_EQ(escape->GetAssetId(), kEscapeTimeline);
    EXPECT_FALSE(LossGoesOn());

    ASSERT_TRUE(PlayUntilHidden(*escape));
    EXPECT_EQ(player.GetCloudSyncRequestCount() + (player.IsCloudSyncPending() ? 1 : 0), requests + 1);
    EXPECT_TRUE(LossGoesOn());
}

TEST_F(WantedPigEscapeHeraldTest, APigWithNothingToShowLetsTheLossGoOnAtOnce)
{
    struct Case {
        const char* what;
        std::vector<int32_t> pigAssetValues;
        std::vector<std::vector<uint32_t>> assetTables;
    };
    const Case cases[] = {
        {"no escape timeline", {}, {}},
        {"a timeline that is not loaded", {}, {{0, 0x0BADF00D}}},
    };
    // Both cases share one fixture and one event, so both asset fields are overwritten before the
    // level is started and lost again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_event->pigAssetValues = c.pigAssetValues;
        m_event->assetTables = c.assetTables;
        Lose();
        // Without this check the loss could go on simply because the level was not a wanted pig's,
        // and the next line would prove nothing.
        EXPECT_TRUE(Game::IsWantedPigLevel());
        EXPECT_TRUE(LossGoesOn());
    }
}

} // namespace
} // namespace Kelvane::Fizzgrove
