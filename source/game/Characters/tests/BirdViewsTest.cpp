/*
 * Builds the bird views from the baked bundle and checks their registered animations, skins,
 * accessories, event-dependent set and idle behaviour. The suite loads the packs once; each test
 * then starts with a new root node, a fixed random seed and a spawner factory, and gets its views
 * mostly through Make. Toggles and events live in global state that the views read, so a test sets
 * them before it builds a view, and TearDown puts both back. Timeline birds are judged by the
 * layers and pictures of the current animation, the skeletal one by its skin name and playing
 * group.
 */
#include "source/game/Characters/BirdViews.h"

#include "assets/tests/BundleApplication.h"
#include "engine/Application/Application.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "platform/audio/tests/WaveOutput.h"
#include "source/SpecialEvent/EventService.h"
#include "source/audio/CharacterAudio.h"
#include "source/game/Characters/AnimationNames.h"
#include "source/game/Characters/CharacterAnimationManager.h"
#include "source/game/Characters/Furywing.h"
#include "source/game/Characters/tests/CharactersTesting.h"
#include "source/game/actors/QuillaBubbleSpawner.h"
#include "source/game/base/BubbleSpawner.h"
#include "source/state/AppToggles.h"
#include "tools/bundle/BundleBaker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace Kelvane::Fizzgrove::Tests {
namespace {

using Engine::SharedPtr;

const char* const kBirdPacks[] = {"Bird_Quilla", "Bird_Karro", "Bird_Flitz", "Bird_Thudo", "Bird_Ovelia",
                                  "Objective_Boss", "GuestSkeen", "GuestChristmasKarro", "GuestOrchel",
                                  "GuestZephra", "GuestHalloweenKarro", "GuestPeeplets", "GuestPimo", "GuestTammel",
                                  "GuestYselde", "GuestSuperKarro", "GuestLindra", "GuestDromund"};

class BirdViewsTest : public ::testing::Test {
protected:
    // The order matters: UseCharacterBundle brings up the test application, and only then can
    // packs be loaded into it and a component be added to it.
    static void SetUpTestSuite()
    {
        UseCharacterBundle();
        for (const char* pack : kBirdPacks)
            Content::Testing::LoadBundlePack(pack);
        // The service stays with the test application after this suite ends, so one may already be
        // there. Adding only a missing one avoids a second service beside it.
        if (EventService::Find() == nullptr)
            Content::Testing::TestApplication()->AddComponent(new EventService());
    }
    void SetUp() override
    {
        // The same seed before each test keeps choices drawn from std::rand independent of which
        // tests ran earlier.
        std::srand(5);
        m_root = new Engine::Node();
        // As the actors' library sets it when the level's character manager is linked in.
        BirdView::s_createSpawner = [](Engine::Node* _parent) -> BubbleSpawner* { return new QuillaBubbleSpawner(_parent); };
    }
    void TearDown() override
    {
        GetAppToggles() = AppToggles();
        // Find is used without a null check because SetUpTestSuite has made sure that the service
        // exists.
        EventService::Find()->RemoveAllEvents();
    }

    // The toggle is written before CreateBirdView runs, so the view sees it while it is being
    // built. The caller owns the view, but the view's root node hangs under m_root. The background
    // number decides whether accessories are drawn.
    std::unique_ptr<CharacterView> Make(int32_t _number, int32_t _background, bool _skeletal = false)
    {
        GetAppToggles().showSpineBirds = _skeletal;
        return std::unique_ptr<CharacterView>(CreateBirdView(_number, m_root.Get(), _background));
    }
    // Adds up the entries of groups 0 to 15. The two implementations are reached by static_cast,
    // which checks nothing at run time, so UsesTimelineAnimations has to pick the branch: the
    // wrong type would be undefined behaviour.
    static uint32_t EntryCount(CharacterView& _view)
    {
        uint32_t count = 0;
        auto* implementation = _view.GetAnimationManager()->GetImplementation();
        for (int32_t group = 0; group <= 15; ++group) {
            if (_view.UsesTimelineAnimations())
                count += static_cast<AnimationGroupManagerFlash<CharacterFlashPlayerNode>*>(implementation)->GetEntryCount(group);
            else
                count += static_cast<AnimationGroupManagerSpine<CharacterFlashPlayerNode>*>(implementation)->GetEntryCount(group);
        }
        return count;
    }
    // Does the current animation draw the placeholder picture of that timeline?
    static bool Shows(CharacterView& _view, uint32_t _timeline)
    {
        // Call PlayAnimation first: neither the current node nor its player is checked for null
        // here.
        const CharacterFlashPlayerNode* node = _view.GetAnimationManager()->GetImplementation()->GetCurrentAnimation();
        for (const Engine::FlashAnimationLayer* layer : node->GetPlayer()->GetLayers()) {
            if (layer->graphicId == Tools::BundleBaker::PictureIdOf(_timeline))
                return true;
        }
        return false;
    }

    // A fixture member outlives the locals of the test body, so the parent is still there when a
    // view is destroyed at the end of a test.
    SharedPtr<Engine::Node> m_root;
};

// The four designed birds have their own tables, the boss its eight groups, the others
// the bundle's fourteen rows.
uint32_t Registrations(int32_t _number)
{
    // The numbers are those CreateBirdView takes: 2 is Tammel, 4 Lindra, 10 Thudo, 14 the boss and
    // 17 the Christmas Karro. They count timeline entries only; a skeletal Thudo has 15 instead of
    // 17.
    switch (_number) {
    case 2:
    case 4: return 15;
    case 10: return 17;
    case 14: return 8;
    case 17: return 16;
    default: return 14;
    }
}

TEST_F(BirdViewsTest, EveryBirdBuildsFromItsPackWithItsVoicesAndSpawner)
{
    // The position is the bird's number less one, so 10 reads names[9], "ThudoView". A name
    // inserted in the middle would shift the ones behind it.
    const char* const names[] = {"QuillaView", "TammelView", "OrchelView", "LindraView", "ZephraView", "KarroView",
                                 "GuestSkeenView", "FlitzView", "GuestYseldeView", "ThudoView", "PimoView",
                                 "OveliaView", "PeepletsView", "TuskarchView", "HalloweenKarroView",
                                 "SuperKarroView", "ChristmasKarroView", "DromundView"};
    for (int32_t number = 1; number <= 18; ++number) {
        std::unique_ptr<CharacterView> view = Make(number, 1);
        ASSERT_NE(view, nullptr) << number;
        EXPECT_STREQ(view->GetClass()->GetName().CStr(), names[number - 1]);
        EXPECT_EQ(view->GetRoot()->GetParent(), m_root.Get());
        EXPECT_EQ(EntryCount(*view), Registrations(number)) << number;
        std::unique_ptr<BubbleSpawner> spawner(view->CreateBubbleSpawner());
        // Only the boss, number 14, is expected to come without a spawner. The returned objects
        // belong to the caller, hence the unique_ptr around spawner and audio.
        EXPECT_EQ(spawner != nullptr, number != 14) << number;
        std::unique_ptr<CharacterAudio> audio(view->CreateCharacterAudio());
        EXPECT_NE(audio->GetSoundIds().GetCount(), 0u) << number;
        view->PlayAnimation(eAnimation_Idle, 0, 1);
        EXPECT_EQ(view->GetAnimationManager()->GetImplementation()->GetCurrentGroup(), eAnimation_Idle);
        view->Detach();
        EXPECT_EQ(view->GetRoot()->GetParent(), nullptr);
    }
    // The first number past the table gives null and not some default bird.
    EXPECT_EQ(CreateBirdView(19, m_root.Get(), 1), nullptr);
    // The temporary view lives until the end of this statement, so the position is copied into a
    // value and not kept by reference.
    const Engine::Vec3 thudo = Make(10, 1)->GetRoot()->GetTransform()->GetPosition();
    EXPECT_EQ(thudo.x, 120.0f);
    EXPECT_EQ(thudo.y, 770.0f);
}

TEST_F(BirdViewsTest, ThudoIsASkeletonWhenBirdsAreSkeletalAndWearsItsSkins)
{
    std::unique_ptr<CharacterView> thudo = Make(10, 1, true);
    ASSERT_FALSE(thudo->UsesTimelineAnimations());
    EXPECT_EQ(EntryCount(*thudo), 15u);
    EXPECT_STREQ(thudo->GetSkin().CStr(), "Thudo");
    // Restoring relies on the view remembering the skin it wore before: "Thudo" becomes
    // "Thudo_Furier" and then "Thudo" again.
    thudo->ApplyFurywingSkin();
    EXPECT_STREQ(thudo->GetSkin().CStr(), "Thudo_Furier");
    thudo->RestorePreviousSkin();
    EXPECT_STREQ(thudo->GetSkin().CStr(), "Thudo");
    thudo->PlayAnimation(eAnimation_Hit, 0, 1);
    EXPECT_TRUE(thudo->GetAnimationManager()->GetImplementation()->IsGroupPlaying(eAnimation_Hit));

    // A bird without a skeleton draws timelines whatever the toggle says; skins do nothing.
    std::unique_ptr<CharacterView> tammel = Make(2, 1, true);
    EXPECT_TRUE(tammel->UsesTimelineAnimations());
    std::unique_ptr<CharacterView> timeline = Make(10, 1, false);
    timeline->ApplyFurywingSkin();
    EXPECT_TRUE(timeline->GetSkin().IsEmpty());
}

TEST_F(BirdViewsTest, AccessoriesShowOnlyInUnderwaterLevels)
{
    struct Case {
        int32_t number;
        int32_t background;
        const char* layer;
        bool drawn;
    };
    // The goggles and the air bubble are tried in both kinds of level: Tammel in 45 and 12, Lindra
    // in 13 and 1, number 17 in 46 and 1. The nosepeg is only checked for staying away.
    const Case cases[] = {{2, 45, "Tammel_Goggles", true},  {2, 12, "Tammel_Goggles", false},
                          {2, 12, "Nosepeg_Front", false}, {4, 13, "Lindra_Goggles", true},
                          {4, 1, "Lindra_Goggles", false}, {17, 1, "Karro_Airbubble", false},
                          {17, 46, "Karro_Airbubble", true}};
    for (const Case& c : cases) {
        std::unique_ptr<CharacterView> view = Make(c.number, c.background);
        view->PlayAnimation(eAnimation_Idle, 0, 1);
        Engine::Node* layer = FindLayerNode(*view->GetAnimationManager()->GetImplementation()->GetCurrentAnimation(), c.layer);
        ASSERT_NE(layer, nullptr) << c.number << " " << c.layer;
        // A hidden accessory keeps its layer node and merely lacks the picture below it. That is
        // why the node must exist in both cases and the child count tells drawn from hidden.
        EXPECT_EQ(layer->GetChildCount() == 1, c.drawn) << c.number << " in " << c.background;
    }
}

TEST_F(BirdViewsTest, ThudoTakesTheFurywingSetWhenThePlayerHasUnlockedTheEvent)
{
    struct Case {
        const char* type;
        int32_t state;
        int32_t levelUnlocked;
        uint32_t reached;
        uint32_t scared;
    };
    // The set needs the type "Furywing", state 5 and a reached level not below the unlock level.
    // With unlock level 12, reaching 12 is enough and 11 is not; 0 admits a player at 0, while -1
    // keeps even level 4000 out. Changing the state to 4 or the type to "Double_Points" also
    // leaves the usual Scared timeline.
    const Case cases[] = {{"Furywing", 5, 0, 0, 1188802446},        {"Furywing", 5, 12, 12, 1188802446},
                          {"Furywing", 5, 12, 11, 2359487968},      {"Furywing", 5, -1, 4000, 2359487968},
                          {"Furywing", 4, 0, 0, 2359487968},        {"Double_Points", 5, 0, 0, 2359487968}};
    // Being static, it can be read by the lambda without a capture, and each case changes the
    // answer by assigning to it.
    static uint32_t s_reached = 0;
    SetLevelReachedSource([] { return s_reached; });
    for (const Case& c : cases) {
        s_reached = c.reached;
        // Drops the event of the previous case, so that the view can only react to the one added
        // below.
        EventService::Find()->RemoveAllEvents();
        auto* event = new EventProperties();
        event->SetEventType(c.type);
        event->SetState(c.state);
        event->SetLevelUnlocked(c.levelUnlocked);
        EventService::Find()->AddEvent(event);
        std::unique_ptr<CharacterView> thudo = Make(10, 1);
        thudo->PlayAnimation(eAnimation_Scared, 0, 1);
        EXPECT_TRUE(Shows(*thudo, c.scared)) << c.type << " " << c.state << " " << c.levelUnlocked;
    }
    // TearDown does not reset the level source, so it is cleared here; otherwise later tests would
    // still read s_reached.
    SetLevelReachedSource(nullptr);
}

TEST_F(BirdViewsTest, ABirdLeftAloneGetsBoredWhenItsAnimationEnds)
{
    std::unique_ptr<CharacterView> quilla = Make(1, 1);
    auto* implementation = quilla->GetAnimationManager()->GetImplementation();
    quilla->PlayAnimation(eAnimation_Dizzy, 0, 1);
    EXPECT_EQ(quilla->GetIdleTime(), 0u);
    quilla->Update(4000);
    quilla->PlayAnimation(eAnimation_Idle, 0, 1);
    quilla->Update(1001);
    // Only the node tree is stepped, not quilla->Update, so the change to Bored has to come from
    // the Idle animation ending. The limit of 200 steps of 50 keeps a bird that never gets bored
    // from hanging the test.
    for (int i = 0; i < 200 && implementation->GetCurrentGroup() == eAnimation_Idle; ++i)
        Content::Testing::StepFrame(50, *m_root);
    EXPECT_EQ(implementation->GetCurrentGroup(), eAnimation_Bored);
    EXPECT_EQ(quilla->GetIdleTime(), 0u);

    // A group that still plays is left alone; SuckInAir keeps the current entry's place.
    const CharacterFlashPlayerNode* bored = implementation->GetCurrentAnimation();
    quilla->PlayAnimation(eAnimation_Bored, 0, 1);
    // Comparing node pointers shows more than comparing groups: another entry of Bored would have
    // the same group but a different node.
    EXPECT_EQ(implementation->GetCurrentAnimation(), bored);
    // With entry 1 of Bored current, the request for SuckInAir leaves the bird in Bored. After
    // Dizzy the same request goes through.
    implementation->PlayIndexInGroup(eAnimation_Bored, 1, 0, 1);
    quilla->PlayAnimation(eAnimation_SuckInAir, 0, 1);
    EXPECT_EQ(implementation->GetCurrentGroup(), eAnimation_Bored);
    quilla->PlayAnimation(eAnimation_Dizzy, 0, 1);
    quilla->PlayAnimation(eAnimation_SuckInAir, 0, 1);
    EXPECT_EQ(implementation->GetCurrentGroup(), eAnimation_SuckInAir);
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests
