#include "source/application/tests/ScreenSweep.h"

#include "assets/tests/BundleTesting.h"
#include "engine/Core/Class.h"
#include "engine/Core/Platform.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Graphics/GLRenderer.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/Scenegraph/Window.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "platform/services/RunLoop.h"
#include "source/TQNUsers/Achievements.h"
#include "source/application/EventScreensHost.h"
#include "source/application/tests/ScreenFaults.h"
#include "source/game/ContinueScreenVariants.h"
#include "source/game/Game.h"
#include "source/game/GameScreen.h"
#include "source/game/QuitLevelScreen.h"
#include "source/game/actors/CharacterManager.h"
#include "source/game/base/BubbleGraphicsNode.h"
#include "source/game/base/BubbleSpawner.h"
#include "source/game/hud/AngerMeter.h"
#include "source/game/hud/InGamePurchaseBirdRefillScreen.h"
#include "source/game/hud/LevelHud.h"
#include "source/game/hud/ShotsLeftCounter.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/GUIScreen.h"
#include "source/gui/Scene.h"
#include "source/gui/ScrollPane.h"
#include "source/gui/TextLabel.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/view/MapLevelGraphicsNode.h"
#include "source/maphud/ContinueGameScreenBase.h"
#include "source/maphud/Hud.h"
#include "source/maphud/SummaryScreens.h"
#include "source/network/Leaderboards/GameServiceViewScreen.h"
#include "source/screens/Chapters/ChapterWidget.h"
#include "source/screens/LevelInfo/LevelInfoScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace Kelvane::Fizzgrove::Testing {

namespace {

// A time-out that only catches a hang: this many frames of the game's clock and this long on
// the wall's, for a server's reply.
constexpr int kHangFrames = 1200;
constexpr std::chrono::seconds kHangTime(60);
// Frames of the game's clock after a screen has settled, so its intro has played; only the last
// few are drawn.
constexpr int kSweepSettleFrames = 90;

struct SweepException {
    const char* screen;
    const char* reason;
};

// The reason _table gives for _name, or null when it names no such screen.
template <size_t N>
const char* ExceptionReason(const std::string& _name, const SweepException (&_table)[N])
{
    for (const SweepException& exception : _table)
        if (_name == exception.screen)
            return exception.reason;
    return nullptr;
}

// The region of the settings' home button: a popup closes with the X, never a house.
constexpr const char* kHomeIconRow = "0x3C51A905";

// Screens the sweep does not open over the map, each with its reason.
constexpr SweepException kNotOpened[] = {
    {"MapScreen", "the screen every case opens over; its own start is checked by each sweep's map case"},
    {"GameScreen", "a level's screen: levels are checked by their own tests and their popups over one"},
    {"SignInScreen", "the title screen: leaving the map for it ends the game session the sweep runs in"},
    {"LandingScreen", "the start-up's first screen, shown before any game session"},
    {"ChallengeTowerMapScreen", "a full screen of its own that a running tower event opens"},
};

// Buttons that draw nothing on purpose.
struct TouchArea {
    const char* screen;
    const char* button;
    const char* reason;
};
constexpr TouchArea kTouchAreas[] = {
    {"HudTabLayout", "close_area", "a tap beside the tab panel closes the menu"},
    {"HudTabLayout", "blocker_button", "takes the taps meant for the map behind the panel"},
};

// Screens whose list shows a row cut by its view on purpose, each with its reason.
constexpr SweepException kCutRows[] = {
    {"PurchaseGoldScreen", "the packs' list shows the top of its fourth row, a sign that it scrolls on"},
    {"CreditsScreen", "the credits roll through their list: a line entering or leaving its edge is cut on purpose"},
};

// Screens that close themselves at once when opened by name with nothing to show, each with its
// reason; any other that does is a fault, as nothing of it was checked.
constexpr SweepException kClosesItself[] = {
    {"AlertPopup", "shows only while a platform alert waits (the buying tests answer the store's in it)"},
    {"ChallengeTowerLevelInfoScreen", "the tower's level information needs the tower event running"},
    {"EventCompleteScreen", "an event's end needs an event that ran"},
    {"EventHubScreen", "the event hub needs an event running"},
    {"EventRewardScreen", "an event's reward needs an event that paid one"},
    {"InstallingDlcScreen", "shows only while downloaded content installs"},
    {"SaleScreenBundle", "a sale's popup needs a sale running"},
    {"SaleScreenPromotion", "a sale's popup needs a sale running"},
    {"SignInPopup", "offline it gives way to the sign-in error at once"},
    {"WinStreakInfoScreen", "the win streak's panel needs its event running"},
};

// Screens that stay until the game answers for them, not a close of the player's.
constexpr SweepException kNoClose[] = {
    {"ForceUpdateScreen", "the update popup never closes: the app is too old to go on"},
};

// The popups of a level, opened over a running one instead of the map. The quit and continue
// popups are made by type, as the level makes them; the guest bird's continue shows its star
// row with no event running, the other event variants of both need theirs and are left to
// their own tests.
struct LevelPopup {
    const char* name;
    Engine::Screen* (*open)();
    // What the popup must show beyond the checks every screen gets; none when null.
    std::vector<std::string> (*moreFaults)(GUIScreen&) = nullptr;
};

Engine::Screen* OpenByName(const char* _name)
{
    return Hud::GetInstance().ShowScreenByClassName(_name);
}

// A summary as the level's end gives it: the running level's number and objective under its
// title, and a score; opened bare, its header would show less than a player reads.
Engine::Screen* OpenSummary(const char* _name)
{
    Engine::Screen* screen = OpenByName(_name);
    auto* summary = dynamic_cast<SummaryScreen*>(screen);
    auto* game = dynamic_cast<GameScreen*>(Hud::GetInstance().FindScreen(Hud::kGameScreenId));
    MapDescriptionLevel* level = game != nullptr && game->GetGame() != nullptr ? game->GetGame()->GetLevel() : nullptr;
    if (summary != nullptr && level != nullptr) {
        LevelSummaryResult result;
        result.score = 123456;
        result.level = level;
        result.levelNumber = level->GetNumber();
        result.mapId = level->GetMapId();
        result.objective = level->GetGameObjective();
        summary->SetResult(result);
    }
    return screen;
}

// The refill as the level's meter opens it: for the level's bird.
Engine::Screen* OpenRefill()
{
    auto* refill = dynamic_cast<InGamePurchaseBirdRefillScreen*>(OpenByName("InGamePurchaseBirdRefillScreen"));
    auto* game = dynamic_cast<GameScreen*>(Hud::GetInstance().FindScreen(Hud::kGameScreenId));
    const AngerMeter* meter
        = game != nullptr && game->GetGame() != nullptr ? game->GetGame()->GetAngerMeter() : nullptr;
    if (refill != nullptr && meter != nullptr)
        refill->SetBirdKind(meter->GetBirdKind());
    return refill;
}

// The bird's portrait in place of the layout's picture, and its power's name and two lines.
std::vector<std::string> RefillFaults(GUIScreen& _refill)
{
    std::vector<std::string> faults;
    auto* main = dynamic_cast<Dialog*>(_refill.GetLayout()->FindWidget("main"));
    if (main == nullptr)
        return {"has no \"main\" dialog"};
    bool portrait = false;
    for (const Engine::Node* child = main->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
        portrait = portrait || (child->IsVisible() && dynamic_cast<const Engine::FlashPlayerNode*>(child) != nullptr);
    if (!portrait)
        faults.push_back("shows no portrait of the bird");
    if (main->FindWidget("image_image") != nullptr)
        faults.push_back("still shows the layout's \"image_image\"");
    for (const char* name : {"text_name", "text_description1", "text_description2"}) {
        auto* label = dynamic_cast<TextLabel*>(main->FindWidget(name));
        if (label == nullptr || label->GetShownText().IsEmpty())
            faults.push_back(std::string("\"") + name + "\" shows no text");
    }
    return faults;
}

constexpr LevelPopup kLevelPopups[] = {
    {"QuitLevelScreen",
     []() -> Engine::Screen* {
         return Hud::GetInstance().ShowScreenByName<QuitLevelScreen>(QuitLevelScreen::kPlainVariant, 0, false, false, true);
     }},
    {"ContinueGameScreenBase",
     []() -> Engine::Screen* {
         return Hud::GetInstance().ShowScreenByName<ContinueGameScreenBase>(0, 0, false, false, false);
     }},
    {"GuestBirdContinueScreen",
     []() -> Engine::Screen* {
         return Hud::GetInstance().ShowScreenByName<GuestBirdContinueScreen>(0, 0, false, false, false);
     }},
    {"SummaryScreenWin", [] { return OpenSummary("SummaryScreenWin"); }},
    {"GeneralLoseScreen", [] { return OpenSummary("GeneralLoseScreen"); }},
    {"InGamePurchaseScreen", [] { return OpenByName("InGamePurchaseScreen"); }},
    {"InGamePurchaseBirdRefillScreen", OpenRefill, RefillFaults},
    {"NoAdvertsAvailable", [] { return OpenByName("NoAdvertsAvailable"); }},
};

// The level as a player meets its popups: made (its screen settles before the game in it is
// made, which shows the screen again and closes what is over it) and waiting for a shot.
bool IsLevelPlaying()
{
    Hud& hud = Hud::GetInstance();
    auto* screen = dynamic_cast<GameScreen*>(hud.FindScreen(Hud::kGameScreenId));
    const Game* game = screen != nullptr ? screen->GetGame() : nullptr;
    return hud.IsGameScreenSettled() && game != nullptr && game->GetCurrentStateId() == Game::kStatePlaying;
}

const LevelPopup* FindLevelPopup(const std::string& _name)
{
    const auto found = std::find_if(std::begin(kLevelPopups), std::end(kLevelPopups),
                                    [&](const LevelPopup& _popup) { return _name == _popup.name; });
    return found != std::end(kLevelPopups) ? found : nullptr;
}

std::vector<std::string> TouchAreasOf(const std::string& _screen)
{
    std::vector<std::string> names;
    for (const TouchArea& area : kTouchAreas)
        if (_screen == area.screen)
            names.push_back(area.button);
    return names;
}

// One fault for each row under _root drawn as a stand-in (its id printed on it): every row a
// screen shows has drawn art.
std::vector<std::string> StandInFaults(const Engine::Node& _root)
{
    std::vector<std::string> faults;
    for (const std::string& row : Content::Testing::RowsShownUnder(_root).standIns)
        faults.push_back("shows the stand-in of " + row);
    return faults;
}

// How far a picture without nine-slice borders may be drawn from its own width over height
// before a player sees it stretched.
constexpr float kStretchLimit = 1.5f;

struct StretchException {
    const char* row;
    const char* reason;
};

// Rows drawn out of their shape on purpose, wherever they show.
constexpr StretchException kStretchedOnPurpose[] = {
    // Progress bars: drawn at the length and height of the place their layout gives them.
    {"0x5A0C0002", "the quest rows' progress fill"},
    {"0x4AA1C5D4", "the quest and daily bonus progress fill"},
    {"0x9BD2D39C", "the quest progress bar's back"},
    // The level's top bar: a band across the whole screen, whatever its width.
    {"0x2E2D9C08", "the level's top bar"},
};

// One fault for each picture under _root that is shown as a stand-in or stretched.
// The texture the picture widget draws, 0 for none.
uint32_t TextureOf(const Engine::Node& _node)
{
    if (auto* drawer = dynamic_cast<const Engine::TextureDrawer*>(&_node); drawer != nullptr && drawer->GetTextureId() != 0)
        return drawer->GetTextureId();
    for (const Engine::Node* child = _node.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        if (const uint32_t texture = child->IsVisible() ? TextureOf(*child) : 0; texture != 0)
            return texture;
    }
    return 0;
}

// A panel, bar or tile (a nine-slice frame) with nothing on it: what it holds is hidden or
// never came.
std::vector<std::string> EmptyPanels(Engine::Node& _root)
{
    return EmptyFramesOf(_root, [](Widget& _frame) {
        // A sprite beside the frame that is no widget (a bird on a card) is what it holds.
        const Engine::Node* parent = _frame.GetParent();
        for (const Engine::Node* child = parent != nullptr ? parent->GetFirstChild() : nullptr; child != nullptr;
             child = child->GetNextSibling()) {
            if (child != &_frame && child->IsVisible() && dynamic_cast<const Widget*>(child) == nullptr
                && TextureOf(*child) != 0)
                return false;
        }
        return Content::Testing::IsFramePicture(TextureOf(_frame));
    });
}

// A countdown shown at its layout's zeros under _node: one no end time was ever given to
// (a countdown that has run out closes or hides what it counts for).
void IdleCountdowns(Engine::Node& _node, std::vector<std::string>& _faults)
{
    for (Engine::Node* child = _node.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        if (!child->IsVisible() || child->GetAlpha() <= 0.0f)
            continue;
        int zeros = 0;
        for (const char* part : {"text_days_number", "text_hours_number", "text_mins_number"}) {
            auto* label = dynamic_cast<TextLabel*>(child->FindChild(part));
            if (label != nullptr && label->IsVisible() && label->GetShownText() == "00")
                ++zeros;
        }
        if (zeros == 3)
            _faults.push_back("the countdown " + std::string(child->GetName().CStr()) + " shows 00 : 00 : 00");
        IdleCountdowns(*child, _faults);
    }
}

// A text of one of _layout's panels lying under a picture of a panel drawn after it.
std::vector<std::string> TextsUnderLaterPanels(Engine::Node& _layout)
{
    std::vector<std::string> faults;
    for (Engine::Node* behind = _layout.GetFirstChild(); behind != nullptr; behind = behind->GetNextSibling()) {
        if (dynamic_cast<Dialog*>(behind) == nullptr || !behind->IsVisible())
            continue;
        for (Engine::Node* front = behind->GetNextSibling(); front != nullptr; front = front->GetNextSibling())
            if (dynamic_cast<Dialog*>(front) != nullptr && front->IsVisible())
                for (const std::string& fault : CoveredTexts(*behind, *front))
                    faults.push_back(fault);
    }
    return faults;
}

// The shots left written across the next bubble of the running level's queue.
std::string ShotsOverNextBubble()
{
    auto* screen = dynamic_cast<GameScreen*>(Hud::GetInstance().FindScreen(Hud::kGameScreenId));
    const Game* game = screen != nullptr ? screen->GetGame() : nullptr;
    const ShotsLeftCounter* counter
        = game != nullptr && game->GetHud() != nullptr ? game->GetHud()->GetShotsCounter() : nullptr;
    const BubbleSpawner* spawner = game != nullptr && game->GetCharacterManager() != nullptr
        ? game->GetCharacterManager()->GetSpawner()
        : nullptr;
    if (counter == nullptr || spawner == nullptr || spawner->GetQueueNodes().GetCount() == 0)
        return "the level shows no shots left or no next bubble";
    const Engine::Vec2 centre
        = spawner->GetQueueNodes()[0]->GetWorldTransform().TransformPoint(Engine::Vec2(0.0f, 0.0f));
    return TextAcrossDisc(*counter->GetLabel(), centre, BubbleGraphicsNode::kBubbleRadius);
}

std::vector<std::string> PictureFaults(Engine::Node& _root)
{
    std::vector<std::string> faults = StandInFaults(_root);
    for (const std::string& fault : TextFaults(_root))
        faults.push_back(fault);
    for (const Content::Testing::StretchedPicture& picture :
         Content::Testing::StretchedPicturesUnder(_root, kStretchLimit)) {
        const bool allowed = std::any_of(std::begin(kStretchedOnPurpose), std::end(kStretchedOnPurpose),
                                         [&](const StretchException& _e) { return picture.row == _e.row; });
        if (!allowed)
            faults.push_back("stretched: " + picture.fault);
    }
    for (const std::string& fault : StretchedFiles(_root))
        faults.push_back("stretched: " + fault);
    return faults;
}

} // namespace

std::vector<std::string> ScreenNames()
{
    std::vector<std::string> names;
    for (const Engine::Class::Registration* entry = Engine::Class::GetFirstRegistration(); entry != nullptr;
         entry = entry->m_next) {
        if (entry->m_getClass()->IsA(Engine::Screen::StaticClass()) && ExceptionReason(entry->m_name, kNotOpened) == nullptr
            && FindLevelPopup(entry->m_name) == nullptr)
            names.push_back(entry->m_name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> LevelPopupNames()
{
    std::vector<std::string> names;
    for (const LevelPopup& popup : kLevelPopups)
        names.push_back(popup.name);
    return names;
}

std::string SweepCaseName(const testing::TestParamInfo<std::string>& _info)
{
    return _info.param;
}


ScreenSweep::ScreenSweep(FGApplication& _app)
    : m_app(_app)
{
}

void ScreenSweep::Frame()
{
    Platform::RunLoop::Main().Drain();
    m_app.Update(16.0f);
}

bool ScreenSweep::Until(const std::function<bool()>& _done)
{
    const auto deadline = std::chrono::steady_clock::now() + kHangTime;
    for (int frame = 0; !_done() && (frame < kHangFrames || std::chrono::steady_clock::now() < deadline); ++frame)
        Frame();
    return _done();
}

void ScreenSweep::Draw(int _frames)
{
    for (int frame = 0; frame < _frames; ++frame) {
        Frame();
        m_app.Render();
    }
}

MapScreen* ScreenSweep::SettledMap()
{
    auto* map = dynamic_cast<MapScreen*>(Hud::GetInstance().GetTopScreen());
    return map != nullptr && map->GetMapManager() != nullptr && !map->IsStartingUp() && Hud::GetInstance().CanShowScreen()
               ? map
               : nullptr;
}

bool ScreenSweep::ClosePopups()
{
    Hud& hud = Hud::GetInstance();
    return Until([&] {
        if (hud.CanShowScreen() && hud.IsPopupOpen())
            hud.PopScreen(false);
        return hud.CanShowScreen() && !hud.IsPopupOpen();
    });
}

bool ScreenSweep::ShowMap()
{
    Hud& hud = Hud::GetInstance();
    hud.Enable();
    if (!ClosePopups())
        return false;
    if (!Engine::IsInstanceOf<MapScreen>(hud.GetTopScreen()))
        hud.ShowScreenByClassName("MapScreen");
    return Until([] { return SettledMap() != nullptr; });
}

bool ScreenSweep::ShowLevel()
{
    Hud& hud = Hud::GetInstance();
    if (hud.IsGameScreenSettled())
        return ClosePopups() && Until(IsLevelPlaying);
    // The map may put a popup of its own in front on the way back: it is closed and the marker
    // tapped again.
    LevelInfoScreen* info = nullptr;
    if (!ShowMap() || !Until([&] {
            info = dynamic_cast<LevelInfoScreen*>(hud.GetTopScreen());
            if (info != nullptr)
                return info->IsLayoutBound() && info->GetPlayButton() != nullptr && hud.CanShowScreen();
            if (!hud.CanShowScreen())
                return false;
            if (hud.IsPopupOpen()) {
                hud.PopScreen(false);
                return false;
            }
            MapScreen* map = SettledMap();
            MapLevelGraphicsNode* marker =
                map != nullptr ? map->GetMapManager()->GetController().GetView().GetLevelGraphicsNode(1) : nullptr;
            if (marker != nullptr) {
                const Engine::Vec2 at = marker->GetWorldTransform().TransformPoint(Engine::Vec2(0.0f, 0.0f));
                map->GetMapManager()->GetTouchInput()->OnTouchBegin(at, at);
                map->GetMapManager()->GetTouchInput()->OnTouchEnd(at, at, false);
            }
            return false;
        }))
        return false;
    info->GetPlayButton()->m_clickSignal.Emit(info->GetPlayButton()->GetName());
    return Until(IsLevelPlaying) && ClosePopups();
}

std::string ScreenSweep::Front()
{
    std::string names;
    for (const Engine::String& shown : Hud::GetInstance().GetShownNames())
        names += std::string(shown.CStr()) + " ";
    return names + (Hud::GetInstance().CanShowScreen() ? "(settled)" : "(moving)");
}

bool ScreenSweep::IsShown(const std::string& _name)
{
    for (const Engine::String& shown : Hud::GetInstance().GetShownNames())
        if (_name == shown.CStr())
            return true;
    return false;
}

void ScreenSweep::SweepMap()
{
    Hud& hud = Hud::GetInstance();
    ASSERT_TRUE(ShowMap()) << "in front: " << Front();
    LogCapture capture;
    Draw(kSweepDrawnFrames);
    const std::string log = capture.Stop();
    EXPECT_EQ(MissingPictures(log), "") << "the map";
    for (const std::string& fault : LayoutFaults(*hud.GetLayout()))
        ADD_FAILURE() << "the map's HUD: " << fault;
    // A frame of a button the map hides (no sale or event runs) goes with it, the bottom bar's
    // plate too.
    for (const std::string& fault : EmptyFrames(*hud.GetLayout(), {}))
        ADD_FAILURE() << "the map's HUD: " << fault;
    EXPECT_EQ(BareBottom(), "") << "the map";
    for (const std::string& fault : PictureFaults(*hud.GetTopScreen()))
        ADD_FAILURE() << "the map: " << fault;
    // The words on the clouds past the last level stand where the world ends: the markers scroll
    // under the HUD on purpose, they must not.
    MapScreen* map = SettledMap();
    ASSERT_NE(map, nullptr);
    for (const std::string& fault :
         CoveredTexts(*map->GetMapManager()->GetController().GetView().GetLayerBelowAvatar(), *hud.GetLayout()))
        ADD_FAILURE() << "the map's clouds: " << fault;
    for (const std::string& fault : PictureFaults(*hud.GetLayout()))
        ADD_FAILURE() << "the map's HUD: " << fault;
}

void ScreenSweep::SweepLevelHud()
{
    ASSERT_TRUE(ShowLevel()) << "in front: " << Front();
    LogCapture capture;
    Draw(kSweepDrawnFrames);
    const std::string log = capture.Stop();
    EXPECT_EQ(MissingPictures(log), "") << "the level";
    ASSERT_NE(Hud::GetInstance().GetLayout(), nullptr);
    for (const std::string& fault : LayoutFaults(*Hud::GetInstance().GetLayout()))
        ADD_FAILURE() << "the level's HUD: " << fault;
    for (const std::string& fault : PictureFaults(*Hud::GetInstance().GetLayout()))
        ADD_FAILURE() << "the level's HUD: " << fault;
    for (const std::string& fault : PictureFaults(*Hud::GetInstance().GetTopScreen()))
        ADD_FAILURE() << "the level: " << fault;
    EXPECT_EQ(ShotsOverNextBubble(), "");
}

void ScreenSweep::Sweep(const std::string& _name, const std::function<void()>& _open, const MoreFaults& _moreFaults)
{
    SweepScreen(_name, _open, _moreFaults, true);
}

void ScreenSweep::SweepInFront(const std::string& _name)
{
    SweepScreen(_name, [] {}, {}, false);
}

namespace {

// Each page of the tab menu lies on the menu's panel, clear of its tab buttons and of the screen's
// edges.
std::vector<std::string> PageFaults(GUIScreen& _menu)
{
    auto* popup = dynamic_cast<Dialog*>(_menu.FindDescendant("popup"));
    Widget* panel = popup != nullptr ? popup->FindWidget("background") : nullptr;
    if (panel == nullptr)
        return {"the tab menu has no panel \"background\" in \"popup\""};
    std::vector<std::string> faults;
    int pages = 0;
    for (Engine::Node* child = _menu.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        if (auto* page = dynamic_cast<GUIScreen*>(child)) {
            ++pages;
            for (const std::string& fault : OutsideFaults(*page, *panel))
                faults.push_back(std::string(page->GetClass()->GetName().CStr()) + ": " + fault);
        }
    }
    if (pages != 1)
        faults.push_back("shows " + std::to_string(pages) + " pages");
    return faults;
}

} // namespace

void ScreenSweep::SweepTabMenus()
{
    // On the Quest Book every chapter with open quests is expanded too, so its quest rows are
    // checked as well.
    const auto expandedFaults = [this](GUIScreen& _menu) {
        std::vector<std::string> faults = PageFaults(_menu);
        int expanded = 0;
        if (auto* pane = dynamic_cast<ScrollPane*>(_menu.FindDescendant("challenges_scroll_pane"))) {
            std::vector<Button*> expands;
            Engine::Node* content = pane->GetContent();
            for (uint32_t i = 0; content != nullptr && i < content->GetChildCount(); ++i)
                if (auto* chapter = dynamic_cast<ChapterWidget*>(content->GetChildAt(i)))
                    if (auto* expand = dynamic_cast<Button*>(chapter->FindWidget("button_expand", true));
                        expand != nullptr && expand->IsVisible())
                        expands.push_back(expand);
            for (Button* expand : expands) {
                expand->m_clickSignal.Emit(expand->GetName());
                ++expanded;
                // The list locks the input while its rows move.
                EXPECT_TRUE(Until([] { return Engine::Window::s_instance->IsInputEnabled(); }));
            }
            // A new player's first chapter has its quests open.
            if (expanded == 0)
                faults.push_back("the Quest Book has no chapter to expand");
        }
        if (expanded > 0) {
            Draw(kSweepDrawnFrames);
            for (const std::string& fault : LayoutFaults(_menu, TouchAreasOf("HudTabLayout")))
                faults.push_back("expanded: " + fault);
            for (const std::string& fault : PageFaults(_menu))
                faults.push_back("expanded: " + fault);
        }
        return faults;
    };
    for (const char* tab : Hud::kTabButtonNames) {
        SCOPED_TRACE(tab);
        ASSERT_TRUE(ShowMap()) << "the map before the tab menu";
        Sweep("HudTabLayout", [tab] { Hud::GetInstance().ShowTabMenu(tab); }, expandedFaults);
    }
}

std::string ScreenSweep::BareBottom()
{
    // A colour no art of ours uses.
    const Engine::Colour bare(uint8_t(255), uint8_t(0), uint8_t(254), uint8_t(255));
    const Engine::Colour clear = Engine::Platform::GetClearColour();
    Engine::Platform::SetClearColour(bare);
    m_app.Render();
    std::vector<Engine::Colour> row;
    for (int x = 0; x < Engine::Testing::kViewWidth; ++x)
        row.push_back(Engine::Testing::ReadPixel(x, Engine::Testing::kViewHeight - 1));
    Engine::Platform::SetClearColour(clear);
    if (const auto bareCount = std::count(row.begin(), row.end(), bare); bareCount > 0)
        return "the window's bottom row shows nothing drawn at " + std::to_string(bareCount) + " of "
               + std::to_string(row.size()) + " pixels";
    // A map lifted off the window's bottom draws its clouds below its last tile, which no
    // colour tells from art: only the bottom bar's plate may stand over that gap.
    auto* map = dynamic_cast<MapScreen*>(Hud::GetInstance().FindCachedScreen("MapScreen"));
    if (map == nullptr || map->GetMapManager() == nullptr)
        return "";
    const WorldRenderView& view = map->GetMapManager()->GetController().GetView();
    const float height = float(Engine::GetScreenHeight());
    const float lifted = (0.1f - view.GetScroll()) * view.GetScale();
    if (lifted < 1.0f)
        return "";
    Engine::Node* bar = Hud::GetInstance().GetLayout()->FindDescendant("bottom_of_hud");
    auto* plate = bar != nullptr ? dynamic_cast<Widget*>(bar->FindDescendant("background")) : nullptr;
    if (plate != nullptr && bar->IsVisible() && plate->IsVisible()) {
        const Engine::Rect box = plate->GetContentRect();
        const Engine::Mtx44& world = plate->GetWorldTransform();
        const Engine::Vec2 a = world.TransformPoint(Engine::Vec2(box.minX, box.minY));
        const Engine::Vec2 b = world.TransformPoint(Engine::Vec2(box.maxX, box.maxY));
        if (std::min(a.x, b.x) <= 0.0f && std::max(a.x, b.x) >= float(Engine::GetScreenWidth())
            && std::min(a.y, b.y) <= height - lifted + 1.0f && std::max(a.y, b.y) >= height - 1.0f)
            return "";
    }
    return "the map's bottom stands " + std::to_string(int(lifted)) + " px above the window's with no bar over the gap";
}

void ScreenSweep::ShowEveryLeaderboard()
{
    std::vector<GameServiceViewScreen::Entry> boards;
    for (int32_t key = 1; key <= 5; ++key)
        boards.push_back({AchievementLeaderboards::GetLeaderboardId(key), 0, 1});
    GameServiceViewPresenter().PresentServiceView(false, boards);
}

void ScreenSweep::SweepOverTheMap(const std::string& _name)
{
    ASSERT_TRUE(ShowMap()) << "the map before " << _name << "; in front: " << Front();
    const MoreFaults bareBottom = [this](GUIScreen&) {
        const std::string bare = BareBottom();
        return bare.empty() ? std::vector<std::string>{} : std::vector<std::string>{"over the map, " + bare};
    };
    Sweep(_name, [&_name] {
        if (_name == "HudTabLayout") {
            Hud::GetInstance().ShowTabMenu("settings_button");
        } else if (_name == "LocalEventPopupScreen" || _name == "GuestBirdInfoScreen") {
            // As the map's event button opens it: told the kind of a running event, or with the
            // guest bird's period running.
            EventScreensHost::PrepareAskedScreen(_name);
            EventScreensHost::OnAskedScreenShown(Hud::GetInstance().ShowScreenByClassName(_name.c_str()));
        } else if (_name == "GameServiceViewScreen") {
            ShowEveryLeaderboard();
        } else {
            Hud::GetInstance().ShowScreenByClassName(_name.c_str());
        }
    }, bareBottom);
}

void ScreenSweep::SweepOverALevel(const std::string& _name)
{
    ASSERT_TRUE(ShowLevel()) << "level 1 before " << _name << "; in front: " << Front();
    const LevelPopup* popup = FindLevelPopup(_name);
    ASSERT_NE(popup, nullptr) << _name << " is no level popup";
    MoreFaults more;
    if (popup->moreFaults != nullptr)
        more = popup->moreFaults;
    Sweep(_name, popup->open, more);
}

void ScreenSweep::SweepScreen(const std::string& _name, const std::function<void()>& _open,
                              const MoreFaults& _moreFaults, bool _close)
{
    LogCapture capture;
    Hud& hud = Hud::GetInstance();
    Engine::Screen* screen = nullptr;
    const bool opened = Until([&] {
        _open();
        screen = IsShown(_name) ? hud.GetTopScreen() : nullptr;
        return screen != nullptr;
    });
    auto* gui = dynamic_cast<GUIScreen*>(screen);
    // A screen with nothing to show (no event runs) may close itself at once: kClosesItself.
    const bool settled = opened && Until([&] {
        return hud.CanShowScreen()
               && (!IsShown(_name) || (screen->IsTransitionDone() && (gui == nullptr || gui->IsLayoutBound())));
    });
    if (settled) {
        for (int frame = 0; frame < kSweepSettleFrames - kSweepDrawnFrames; ++frame)
            Frame();
        Draw(kSweepDrawnFrames);
    }
    std::vector<std::string> faults;
    if (settled && IsShown(_name)) {
        faults = PictureFaults(*screen);
        for (const std::string& row : Content::Testing::RowsShownUnder(*screen).drawn)
            if (row.rfind(kHomeIconRow, 0) == 0)
                faults.push_back("shows the house icon, where a popup closes with the X");
    }
    else if (settled && ExceptionReason(_name, kClosesItself) == nullptr)
        faults.push_back("closed itself before it could be checked; in front: " + Front());
    // A screen drawn by a skeleton has no layout: its texts are checked on it directly.
    if (settled && IsShown(_name) && (gui == nullptr || gui->GetLayout() == nullptr))
        for (const std::string& fault : LayoutFaults(*screen))
            faults.push_back(fault);
    if (settled && IsShown(_name) && gui != nullptr && gui->GetLayout() != nullptr) {
        const bool cutRows = ExceptionReason(_name, kCutRows) != nullptr;
        for (const std::string& fault : LayoutFaults(*gui, TouchAreasOf(_name)))
            if (!cutRows || fault.find("is cut by the edge of its list") == std::string::npos)
                faults.push_back(fault);
        const std::vector<std::string> covered = CoveredButtons(*gui);
        faults.insert(faults.end(), covered.begin(), covered.end());
        const std::vector<std::string> under = TextsUnderLaterPanels(*gui->GetLayout());
        faults.insert(faults.end(), under.begin(), under.end());
        const std::vector<std::string> empty = EmptyPanels(*gui);
        faults.insert(faults.end(), empty.begin(), empty.end());
        IdleCountdowns(*gui, faults);
        if (_moreFaults) {
            const std::vector<std::string> more = _moreFaults(*gui);
            faults.insert(faults.end(), more.begin(), more.end());
        }
        if (_close && ExceptionReason(_name, kNoClose) == nullptr) {
            const std::string closed = Close(*gui, [this] { Frame(); }, [&] { return !IsShown(_name); });
            if (!closed.empty())
                faults.push_back(closed + "; in front: " + Front());
        }
    }
    const std::string log = capture.Stop();
    ASSERT_TRUE(opened) << _name << " was never shown; in front: " << Front();
    ASSERT_TRUE(settled) << _name << " never settled";
    EXPECT_EQ(MissingPictures(log), "") << _name;
    for (const std::string& fault : faults)
        ADD_FAILURE() << _name << ": " << fault;
}

} // namespace Kelvane::Fizzgrove::Testing
