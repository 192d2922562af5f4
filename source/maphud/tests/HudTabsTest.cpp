// The HUD's tab side on the shipped layouts: the lives block, the tab badges and the tab
// menu with its pages.
#include "engine/Core/FrameClock.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/IO/tests/TempFolders.h"
#include "platform/ui/AlertView.h"
#include "source/gui/Button.h"
#include "source/gui/Image.h"
#include "source/gui/PulseNode.h"
#include "source/gui/Scene.h"
#include "source/gui/TabView.h"
#include "source/gui/TextLabel.h"
#include "source/maphud/Hud.h"
#include "source/maphud/HudTabLayout.h"
#include "source/maphud/LiveshudSection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Testing::TempFolders;

void PutShippedLayout(const TempFolders& _folders, const char* _name)
{
    // Copies the real layout into the temporary bundle folder, so the tests run on the file that
    // ships. The assets path and the name are joined as plain strings, so the path must end with
    // its separator.
    TempFolders::Put(_folders.Bundle() / _name, TempFolders::Get(std::string(KELVANE_ASSETS_DIR) + _name));
}

bool Shown(Widget* _widget)
{
    // A missing widget counts as not shown, so lookups by name can be passed in directly without a
    // null check.
    return _widget != nullptr && _widget->IsVisible();
}

std::string Text(Button* _button, const char* _label)
{
    TextLabel* label = _button != nullptr ? _button->GetTextLabel(_label) : nullptr;
    // A missing button or label gives a marker instead of an empty string, so a failed comparison
    // tells an absent label from a blank one.
    return label != nullptr ? std::string(label->GetText().CStr()) : "<none>";
}

// Stands in for the player's profile. The tests write its fields directly, and the block sees the
// new values the next time it reads them. The defaults describe a full set of five lives with no
// timer.
class FakeLives : public ILivesSource {
public:
    uint32_t GetLives() override { return lives; }
    bool IsUnlimitedLivesActive() override { return unlimited; }
    uint32_t GetUnlimitedLivesSecondsLeft() override { return unlimitedSeconds; }
    uint64_t GetTimeToNextLife() override { return toNextLife; }
    bool HasEarnedExtraLifeTier() override { return extraLifeTier; }
    // Does nothing, so the remaining time changes only when a test sets it.
    void UpdateUnlimitedLives() override {}

    uint32_t lives = 5;
    bool unlimited = false;
    // In seconds, unlike the wait for the next life below, which is in milliseconds.
    uint32_t unlimitedSeconds = 0;
    uint64_t toNextLife = 0;
    bool extraLifeTier = false;
};

// A press on the block with no life to add says why, in an alert, instead of opening the shop.
TEST(LivesBlock, ShowsTheNumberTheCountdownAndTheAddButtonAsTheProfileStands)
{
    struct Case {
        const char* what;
        uint32_t lives;
        bool unlimited;
        uint32_t unlimitedSeconds;
        uint64_t toNextLife;
        bool extraLifeTier;
        const char* amount;
        const char* time;
        bool canAdd;
        bool maxExtraHeart;
    };
    // The wait is in milliseconds: 245000 is 245 s, shown as 4:05, and 75 minutes stay 75:00
    // without an hour field. Unlimited time is in seconds: 93780 is 26 h and 180 s, shown as hours
    // and minutes, 26:03, while 3547 is under an hour and shows minutes and seconds, 59:07. Above
    // five lives only the surplus is shown, so seven reads +2.
    const Case cases[] = {
        {"three lives, 4 min 5 s to the next", 3, false, 0, 245000, false, "3", "4:05", true, false},
        {"a 75-minute wait keeps its minutes", 2, false, 0, 75 * 60000, false, "2", "75:00", true, false},
        {"full", 5, false, 0, 0, false, "5", "FULL", false, false},
        {"seven: two extra", 7, false, 0, 0, false, "+2", "FULL", false, false},
        {"seven with an extra-life tier earned", 7, false, 0, 0, true, "+2", "FULL", false, true},
        {"unlimited for 1 d 2 h 3 min", 5, true, 93780, 0, false, "5", "26:03", false, false},
        {"unlimited for 59 min 7 s", 3, true, 3547, 0, false, "3", "59:07", false, false},
    };
    TempFolders folders;
    PutShippedLayout(folders, Hud::kLayoutName);
    FakeLives profile;
    // A static pointer to a local object, so it has to be cleared before the test ends.
    LiveshudSection::s_source = &profile;
    std::string alerted;
    // The presenter keeps the title and dismisses the alert at once, so nothing waits for a
    // player. It captures a local by reference and must be removed before that local goes away.
    Platform::AlertView::SetPresenter([&alerted](std::shared_ptr<Platform::AlertView> _alert) {
        alerted = _alert->GetTitle();
        _alert->DismissWithButton(0);
    });
    for (const Case& test : cases) {
        // A fresh layout for each case, so that text and visibility left by the previous row
        // cannot satisfy this one.
        Engine::SharedPtr<Scene> layout = Scene::Load(Hud::kLayoutName);
        ASSERT_NE(layout.Get(), nullptr);
        LiveshudSection block;
        block.Bind(layout->FindDescendant("top_of_hud"));
        Button* button = block.GetLivesButton();
        ASSERT_NE(button, nullptr);
        profile.lives = test.lives;
        profile.unlimited = test.unlimited;
        profile.unlimitedSeconds = test.unlimitedSeconds;
        profile.toNextLife = test.toNextLife;
        profile.extraLifeTier = test.extraLifeTier;

        // Called before the first Update on purpose: the label must keep the layout's own 0. The
        // same call takes effect after the update below.
        block.SetLivesText(test.lives);
        EXPECT_EQ(Text(button, "text_amount"), "0") << test.what << ": nothing is written before the first update";
        block.Update(16);
        block.SetLivesText(test.lives);
        block.RefreshTimer();
        EXPECT_EQ(Text(button, "text_amount"), test.amount) << test.what;
        EXPECT_EQ(Text(button, "text_time"), test.time) << test.what;
        EXPECT_EQ(Shown(button->GetWidget("addButton")), test.canAdd) << test.what;
        // The button stays active even when no life can be added, because a press then has to
        // raise the alert.
        EXPECT_TRUE(button->IsActive()) << test.what;
        if (!test.canAdd) {
            // Cleared first, since several rows expect the same title and an old one would hide a
            // press that raised nothing.
            alerted.clear();
            button->m_clickSignal.Emit(button->GetName());
            EXPECT_EQ(alerted, test.unlimited ? "Unlimited lives" : "Lives full") << test.what;
        }
        // Unlimited lives swap the heart icon and the number for the infinite heart. The number is
        // still written, as the amount check above shows, and is only hidden.
        EXPECT_EQ(Shown(button->GetWidget("icon")), !test.unlimited) << test.what;
        EXPECT_EQ(Shown(button->GetWidget("heart_infinite")), test.unlimited) << test.what;
        EXPECT_EQ(Shown(button->GetTextLabel("text_amount")), !test.unlimited) << test.what;
        EXPECT_EQ(Shown(button->GetWidget("heart_max_extra")), test.maxExtraHeart) << test.what;
        // The extra mode depends on the count alone: both rows with seven lives give 1, whether or
        // not the tier is earned.
        EXPECT_EQ(block.GetExtraMode(), test.lives > 5 ? 1 : 0) << test.what;
    }
    Platform::AlertView::SetPresenter({});
    LiveshudSection::s_source = nullptr;
}

TEST(LivesBlock, TheIconThrobsQuicklyAndTheUnlimitedHeartSwellsSlowlyBackToRest)
{
    TempFolders folders;
    PutShippedLayout(folders, Hud::kLayoutName);
    Engine::SharedPtr<Scene> layout = Scene::Load(Hud::kLayoutName);
    ASSERT_NE(layout.Get(), nullptr);
    LiveshudSection block;
    block.Bind(layout->FindDescendant("top_of_hud"));
    ASSERT_NE(block.GetIconPulse(), nullptr);
    ASSERT_NE(block.GetHeartPulse(), nullptr);
    EXPECT_FALSE(block.GetIconPulse()->IsActive());
    EXPECT_FALSE(block.GetHeartPulse()->IsActive()) << "idle until asked";

    struct Case {
        const char* what;
        // A pointer to the member function that starts the pulse, so both pulses run through the
        // same checks.
        void (LiveshudSection::*start)();
        PulseNode* pulse;
        uint32_t halfMs;
        float peak;
    };
    const Case cases[] = {
        {"the icon", &LiveshudSection::PulseIcon, block.GetIconPulse(), 100, 1.3f},
        {"the unlimited heart", &LiveshudSection::PulseHeart, block.GetHeartPulse(), 750, 3.0f},
    };
    for (const Case& test : cases) {
        (block.*test.start)();
        // Half the duration brings the scale to its peak: 100 ms to 1.3 for the icon, 750 ms to
        // 3.0 for the unlimited heart.
        block.Update(test.halfMs);
        EXPECT_NEAR(test.pulse->GetScale(), test.peak, 0.05f) << test.what << " peaks half-way";
        block.Update(test.halfMs);
        // One more frame goes past the exact end of the pulse, so the idle check does not rest on
        // the boundary itself.
        block.Update(16);
        EXPECT_FALSE(test.pulse->IsActive()) << test.what << " pulses once";
        EXPECT_NEAR(test.pulse->GetScale(), 1.0f, 0.01f) << test.what << " rests at its size";
    }
}

TEST(HudTabs, BadgeCountsAndSaleTimesReadAsThePlayerSeesThem)
{
    EXPECT_EQ(std::string(Hud::FormatBadgeCount(3).CStr()), "3");
    EXPECT_EQ(std::string(Hud::FormatBadgeCount(50).CStr()), "50");
    // The cap starts above 50: 50 is still written out, 51 is the first count to read 50+.
    EXPECT_EQ(std::string(Hud::FormatBadgeCount(51).CStr()), "50+");
    EXPECT_EQ(std::string(Hud::FormatBadgeCount(73).CStr()), "50+");
    // From a day upwards the fields are days, hours and minutes, and the seconds are dropped.
    // Below a day they are hours, minutes and seconds, so the same layout of digits has two
    // meanings.
    EXPECT_EQ(std::string(Hud::FormatSaleTime(86400 + 2 * 3600 + 3 * 60).CStr()), "01:02:03");
    EXPECT_EQ(std::string(Hud::FormatSaleTime(2 * 3600 + 3 * 60 + 4).CStr()), "02:03:04");
    EXPECT_EQ(std::string(Hud::FormatSaleTime(0).CStr()), "00:00:00");
}

class FakeTabs : public IHudTabsCB {
public:
    int32_t GetClaimableQuestCount() override
    {
        // Counts the calls, which lets a test see whether the HUD polled again or used its earlier
        // result.
        ++reads;
        return claimable;
    }
    int32_t CountUnclaimedDailyChallenges() override { return daily; }
    Engine::String GetActivitiesEventType() override { return event; }

    Engine::String event = "no_event";
    int32_t claimable = 0;
    int32_t daily = 0;
    int32_t reads = 0;
};

// A tab page that records what the menu asks of it.
class RecordingPage : public TabView {
public:
    RecordingPage(GUIScreen* _owner, std::vector<std::string>& _log, const char* _name)
        : TabView(_owner), m_log(_log), m_name(_name)
    {
    }
    void Load() override { m_log.push_back(m_name + " load"); }
    void Unload() override { m_log.push_back(m_name + " unload"); }
    void Show() override { m_log.push_back(m_name + " show"); }
    void Hide() override { m_log.push_back(m_name + " hide"); }
    bool Update() override { return true; }

private:
    // Held by reference, so the log must outlive the page.
    std::vector<std::string>& m_log;
    std::string m_name;
};

// At file scope because the page makers are lambdas without captures and can reach only static
// storage. SetUp clears it for each test.
std::vector<std::string> s_pageLog;

class PlainScreen : public Engine::Screen {
public:
    explicit PlainScreen(int32_t _id) : Screen(640, 960, 1, 0, 0, false) { SetKind(uint32_t(_id)); }
};

// The HUD's layout bound on the map, with the tab menu's layout beside it.
class HudTabsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Engine::ResetFrameClock();
        PutShippedLayout(folders, Hud::kLayoutName);
        PutShippedLayout(folders, HudTabLayout::kLayoutName);
        // The tab source, the page makers and the layout files must be in place before the layout
        // is requested and the menu opened, since both draw on them.
        Hud::s_tabs = &tabs;
        HudTabLayout::SetPageMaker("challenges_button", [](GUIScreen* _host) -> TabView* {
            return new RecordingPage(_host, s_pageLog, "challenges");
        });
        HudTabLayout::SetPageMaker("settings_button", [](GUIScreen* _host) -> TabView* {
            return new RecordingPage(_host, s_pageLog, "settings");
        });
        s_pageLog.clear();
        hud.Reset();
        hud.OnLayoutRequested();
        // The request alone does not bind the layout; this update has to run before the assertion
        // can hold.
        hud.Update();
        ASSERT_TRUE(hud.IsLayoutBound());
        hud.Enable();
        hud.EnterScreen(map.Get());
    }
    void TearDown() override
    {
        // The HUD and these static hooks outlive the fixture. The tab source points at a fixture
        // member, so it is cleared here, and the page makers are removed for the tests that
        // follow.
        hud.Reset();
        hud.UnloadLayout();
        Hud::s_tabs = nullptr;
        HudTabLayout::SetPageMaker("challenges_button", nullptr);
        HudTabLayout::SetPageMaker("settings_button", nullptr);
    }
    // Runs the menu's transition until it settles or leaves; false when it left.
    static bool Settle(HudTabLayout* _menu)
    {
        for (int frame = 0; frame < 200; ++frame) {
            if (!_menu->Update())
                return false;
            // Both are required: a finished slide says nothing about whether the layout is bound,
            // and the tests go on to look up widgets in it.
            if (_menu->IsTransitionDone() && _menu->IsLayoutBound())
                return true;
        }
        return true;
    }

    TempFolders folders;
    FakeTabs tabs;
    Hud& hud = Hud::GetInstance();
    // Carries the map's id, so the HUD sees itself entering the map without a real map screen
    // being built.
    Engine::SharedPtr<PlainScreen> map{new PlainScreen(Hud::kMapScreenId)};
};

TEST_F(HudTabsTest, TheChallengesBadgeIsRecountedEveryTwoSecondsAndCapsItsText)
{
    Button* challenges = hud.GetTabButton(1);
    Button* daily = hud.GetTabButton(2);
    ASSERT_NE(challenges, nullptr);
    tabs.claimable = 51;
    tabs.daily = 2;
    // The first update counts straight away, after only 16 ms; the two-second interval applies
    // from then on.
    hud.UpdateScreen(16);
    EXPECT_TRUE(Shown(challenges->GetWidget("image_badge")));
    EXPECT_EQ(Text(challenges, "text_badge_text"), "50+");
    EXPECT_TRUE(Shown(daily->GetWidget("image_badge")));
    EXPECT_EQ(Text(daily, "text_badge_text"), "2");

    tabs.claimable = 0;
    // The second count is compared with this one: after 1000 ms there is no new read and the old
    // badge stays, and at 2000 ms the zero is picked up.
    const int32_t reads = tabs.reads;
    hud.UpdateScreen(1000);
    EXPECT_EQ(tabs.reads, reads) << "read at most every 2000 ms";
    EXPECT_TRUE(Shown(challenges->GetWidget("image_badge")));
    hud.UpdateScreen(1000);
    EXPECT_FALSE(Shown(challenges->GetWidget("image_badge"))) << "0 hides the badge";
    EXPECT_FALSE(Shown(hud.GetTabButton(0)->GetWidget("image_badge"))) << "no mailbox, no messages";
}

TEST_F(HudTabsTest, TheActivitiesIconFollowsTheEventTypeAndKeepsItForATypeWithoutArt)
{
    // The cast gives null both for a missing widget and for one of another type, so the assertions
    // below cover the two cases.
    auto* icon = dynamic_cast<Image*>(hud.GetTabButton(2)->FindWidget("icon_event", true));
    auto* tab = dynamic_cast<Image*>(hud.GetTabButton(2)->FindWidget("tab_event", true));
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(tab, nullptr);
    struct Case {
        const char* type;
        uint32_t icon;
        uint32_t tab;
    };
    // The order of rows matters. Furywing has no art, so it must keep the two textures that
    // Local_Happy_Hour set just before it.
    const Case cases[] = {
        {"Super_Fireball", 0x0F033B2C, 0xA845A628},
        {"Local_Happy_Hour", 0xD3C73540, 0x7231ABB5},
        {"Furywing", 0xD3C73540, 0x7231ABB5},
        {"no_event", 0xCD488D27, 0xA0FBB5D2},
    };
    for (const Case& test : cases) {
        tabs.event = test.type;
        hud.UpdateScreen(16);
        EXPECT_EQ(icon->GetDrawer()->GetTextureId(), test.icon) << test.type;
        EXPECT_EQ(tab->GetDrawer()->GetTextureId(), test.tab) << test.type;
    }
    // A stored type changes nothing until the frame's type differs from it.
    hud.SetActivitiesTabEvent("Super_Rainbow");
    tabs.event = "Super_Rainbow";
    hud.UpdateScreen(16);
    // Still the icon of no_event, the last row above. The type was stored beforehand, so the
    // update finds no difference and leaves the texture alone.
    EXPECT_EQ(icon->GetDrawer()->GetTextureId(), 0xCD488D27u);
}

TEST_F(HudTabsTest, TheMenuOpensOnItsTabOverADarkeningBackdropAndComesBackOnTheLastTab)
{
    hud.ShowTabMenu("challenges_button");
    auto* menu = dynamic_cast<HudTabLayout*>(hud.GetTopScreen());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(hud.GetCurrentScreenId(), ScreenId::kTabMenu);
    // The fixture has no window to run transitions, so the test starts this one itself and Settle
    // steps it.
    menu->StartTransitionIn(false, true, true);
    EXPECT_EQ(menu->GetBackdropAlpha(), 0.0f);
    ASSERT_TRUE(Settle(menu));
    EXPECT_FLOAT_EQ(menu->GetBackdropAlpha(), 0.5f);
    EXPECT_FALSE(hud.GetTabButton(0)->IsVisible()) << "the HUD's tab buttons hide while the menu is open";
    // Both pages are loaded when the menu opens, but only the page of the chosen tab is shown.
    const std::vector<std::string> opened = {"challenges load", "settings load", "challenges show"};
    EXPECT_EQ(s_pageLog, opened);
    EXPECT_TRUE(Shown(menu->GetTabButton(1)->FindWidget("image_tab_selected", true)));
    EXPECT_FALSE(Shown(menu->GetTabButton(0)->FindWidget("image_tab_selected", true)));

    menu->SelectTab("settings_button");
    menu->SelectTab("no_such_button");
    EXPECT_EQ(menu->GetInitialTab(), "settings_button") << "a name of no tab selects nothing";
    // A touch beside the popup closes the menu to the left.
    menu->GetCloseArea()->m_clickSignal.Emit(Engine::String("close_area"));
    // The router is back on the map at once, while the menu has yet to slide out.
    EXPECT_EQ(hud.GetTopScreen(), map.Get());
    menu->StartTransitionOut(false, true, true);
    // Settle returns false because the menu's Update does so once it has left, which is the
    // expected end here.
    EXPECT_FALSE(Settle(menu)) << "it slides out and leaves";
    EXPECT_FLOAT_EQ(menu->GetBackdropAlpha(), 0.0f);
    EXPECT_TRUE(hud.GetTabButton(0)->IsVisible()) << "the tab buttons come back";
    EXPECT_EQ(s_pageLog.back(), "settings unload");

    // Shown again without a tab: the last one chosen.
    s_pageLog.clear();
    // No tab is named this time, so the menu must remember settings_button. The log was cleared,
    // so its last entry belongs to this opening.
    menu->StartTransitionIn(false, true, true);
    ASSERT_TRUE(Settle(menu));
    EXPECT_EQ(s_pageLog.back(), "settings show");
}

} // namespace
} // namespace Kelvane::Fizzgrove
