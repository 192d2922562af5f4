/*
 * Drives the view that plays level announcements over a 640 by 960 board, and the heralds it puts
 * up. No animation is run to its end here: the tests call OnAnimationFinished themselves, which
 * makes the view report the finished id and move on to the next waiting card. The fixture records
 * those reports through the finished signal. Asset packs are loaded by name before the cards that
 * need them, and some cases depend on a pack being gone or never loaded.
 */
#include "assets/tests/BundleApplication.h"
#include "source/game/Characters/FlashPlayerNodeHeralds.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Serialisation/AssetManager.h"
#include "source/SpecialEvent/tests/LocalEventTesting.h"
#include "source/game/actors/DoublePointsHerald.h"
#include "source/game/hud/GameInfoView.h"
#include "source/game/hud/tests/HudTesting.h"
#include "source/gui/TextLabel.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Kelvane::Fizzgrove::Tests {
namespace {

// Used both to probe whether card 6's pack is loaded and as the asset given to ShowDoublePoints.
constexpr uint32_t kCardSix = 0xC39FF457;

// Gives each test a fresh view and an empty report list, while the HUD bundle is set up once for
// the whole suite. The layer is declared before the view because members are initialised in
// declaration order and the view's initialiser takes layer.Get().
class GameInfoViewTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { UseHudBundle(); }

    void SetUp() override { view.GetFinishedSignal().Connect({this, &GameInfoViewTest::OnFinished}); }
    void OnFinished(int32_t _id)
    {
        // What plays when the finished one is reported.
        finished.push_back({_id, view.GetCurrentId()});
    }

    struct Report {
        int32_t id;
        // Id the view gave as current while the signal was being sent; 0 means the next card had
        // not started yet.
        int32_t currentThen;
        bool operator==(const Report&) const = default;
    };
    Engine::SharedPtr<Engine::Node> layer{new Engine::Node()};
    GameInfoView view{Engine::Vec2(640.0f, 960.0f), layer.Get()};
    std::vector<Report> finished;
};

// The texture ids drawn anywhere under _node.
void CollectTextures(const Engine::Node* _node, std::vector<uint32_t>& _textures)
{
    // Walks depth first and leaves out _node itself, so a parent's texture is listed before those
    // of its children.
    for (const Engine::Node* child = _node->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        if (const auto* drawer = dynamic_cast<const Engine::TextureDrawer*>(child))
            _textures.push_back(drawer->GetTextureId());
        CollectTextures(child, _textures);
    }
}

TEST_F(GameInfoViewTest, TheHeraldShowsEachRunningEventsIconOnItsNumberedLayer)
{
    constexpr uint32_t kOneEventHerald = 3953778518u;
    constexpr uint32_t kTwoEventsHerald = 3953778519u;
    constexpr uint32_t kDoubleScoreIcon = 1891225276u;
    constexpr uint32_t kTripleSwapIcon = 247988041u;
    Content::Testing::LoadBundlePack("LocalEvent_DoubleScore");
    LocalEventService& events = Fizzgrove::Testing::UseLocalEvents(*Engine::Application::s_current);
    const struct {
        std::vector<const char*> running;
        uint32_t herald;
        std::vector<uint32_t> icons; // ascending
    } cases[] = {
        {{}, kOneEventHerald, {}},
        {{"Double_Points"}, kOneEventHerald, {kDoubleScoreIcon}},
        {{"Double_Points", "Triple_Swap"}, kTwoEventsHerald, {kTripleSwapIcon, kDoubleScoreIcon}},
        {{"Double_Points", "Triple_Swap"}, kOneEventHerald, {}}, // its one layer comes before its turn
    };
    // The last two cases run the same events and differ only in the herald asset, so the missing
    // icons in the last one come from that timeline and not from the events.
    for (const auto& c : cases) {
        for (const char* type : c.running)
            events.StartOrExtendEvent(type, 600, 0);
        // Built only after the events have started, and searched without any update in between, so
        // the icons must already be in place when the constructor returns.
        Engine::SharedPtr<DoublePointsHerald> herald(new DoublePointsHerald(c.herald));
        std::vector<uint32_t> textures;
        CollectTextures(herald.Get(), textures);
        std::vector<uint32_t> icons;
        for (uint32_t texture : textures)
            if (texture == kDoubleScoreIcon || texture == kTripleSwapIcon)
                icons.push_back(texture);
        // Tree order depends on the timeline's layers, so both sides are compared in ascending
        // order: 247988041 before 1891225276.
        std::sort(icons.begin(), icons.end());
        EXPECT_EQ(icons, c.icons) << c.running.size() << " running";
        EXPECT_FALSE(textures.empty()) << "the timeline's own pictures stay";
        // Stops what this case started, so the next one begins with no events left running.
        for (const char* type : c.running)
            events.StopEvent(type);
    }
}

TEST_F(GameInfoViewTest, AnnouncementsPlayOneAtATimeInRequestOrder)
{
    Content::Testing::LoadBundlePack("HeraldAnimations");
    ASSERT_NE(Content::Testing::BundleAssets()->GetAsset(kCardSix), nullptr);
    // Id 2 starts nothing and is not reported either: the list checked after the first finish
    // holds card 6 alone.
    view.Play(2);
    EXPECT_EQ(view.GetCurrent(), nullptr);
    view.Play(6);
    view.Play(29);
    view.ShowDoublePoints(kCardSix);
    EXPECT_EQ(view.GetCurrentId(), 6);
    // Card 6 is playing and 29 waits, which makes one. The double-points herald is shown beside
    // the current card and does not join the queue.
    EXPECT_EQ(view.GetBacklogCount(), 1u);
    DoublePointsHerald* herald = view.GetDoublePoints();
    ASSERT_NE(herald, nullptr);
    EXPECT_EQ(herald->GetParent(), layer.Get());

    view.OnAnimationFinished(view.GetCurrent());
    // The 0 fixes the order inside the view: card 6 is cleared and reported first, and only then
    // does 29 start.
    EXPECT_EQ(finished, (std::vector<Report>{{6, 0}}));
    EXPECT_EQ(view.GetCurrentId(), 29);
    EXPECT_EQ(view.GetBacklogCount(), 0u);
    EXPECT_EQ(view.GetDoublePoints(), nullptr);
    // The view no longer returns this herald, yet the raw pointer is still read, so the node must
    // be hidden here and not yet destroyed.
    EXPECT_FALSE(herald->IsVisible());
    // Cards 6 to 11 come from a pack that goes once they end.
    EXPECT_EQ(Content::Testing::BundleAssets()->GetAsset(kCardSix), nullptr);

    view.OnAnimationFinished(view.GetCurrent());
    EXPECT_EQ(finished.back(), (Report{29, 0}));
    EXPECT_EQ(view.GetCurrent(), nullptr);
}

// A level's start card carries the level's objective and the win herald its words, each on its
// ribbon inside the timeline's layer that grows and fades it; a card given no words shows none.
TEST_F(GameInfoViewTest, TheAnnouncementsCarryTheirWordsOnTheirRibbons)
{
    Content::Testing::LoadBundlePack("HeraldAnimations");
    // Gives null for a missing node, a node without children, or a ribbon with no label of that
    // name. Only the first child is searched, so words placed elsewhere in the timeline count as
    // absent.
    const auto words = [](Engine::FlashPlayerNode* _node) -> const TextLabel* {
        Engine::Node* ribbon = _node != nullptr ? _node->GetFirstChild() : nullptr;
        return ribbon != nullptr ? dynamic_cast<const TextLabel*>(ribbon->FindChild("announcement_words")) : nullptr;
    };
    view.Play(6);
    EXPECT_EQ(words(view.GetCurrent()), nullptr);
    view.OnAnimationFinished(view.GetCurrent());

    // Card 6's pack went with it: card 12 is in the level's own pack.
    view.SetCardWords("Free the Peeplets");
    // The words are set before Play, so the card can take them as it is built.
    view.Play(12);
    const TextLabel* card = words(view.GetCurrent());
    ASSERT_NE(card, nullptr);
    EXPECT_STREQ(card->GetText().CStr(), "Free the Peeplets");
    // On the ribbon's 320-pixel band.
    EXPECT_LE(card->GetScaledSize().x, 300.0f);
    view.OnAnimationFinished(view.GetCurrent());

    view.PlayYouWin(GameInfoView::kYouWinAsset);
    const TextLabel* win = words(view.GetCurrent());
    ASSERT_NE(win, nullptr);
    // PlayYouWin is given no text, and the card words set earlier must not show up in its place.
    EXPECT_STREQ(win->GetText().CStr(), "Level Complete!");
}

TEST_F(GameInfoViewTest, ACardWithoutArtIsReportedFinishedAtOnce)
{
    // Unlike id 2 above, this one is reported, and within the Play call itself, so whoever waits
    // for the finished signal is not left hanging.
    view.Play(21);
    EXPECT_EQ(finished, (std::vector<Report>{{21, 0}}));
    EXPECT_EQ(view.GetCurrent(), nullptr);
    EXPECT_TRUE(GameInfoView::IsIntroCard(30));
    EXPECT_FALSE(GameInfoView::IsIntroCard(23));

    view.ShowDim();
    EXPECT_TRUE(view.GetDimLayer()->IsVisible());
    view.HideDim();
    EXPECT_FALSE(view.GetDimLayer()->IsVisible());
}

// The bird power's herald stands over the board, twice as fast on timed levels,
// carrying the power it brings; a bird without art loaded is reported at once.
TEST_F(GameInfoViewTest, TheRewardHeraldShowsTheBirdsPowerAndWithoutArtEndsAtOnce)
{
    Content::Testing::LoadBundlePack("Bird_Quilla");
    const BubbleBase::BubbleType power{4, 0, 0, 1};
    for (const int32_t objective : {0, 1}) {
        view.ShowRewardHerald(power, objective, 1);
        auto* herald = dynamic_cast<FlashPlayerNodeRewardBubbleHerald*>(view.GetCurrent());
        ASSERT_NE(herald, nullptr);
        EXPECT_EQ(view.GetCurrentId(), GameInfoView::kRewardHerald);
        EXPECT_EQ(herald->GetReward(), power);
        // The local origin maps to where the herald stands: half of 640 by 960 is 320, 480.
        const Engine::Vec2 at = herald->GetLocalMatrix().TransformPoint(Engine::Vec2(0.0f, 0.0f));
        EXPECT_FLOAT_EQ(at.x, 320.0f);
        EXPECT_FLOAT_EQ(at.y, 480.0f);
        // Mapping a point one unit to the right and subtracting the origin leaves the horizontal
        // scale: 321.25 - 320 = 1.25.
        EXPECT_FLOAT_EQ(herald->GetLocalMatrix().TransformPoint(Engine::Vec2(1.0f, 0.0f)).x - at.x, 1.25f);
        EXPECT_FLOAT_EQ(herald->GetSpeed(), objective == 1 ? 2.0f : 1.0f);
        // Ends this herald so that the next objective's one becomes current instead of waiting
        // behind it.
        view.OnAnimationFinished(herald);
        EXPECT_EQ(finished.back(), (Report{GameInfoView::kRewardHerald, 0}));
    }
    // Drops the two reports from the loop, so the exact comparison below sees only the one from
    // bird 19.
    finished.clear();
    // Bird 19 has no power animation.
    view.ShowRewardHerald(power, 0, 19);
    EXPECT_EQ(finished, (std::vector<Report>{{GameInfoView::kRewardHerald, 0}}));
    EXPECT_EQ(view.GetCurrent(), nullptr);
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests
