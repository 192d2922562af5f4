// Every screen the game can make by name, opened offline as a player meets it: over the world
// map with only the packs the map has loaded, and a level's popups over level 1 running. A few
// frames are drawn, then what a player would see wrong is a failure naming the screen. One game
// runs for the whole program; a fatal stop ends the process, and the case it ended in is the
// one reported.
#include "source/application/tests/ScreenSweep.h"

#include "assets/tests/BundleTesting.h"
#include "engine/Core/Platform.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Graphics/GlyphBuffer.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/Scenegraph/Window.h"
#include "engine/Timeline/FlashAnimationLayer.h"
#include "engine/Timeline/tests/TimelineFixture.h"
#include "source/Questbook/DailyBonusEngine.h"
#include "source/SpecialEvent/EventProperties.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/GuestBirds.h"
#include "source/SpecialEvent/LocalEventProperties.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/application/EventScreensHost.h"
#include "source/application/FGApplication.h"
#include "source/application/tests/ApplicationTestSetup.h"
#include "source/application/tests/ScreenFaults.h"
#include "source/game/Characters/CharacterFlashPlayerNode.h"
#include "source/game/QuitLevelScreen.h"
#include "source/game/base/GameHelper.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/ImageFileIcon.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/gui/loading/LayoutFile.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/maphud/HudTabLayout.h"
#include "source/maphud/LocalEventHudButton.h"
#include "source/maphud/SummaryScreens.h"
#include "source/network/Leaderboards/GameServiceViewScreen.h"

#include <gtest/gtest.h>
#include <json/reader.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;
using namespace Kelvane::Fizzgrove::Testing;

namespace {

// A quest of the daily bonus's cycle; the map's button needs only a day waiting, not its quest.
constexpr uint32_t kBonusQuest = 9001;

// The one game the program's cases share, started offline on first use: a case after a crash
// starts it afresh in the new process.
class SweepGame : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (s_app != nullptr || !HasApplicationView())
            return;
        s_folders = new Engine::Testing::TempFolders();
        UseApplicationFolders(*s_folders);
        // The game's own size: the 640 x 1040 canvas one to one.
        Engine::SetScreenSize(kCanvasWidth, kCanvasHeight);
        setenv("KELVANE_REACHABILITY", "none", 1);
        ProgressLogic::GetInstance().ResetPlayer();
        LogCapture log;
        s_app = new FGApplication();
        s_app->Initialise();
        s_sweep = new ScreenSweep(*s_app);
        s_sweep->ShowMap();
        s_startLog = new std::string(log.Stop());
    }
    void SetUp() override { ASSERT_NE(s_app, nullptr) << "no offscreen GL context"; }

public:
    static void End()
    {
        delete s_sweep;
        s_sweep = nullptr;
        delete s_app;
        s_app = nullptr;
        delete s_startLog;
        s_startLog = nullptr;
        delete s_folders;
        s_folders = nullptr;
        unsetenv("KELVANE_REACHABILITY");
    }

protected:
    static FGApplication* s_app;
    static ScreenSweep* s_sweep;
    static std::string* s_startLog;
    static Engine::Testing::TempFolders* s_folders;
};

FGApplication* SweepGame::s_app = nullptr;
ScreenSweep* SweepGame::s_sweep = nullptr;
std::string* SweepGame::s_startLog = nullptr;
Engine::Testing::TempFolders* SweepGame::s_folders = nullptr;

// The shared game ends with the program, its threads joined.
class SweepGameEnd : public testing::Environment {
public:
    void TearDown() override { SweepGame::End(); }
};
[[maybe_unused]] testing::Environment* const s_end = testing::AddGlobalTestEnvironment(new SweepGameEnd());

class OverTheMap : public SweepGame, public testing::WithParamInterface<std::string> {};
class OverALevel : public SweepGame, public testing::WithParamInterface<std::string> {};

TEST_F(SweepGame, TheMapStartsWithEveryPictureAndItsWidgetsInPlace)
{
    EXPECT_EQ(MissingPictures(*s_startLog), "") << "the start up to the map";
    s_sweep->SweepMap();
    // Offline the news feed has no content: its button would open an empty hub.
    Engine::Node* news = Hud::GetInstance().GetLayout()->FindDescendant("button_toons");
    ASSERT_NE(news, nullptr);
    EXPECT_FALSE(news->IsVisible());
}

// The map's bottom bar with a day of the daily bonus waiting: its button's word stands clear of
// its gift and of its edges.
TEST_F(SweepGame, TheMapWithADailyBonusWaiting)
{
    auto* engine = s_app->GetComponent<DailyBonusEngine>();
    Json::Value toggles;
    ASSERT_TRUE(Json::Reader().parse(R"({"toggles": {"daily_bonus": true}})", toggles));
    engine->ReadSettings(toggles);
    DailyBonusModel& bonus = ProgressLogic::GetInstance().GetPlayer()->GetDailyBonus();
    const DailyBonusCycle before = bonus;
    bonus.encounteredQuests = {kBonusQuest};
    bonus.currentQuestIndex = 0;
    bonus.consumedIndex = -1;
    Hud& hud = Hud::GetInstance();
    ASSERT_TRUE(s_sweep->ShowMap()) << "in front: " << ScreenSweep::Front();
    hud.UpdateForCurrentScreen();
    EXPECT_TRUE(s_sweep->Until([&hud] { return hud.GetDailyBonusButton()->IsVisible(); })) << "no bonus button";
    s_sweep->SweepMap();

    // Its button opens the bonus over a cycle of the shipped book: each day's tile shows its prize
    // or its tick, and the day's panel says what the claim gives.
    bonus.encounteredQuests = {3001, 3002, 3003, 3004, 3005, 3006, 3009};
    s_sweep->Sweep(
        "DailyBonusScreen",
        [&hud] {
            Button* button = hud.GetDailyBonusButton();
            if (!ScreenSweep::IsShown("DailyBonusScreen") && hud.CanShowScreen() && button->IsVisible())
                button->m_clickSignal.Emit(button->GetName());
        },
        [](GUIScreen& _screen) {
            std::vector<std::string> faults;
            for (int day = 1; day <= 7; ++day) {
                Engine::Node* cell = _screen.GetLayout()->FindDescendant(("day_" + std::to_string(day)).c_str());
                Engine::Node* prize = cell != nullptr ? cell->FindDescendant("prize_image") : nullptr;
                Engine::Node* tick = cell != nullptr ? cell->FindDescendant("tick") : nullptr;
                if ((prize == nullptr || !prize->IsVisible()) && (tick == nullptr || !tick->IsVisible()))
                    faults.push_back("day " + std::to_string(day) + " shows neither its prize nor its tick");
            }
            Engine::Node* amount = _screen.GetLayout()->FindDescendant("reward_amount");
            if (amount == nullptr || !amount->IsVisible())
                faults.push_back("the day's panel does not say what its claim gives");
            return faults;
        });

    // The bonus off again and its days as they were, as the other cases have them.
    static_cast<DailyBonusCycle&>(bonus) = before;
    toggles["toggles"]["daily_bonus"] = false;
    engine->ReadSettings(toggles);
    hud.UpdateForCurrentScreen();
    EXPECT_FALSE(hud.GetDailyBonusButton()->IsVisible());
}

// The event hub over a running collection event: the prizes' amounts along its bar stand clear of
// their pictures and of the bar.
TEST_F(SweepGame, TheEventHubWithACollectionRunning)
{
    ASSERT_TRUE(s_sweep->ShowMap()) << "in front: " << ScreenSweep::Front();
    Json::Value entry;
    ASSERT_TRUE(Json::Reader().parse(R"({"event_type": "Collection_Mini", "event_name": "Eggs", "reward_tiers": [
        {"rewardID": "gold", "rewardAmount": 50, "requirement": 10},
        {"rewardID": "gem", "rewardAmount": 3, "requirement": 40}]})",
                                     entry));
    EventProperties* event = EventProperties::Create("Collection_Mini");
    ASSERT_NE(event, nullptr);
    event->ReadSettings(entry);
    const uint32_t now = uint32_t(std::time(nullptr));
    event->SetTimes(now - 60, now + 3600);
    event->SetState(EventProperties::kStateActive);
    EventService& events = *EventService::Find();
    events.AddEvent(event);
    s_sweep->Sweep("EventHubScreen", [] {
        if (!ScreenSweep::IsShown("EventHubScreen"))
            Hud::GetInstance().ShowScreenByClassName("EventHubScreen");
    });
    events.RemoveAllEvents();
}

// The tab menu as a player goes through it: opened by a tab button of the map, on the settings
// page (straight from the map's settings tab, or from another tab), whose Close closes the
// whole menu and leaves the map in front.
TEST_F(SweepGame, TheSettingsTabsCloseClosesTheTabMenu)
{
    Hud& hud = Hud::GetInstance();
    const auto frame = [] { s_sweep->Frame(); };
    for (const size_t mapTab : {size_t(3), size_t(0)}) {
        SCOPED_TRACE(Hud::kTabButtonNames[mapTab]);
        ASSERT_TRUE(s_sweep->ShowMap());
        ASSERT_NE(hud.GetTabButton(mapTab), nullptr);
        EXPECT_NE(Tap(*hud.GetTabButton(mapTab), frame), "nothing");
        HudTabLayout* menu = nullptr;
        ASSERT_TRUE(s_sweep->Until([&] {
            menu = dynamic_cast<HudTabLayout*>(hud.GetTopScreen());
            return menu != nullptr && menu->IsLayoutBound() && hud.CanShowScreen();
        })) << "in front: " << ScreenSweep::Front();
        auto* tab = dynamic_cast<Button*>(menu->FindDescendant("settings_button"));
        ASSERT_NE(tab, nullptr);
        EXPECT_NE(Tap(*tab, frame), "nothing");
        s_sweep->Draw(kSweepDrawnFrames);
        auto* close = dynamic_cast<Button*>(menu->FindDescendant("button_close"));
        ASSERT_TRUE(close != nullptr && close->IsVisible()) << "the settings page shows no Close";
        const std::string took = Tap(*close, frame);
        EXPECT_TRUE(s_sweep->Until([&] { return ScreenSweep::SettledMap() != nullptr && !hud.IsPopupOpen(); }))
            << "the tab menu stays (" << took << " took the tap); in front: " << ScreenSweep::Front();
    }
}

// The tab menu on each of its tabs, as the map's tab buttons open it (the sweep of every screen
// opens it on the settings tab).
TEST_F(SweepGame, TheTabMenuOpensOnEachTab)
{
    s_sweep->SweepTabMenus();
}

// The layout checks find nothing on a fixture, or only the one fault named.
void ExpectOnlyFault(Engine::Node& _root, const char* _fault)
{
    const std::vector<std::string> faults = LayoutFaults(_root);
    std::string all;
    for (const std::string& fault : faults)
        all += fault + "\n";
    if (_fault[0] == '\0')
        EXPECT_EQ(all, "");
    else
        EXPECT_TRUE(faults.size() == 1 && all.find(_fault) != std::string::npos) << all;
}

// The checks on a small screen of their own, in the game's fonts and pictures: a button's text
// off its middle, and a text that touches a picture it is not on.
TEST_F(SweepGame, TheChecksFindATextOffItsButtonsMiddleAndATextTouchingAPicture)
{
    constexpr uint32_t kFont = 968564522u;
    constexpr uint32_t kPanel = 1510738945u;
    struct Case {
        const char* what;
        float buttonTextDown;
        float gapAbovePicture;
        const char* fault;
    };
    const Case cases[] = {
        {"both in their places", 0.0f, 10.0f, ""},
        {"the button's text low", 8.0f, 10.0f, "\"OK\" stands 8 px below the middle of Button fixture_button"},
        {"the button's text high", -6.0f, 10.0f, "\"OK\" stands 6 px above the middle of Button fixture_button"},
        {"the text close over the picture", 0.0f, 2.0f, "\"Hi\" at"},
        {"the text on the picture's edge", 0.0f, -8.0f, "runs out of Image fixture_picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::SharedPtr<Engine::Node> root(new Engine::Node());
        auto* button = new Button("fixture_button", Engine::Vec2(320.0f, 300.0f), kPanel, 0u, Engine::Vec2(240.0f, 80.0f),
                                  Engine::Vec2(1.0f, 1.0f), Button::kSoundNone);
        auto* ok = new TextLabel("fixture_ok", "OK", kFont, TextLabel::kCentre);
        ok->SetPosition(Engine::Vec2(320.0f, 300.0f + c.buttonTextDown));
        auto* picture = new Image("fixture_picture", Engine::Vec2(320.0f, 600.0f), Engine::Vec2(1.0f, 1.0f), kPanel,
                                  Engine::Vec2(200.0f, 100.0f), false, false, true);
        // Capitals without descenders: the measured height is the drawn one.
        auto* hi = new TextLabel("fixture_hi", "Hi", kFont, TextLabel::kCentre);
        hi->SetPosition(Engine::Vec2(320.0f, 550.0f - c.gapAbovePicture - hi->GetSize().y / 2.0f));
        for (Engine::Node* node : {static_cast<Engine::Node*>(button), static_cast<Engine::Node*>(ok),
                                   static_cast<Engine::Node*>(picture), static_cast<Engine::Node*>(hi)})
            root->AddChild(node);
        ExpectOnlyFault(*root, c.fault);
    }
}

// The lowest and highest drawn row of _label's glyphs on the canvas.
std::pair<float, float> InkRows(TextLabel& _label)
{
    const Engine::GlyphBuffer* glyphs = _label.GetTextGeometry();
    float top = 1e9f;
    float bottom = -1e9f;
    for (uint32_t i = 0; glyphs != nullptr && i + 4 <= glyphs->GetDrawCount(); i += 4) {
        top = std::min(top, glyphs->GetPositions()[i].y);
        bottom = std::max(bottom, glyphs->GetPositions()[i + 3].y);
    }
    const Engine::Mtx44& world = _label.GetWorldTransform();
    return {world.TransformPoint(Engine::Vec2(0.0f, top)).y, world.TransformPoint(Engine::Vec2(0.0f, bottom)).y};
}

// A count on its tile, in the game's font and tile picture (a nine-slice frame): inside it, on
// its outline, a pixel over its edge (within the rounding the other checks allow), and well over
// it; and a text over a character (a bird's one layer) or clear of it.
TEST_F(SweepGame, TheChecksFindACountOverItsTilesEdgeAndATextThroughACharacter)
{
    constexpr uint32_t kFont = 968564522u;
    constexpr uint32_t kTile = 1510738945u;
    struct Case {
        const char* what;
        float countOver; // pixels the count's glyphs pass the tile's bottom by
        float textBelowCharacter; // pixels between the character's bottom and the text's top
        const char* fault;
    };
    const Case cases[] = {
        {"both in their places", -4.0f, 20.0f, ""},
        {"the count on its tile's outline", 0.0f, 20.0f, "runs onto the outline of Image fixture_tile"},
        {"the count a pixel over its tile", 1.0f, 20.0f, "crosses the edge of Image fixture_tile"},
        {"the count well over its tile", 6.0f, 20.0f, "runs out of Image fixture_tile"},
        {"the text through the character", -4.0f, -30.0f, "runs through the character CharacterFlashPlayerNode"},
    };
    Tools::TimelineSource source;
    source.layers.push_back(Engine::Testing::MakeLayer(1, Engine::kLayerGraphic, kTile, 0, "body"));
    const std::unique_ptr<Engine::FlashAnimationData> bird = Engine::Testing::LoadTimeline(source);
    ASSERT_NE(bird, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::SharedPtr<Engine::Node> root(new Engine::Node());
        auto* card = new Engine::Node();
        root->AddChild(card);
        auto* tile = new Image("fixture_tile", Engine::Vec2(200.0f, 300.0f), Engine::Vec2(1.0f, 1.0f), kTile,
                               Engine::Vec2(160.0f, 64.0f), false, false, true);
        auto* count = new TextLabel("fixture_count", "x100", kFont, TextLabel::kCentre);
        card->AddChild(tile);
        card->AddChild(count);
        count->SetPosition(Engine::Vec2(200.0f, 300.0f));
        const float countBottom = InkRows(*count).second;
        count->SetPosition(Engine::Vec2(200.0f, 300.0f + (332.0f + c.countOver - countBottom)));

        auto* character =
            new CharacterFlashPlayerNode(bird.get(), Engine::ObjectArray<Engine::String>(), Engine::kFlashLoop, nullptr);
        root->AddChild(character);
        character->SetPosition(Engine::Vec2(450.0f, 600.0f));
        Engine::Node* drawn = character;
        while (drawn != nullptr && dynamic_cast<Engine::TextureDrawer*>(drawn) == nullptr)
            drawn = drawn->GetFirstChild() != nullptr ? drawn->GetFirstChild() : nullptr;
        ASSERT_NE(drawn, nullptr) << "the character draws no picture";
        const Engine::Rect sprite = static_cast<Engine::TextureDrawer*>(drawn)->GetRect();
        const float characterBottom = drawn->GetWorldTransform().TransformPoint(Engine::Vec2(0.0f, sprite.maxY)).y;
        auto* caption = new TextLabel("fixture_caption", "Ends in", kFont, TextLabel::kCentre);
        root->AddChild(caption);
        caption->SetPosition(Engine::Vec2(450.0f, 0.0f));
        const float captionTop = InkRows(*caption).first;
        caption->SetPosition(Engine::Vec2(450.0f, characterBottom + c.textBelowCharacter - captionTop));

        ExpectOnlyFault(*root, c.fault);
    }
}

// A picture read from a file keeps its shape in the box it is drawn into: the lose summary's
// gate picture of a level-blast event, drawn in the layout's own box and in a wider one; and a
// text half over it runs out of it.
TEST_F(SweepGame, TheChecksFindAFilesPictureDrawnOutOfItsShape)
{
    Engine::SharedPtr<Scene> lose(Scene::Load("rom://screen_summary_lose.json"));
    ASSERT_NE(lose, nullptr);
    auto* panel = dynamic_cast<Dialog*>(lose->FindWidget("level_blast"));
    auto* gate = panel != nullptr ? dynamic_cast<ImageFileIcon*>(panel->FindWidget("image_area_bg")) : nullptr;
    ASSERT_NE(gate, nullptr);
    panel->SetVisible(true);
    Engine::Node& window = Engine::Window::s_instance->GetRoot();
    window.AddChild(lose.Get());
    // The picture loads on its first draw.
    EXPECT_TRUE(s_sweep->Until([&] {
        s_sweep->Draw(1);
        return gate->GetTexture() != nullptr;
    })) << "the gate picture never loaded from " << gate->GetPath().CStr();
    EXPECT_EQ(StretchedFiles(*lose), std::vector<std::string>()) << "in the layout's box";
    const Engine::Vec2 own = gate->GetSize();
    gate->SetSize(Engine::Vec2(own.x * 1.5f, own.y));
    const std::vector<std::string> wide = StretchedFiles(*lose);
    EXPECT_TRUE(wide.size() == 1 && wide[0].find("image_area_bg draws") != std::string::npos) << ::testing::PrintToString(wide);
    // A text half over the picture runs out of it, as out of any other picture.
    auto* text = new TextLabel("fixture_text", "Gate", 968564522u, TextLabel::kCentre);
    const Engine::Vec3& at = gate->GetTransform()->GetPosition();
    text->SetPosition(Engine::Vec2(at.x, at.y + own.y / 2.0f));
    panel->AddChild(text);
    bool runsOut = false;
    for (const std::string& fault : LayoutFaults(*panel))
        runsOut = runsOut
                  || (fault.find("\"Gate\" at") != std::string::npos
                      && fault.find("runs out of ImageFileIcon image_area_bg") != std::string::npos);
    EXPECT_TRUE(runsOut) << ::testing::PrintToString(LayoutFaults(*panel));
    window.RemoveChild(lose.Get());
}

// Each layout's picture read from a file has a box of the picture's own shape, in panels the
// sweep never sees shown too (a level-blast event's gate): its size is its registry row's.
TEST_F(SweepGame, EachLayoutGivesAPictureFromAFileABoxOfItsShape)
{
    std::map<std::string, const Tools::AssetRegistry::Row*> pictures;
    for (const Tools::AssetRegistry::Row& row : Content::Testing::GameRegistry().GetRows())
        if (row.kind == Tools::AssetRegistry::Kind::Picture && row.width > 0 && row.height > 0)
            pictures[row.id] = &row;
    const std::string bundle = Content::Testing::BundlePath("");
    std::string faults;
    int checked = 0;
    for (const char* folder : {"", "tutorials/"}) {
        for (const auto& entry : std::filesystem::directory_iterator(bundle + folder)) {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() != ".json" || (name.rfind("screen_", 0) != 0 && name.rfind("tutorial", 0) != 0))
                continue;
            GUIScene scene;
            std::vector<std::string> errors;
            ASSERT_TRUE(LoadLayoutFile("rom://" + std::string(folder) + name, scene, errors)) << name << ": " << ::testing::PrintToString(errors);
            for (const GUIDialog& dialog : scene.dialogs) {
                for (const GUIImageFileIcon& icon : dialog.imageFileIcons) {
                    const std::string file = std::string(icon.dir.CStr()) + icon.file.CStr() + icon.ext.CStr();
                    const auto row = pictures.find(file.substr(file.rfind("images/", 0) == 0 ? 7 : 0));
                    if (row == pictures.end()) {
                        faults += name + ": " + icon.id.CStr() + " names " + file + ", no picture of the registry\n";
                        continue;
                    }
                    ++checked;
                    const float width = icon.preferredWidth * icon.scaleX;
                    const float height = icon.preferredHeight * icon.scaleY;
                    if (width <= 0.0f || height <= 0.0f
                        || !KeepsShape(width, height, float(row->second->width), float(row->second->height)))
                        faults += name + ": " + icon.id.CStr() + " draws " + file + " at " + std::to_string(int(width)) + "x"
                                  + std::to_string(int(height)) + ", a picture of " + std::to_string(row->second->width) + "x"
                                  + std::to_string(row->second->height) + "\n";
                }
            }
        }
    }
    EXPECT_GT(checked, 0);
    EXPECT_EQ(faults, "");
}

// The level's own HUD as a new player sees it in level 1 (the HUD's layout in its level
// sections): its texts in their places and on the screen, its buttons showing what they are.
// Each board's name and its "No score yet" read apart: a long name shrinks to leave a word's
// space before the value.
TEST_F(SweepGame, TheLeaderboardsKeepEachBoardsNameApartFromItsValue)
{
    constexpr float kWordSpace = 16.0f;
    ASSERT_TRUE(s_sweep->ShowMap());
    s_sweep->Sweep("GameServiceViewScreen", &ScreenSweep::ShowEveryLeaderboard, [](GUIScreen& _screen) {
        std::vector<std::string> faults;
        int boards = 0;
        for (int row = 0; row < GameServiceViewScreen::kRows; ++row) {
            const std::string index = std::to_string(row);
            auto* name = dynamic_cast<TextLabel*>(_screen.GetLayout()->FindDescendant(("text_name_" + index).c_str()));
            auto* value
                = dynamic_cast<TextLabel*>(_screen.GetLayout()->FindDescendant(("text_value_" + index).c_str()));
            if (name == nullptr || value == nullptr || !name->IsVisible())
                continue;
            ++boards;
            const float gap
                = value->GetAnchor().x - value->GetScaledSize().x - name->GetAnchor().x - name->GetScaledSize().x;
            if (gap < kWordSpace)
                faults.push_back("\"" + std::string(name->GetShownText().CStr()) + "\" stands "
                                 + std::to_string(int(gap)) + " px from \"" + value->GetShownText().CStr() + "\"");
        }
        if (boards != 5)
            faults.push_back("shows " + std::to_string(boards) + " boards of 5");
        return faults;
    });
}

TEST_F(SweepGame, TheLevelHudHasItsWidgetsInPlace)
{
    s_sweep->SweepLevelHud();
}

// The win summary as a player meets it after a level that moved the day's easy quest: its
// quest panel counting on the panel, below the score and its stars. It opens over the map: over
// a level still running the summary gives way to the level at once.
TEST_F(SweepGame, TheWinSummaryWithADailyQuestCounting)
{
    ASSERT_TRUE(s_sweep->ShowMap()) << "in front: " << ScreenSweep::Front();
    // The day's quests as the activities tab starts them when a player first opens it.
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    player.CheckDailyChallengesNewDay();
    const DailyChallengesSaveData& daily = player.GetDailyChallenges();
    const DailyChallengesSaveData::QuestData* easy = daily.GetQuestData("Easy");
    ASSERT_TRUE(easy != nullptr && easy->m_statId != 0) << "a new player has no easy daily quest";
    LevelSummaryResult result;
    result.score = 6375;
    result.stars = 3;
    result.level = ProgressLogic::GetInstance().GetWorldDataModel().GetLevel(1, 1);
    result.levelNumber = 1;
    result.mapId = 1;
    result.dailyStats.push_back(int32_t(easy->m_statId));
    s_sweep->Sweep("SummaryScreenWin", [&result] {
        Hud& hud = Hud::GetInstance();
        if (dynamic_cast<SummaryScreenWin*>(hud.GetTopScreen()) != nullptr)
            return;
        if (auto* win = dynamic_cast<SummaryScreenWin*>(hud.ShowScreenByClassName("SummaryScreenWin")))
            win->SetResult(result);
    }, [](GUIScreen& _win) {
        std::vector<std::string> faults;
        if (_win.GetLayout()->FindDescendant("text_quests_done") != nullptr)
            faults.push_back("shows \"Quests done\" instead of the daily quest's panel");
        return faults;
    });
}

TEST_P(OverTheMap, Opens)
{
    s_sweep->SweepOverTheMap(GetParam());
}

TEST_P(OverALevel, Opens)
{
    s_sweep->SweepOverALevel(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Every, OverTheMap, testing::ValuesIn(ScreenNames()), SweepCaseName);
INSTANTIATE_TEST_SUITE_P(Every, OverALevel, testing::ValuesIn(LevelPopupNames()), SweepCaseName);

// The guest birds a period can run: those the guest-bird table draws.
std::vector<uint32_t> GuestBirdIds()
{
    std::vector<uint32_t> birds;
    for (uint32_t bird = 0; bird < GuestBirds::kBirdCount; ++bird)
        if (GuestBirds::GetVisuals(bird).idleAnimationId != 0)
            birds.push_back(bird);
    return birds;
}

// A guest-bird case's name: its bird's, from "Play as ...".
std::string GuestBirdCaseName(const testing::TestParamInfo<uint32_t>& _info)
{
    std::string name;
    for (const char c : std::string(GuestBirds::GetGuestBirdName(_info.param).CStr()).substr(std::strlen("Play as ")))
        if (std::isalnum(static_cast<unsigned char>(c)) != 0)
            name += c;
    return name;
}

// The screens that draw the guest bird, each opened with every bird in turn: the day's bird
// alone left the others' art unchecked against the layouts. The running period is handed the
// case's bird and its packs, as a period's start does, and its bird before is put back after.
// The packs stay: a screen left behind (the summary of a declined offer) still draws its bird.
class WithEachGuestBird : public SweepGame, public testing::WithParamInterface<uint32_t> {
protected:
    void SetUp() override
    {
        SweepGame::SetUp();
        EventScreensHost::PrepareAskedScreen("GuestBirdInfoScreen");
        LocalEventService* local = LocalEventService::Find();
        m_period = dynamic_cast<LocalEventGuestBirdProperties*>(local != nullptr ? local->GetEvent("Local_Guest_Bird")
                                                                                 : nullptr);
        ASSERT_NE(m_period, nullptr) << "no guest-bird period running";
        m_birdBefore = m_period->GetGuestBird();
        m_period->SetGuestBird(GetParam());
        for (const int32_t pack : GuestBirds::GetGuestBirdPacks(GetParam()))
            if (!GameHelper::IsResourcePackLoaded(pack))
                EXPECT_TRUE(GameHelper::LoadResourcePack(pack)) << "pack " << pack;
    }
    void TearDown() override
    {
        if (m_period != nullptr)
            m_period->SetGuestBird(m_birdBefore);
    }

private:
    LocalEventGuestBirdProperties* m_period = nullptr;
    uint32_t m_birdBefore = 0;
};

// Canvas pixels: about half the height our birds stand on the hub's panel.
constexpr float kSmallestGuestBird = 60.0f;

class GuestBirdOverALevel : public WithEachGuestBird {};
class GuestBirdOverTheMap : public WithEachGuestBird {};

// First, while level 1 still runs from the level popups' cases: the quit popup as the level
// makes it for a guest level, then the continue offer.
TEST_P(GuestBirdOverALevel, TheQuitPopupAndTheContinueOffer)
{
    ASSERT_TRUE(s_sweep->ShowLevel()) << "in front: " << ScreenSweep::Front();
    s_sweep->Sweep("GuestBirdQuitScreen", [] {
        Hud::GetInstance().ShowScreenByName<GuestBirdQuitScreen>(QuitLevelScreen::kGuestBirdVariant, 1, false, false,
                                                                 true);
    });
    s_sweep->SweepOverALevel("GuestBirdContinueScreen");
}

// The map's guest button, the hub it opens, and the summaries.
TEST_P(GuestBirdOverTheMap, TheMapsButtonTheHubAndTheSummaries)
{
    Hud& hud = Hud::GetInstance();
    ASSERT_TRUE(s_sweep->ShowMap()) << "in front: " << ScreenSweep::Front();
    hud.UpdateForCurrentScreen();
    LocalEventHudButton* guest = nullptr;
    for (size_t i = 0; i < 2 && guest == nullptr; ++i)
        if (LocalEventHudButton* button = hud.GetLocalEventButton(i);
            button != nullptr && button->IsShown() && button->GetEventType() == Engine::String("Local_Guest_Bird"))
            guest = button;
    ASSERT_NE(guest, nullptr) << "the map shows no guest-bird button";
    s_sweep->SweepMap();
    // The hub's bird is drawn at its panel scale: one scaled to a speck is no guest to see.
    s_sweep->Sweep(
        "GuestBirdInfoScreen",
        [guest] {
            if (!ScreenSweep::IsShown("GuestBirdInfoScreen") && Hud::GetInstance().CanShowScreen())
                guest->GetButton()->m_clickSignal.Emit(guest->GetButton()->GetName());
        },
        [](GUIScreen& _hub) { return SmallCharacters(_hub, kSmallestGuestBird); });
    for (const char* name : {"GuestBirdLoseScreen", "GuestBirdWinScreen"}) {
        SCOPED_TRACE(name);
        s_sweep->SweepOverTheMap(name);
    }
}

INSTANTIATE_TEST_SUITE_P(EachGuestBird, GuestBirdOverALevel, testing::ValuesIn(GuestBirdIds()), GuestBirdCaseName);
INSTANTIATE_TEST_SUITE_P(EachGuestBird, GuestBirdOverTheMap, testing::ValuesIn(GuestBirdIds()), GuestBirdCaseName);

} // namespace
