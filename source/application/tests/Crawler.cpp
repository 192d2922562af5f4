#include "source/application/tests/Crawler.h"

#include "engine/Core/LogListener.h"
#include "engine/Core/Random.h"
#include "engine/Core/Time.h"
#include "engine/GameCenter/GameServiceView.h"
#include "engine/Scenegraph/PickingTest.h"
#include "engine/Scenegraph/Window.h"
#include "platform/host/TouchScript.h"
#include "platform/services/RunLoop.h"
#include "platform/store/Store.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/application/tests/CrawlerAim.h"
#include "source/application/tests/ScreenFaults.h"
#include "source/game/Characters/BirdKinds.h"
#include "source/game/Game.h"
#include "source/game/GameScreen.h"
#include "source/game/InteractiveTutorialManager.h"
#include "source/game/actors/CharacterManager.h"
#include "source/game/hud/GameScreenSettings.h"
#include "source/game/hud/LevelHud.h"
#include "source/gui/Button.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/map/view/MapLevelGraphicsNode.h"
#include "source/maphud/Hud.h"
#include "source/screens/Map/MapScreen.h"
#include "source/screens/PurchaseScreen/PurchaseGoldScreen.h"
#include "zcs/ads/AdsUtils.h"
#include "zcs/ads/OstrelVideoPlayerController.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sstream>

namespace Kelvane::Fizzgrove::Testing {

namespace {

// The host's frame offscreen, and the moment a replayed touch script's calendar starts at.
constexpr float kFrameMs = 1000.0f / 60.0f;
constexpr uint32_t kReplayStart = 1767607200;
// A time-out that only catches a hang: a screen still moving after this many frames of the
// game's clock (and this long on the wall's, for a server's answer) is pressed as it is.
constexpr int kSettleFrames = 600;
constexpr std::chrono::seconds kSettleTime(30);
// Frames in which nothing that can be pressed moves or changes before a press: a menu's
// timeline may hold its buttons in place a little before it lets them take taps.
constexpr int kStillFrames = 20;
// Frames a finger stays down for a tap.
constexpr int kTapFrames = 2;
// Every this many presses the crawl goes home, and the map must be in front within this many.
constexpr int kHomeEvery = 40;
constexpr int kHomePresses = 12;
// In a level, the share of presses that shoot: at random, and in a level aimed to its end.
constexpr float kShotShare = 0.6f;
constexpr float kAimedShotShare = 0.9f;
// An aimed level ends before a way home goes, unless it takes this many presses more.
constexpr size_t kHomeWaitsForLevel = 60;
// A level played to its end takes fewer shots than this, or it hangs.
constexpr int kMostShots = 300;
// The board a shot aims into, in canvas pixels.
constexpr float kShotMinX = 40.0f, kShotMaxX = 600.0f, kShotMinY = 140.0f, kShotMaxY = 640.0f;
// The map's markers taken below its top bar, and clear of the window's bottom by half a marker
// and of the bottom bar's plate while it shows.
constexpr float kMarkerMinY = 140.0f, kMarkerBottomMargin = 40.0f;
constexpr uint32_t kMarkersLooked = 60;
// A level's seed: the crawl's seed times this, plus the levels made before it.
constexpr uint32_t kSeedsPerCrawl = 1000;
// A long crawl says how far it has come every this many presses.
constexpr size_t kProgressEvery = 500;
// Presses named in a failure, the last ones; the script holds them all.
constexpr size_t kPressesNamed = 40;

// Buttons that change nothing a player sees, each with its reason.
struct Quiet {
    const char* button;
    const char* reason;
};
constexpr Quiet kQuietButtons[] = {
    {"blocker_button", "takes the taps meant for the map behind the tab panel"},
    {"button_privacy", "online the privacy page opens in the browser, outside the game"},
    {"challenge_comp", "a quest's row, which the layout builds as a button: its collect button answers"},
    {"daily_quest_timer", "the daily quest's countdown, a display the layout builds as a button"},
    {"bonus_feathers", "the guest bird's feather bar, a display the layout builds as a button"},
    // The tab menu's tabs: the one the menu is on keeps it (the others are checked when pressed
    // from the map, which opens the menu).
    {"Messages_button", "the tab the menu may already be on"},
    {"challenges_button", "the tab the menu may already be on"},
    {"daily_challenges_button", "the tab the menu may already be on"},
    {"settings_button", "the tab the menu may already be on"},
    // The level information's bird choice: the bird already chosen keeps its choice.
    {"button_character_normal", "the bird the choice may already be on"},
    {"button_character_guest", "the bird the choice may already be on"},
    // The news hub's tabs likewise.
    {"button_zumel_merchandise", "the tab the news hub may already be on"},
    {"button_tumbo_news", "the tab the news hub may already be on"},
    {"button_zumel_games", "the tab the news hub may already be on"},
};

// Names a way home takes, most wanted first.
constexpr const char* kHomeWords[] = {"close", "back", "home", "quit", "give_up", "end_game", "yes", "exit", "cancel",
                                      "later", "skip", "continue", "ok", "collect", "claim", "play"};

// The lines the game logged, with the frame they were logged in.
struct Heard {
    uint64_t frame;
    std::string text;
};
std::mutex s_heardLock;
std::vector<Heard> s_heard;
// The outcomes of levels decided ("won", "lost") not yet counted.
std::vector<std::string> s_decided;
constexpr const char* kDecided = "level result decided: ";
std::atomic<uint64_t> s_frame{0};

bool IsVisibleUpwards(const Engine::Node& _node)
{
    for (const Engine::Node* walk = &_node; walk != nullptr; walk = walk->GetParent())
        if (!walk->IsVisible() || !walk->IsActive() || walk->GetAlpha() <= 0.0f)
            return false;
    return true;
}

// Digits stand for the counters and clocks a screen runs by itself.
std::string WithoutDigits(std::string _text)
{
    for (char& c : _text)
        if (c >= '0' && c <= '9')
            c = '#';
    return _text;
}

// The visible buttons under _node that take taps, or with _idleToo those that do not yet.
void CollectButtons(Engine::Node& _node, std::vector<Button*>& _buttons, bool _idleToo = false)
{
    for (Engine::Node* child = _node.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        if (!child->IsVisible() || (!_idleToo && !child->IsActive()) || child->GetAlpha() <= 0.0f)
            continue;
        if (auto* button = dynamic_cast<Button*>(child); button != nullptr && (_idleToo || button->IsTouchEnabled()))
            _buttons.push_back(button);
        CollectButtons(*child, _buttons, _idleToo);
    }
}

void CollectSeen(Engine::Node& _node, std::string& _seen)
{
    for (Engine::Node* child = _node.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        if (!child->IsVisible() || child->GetAlpha() <= 0.0f)
            continue;
        if (auto* label = dynamic_cast<TextLabel*>(child); label != nullptr && !label->GetShownText().IsEmpty())
            _seen += WithoutDigits(label->GetShownText().CStr()) + "\n";
        else if (auto* widget = dynamic_cast<Widget*>(child))
            _seen += std::string(widget->GetName().CStr()) + (widget->IsActive() ? "\n" : " (idle)\n");
        CollectSeen(*child, _seen);
    }
}

// The top button that a tap at _at reaches, or null.
Button* TopButtonAt(const Engine::Vec2& _at)
{
    Engine::PickingTest2d picking(_at);
    picking.Pick(&Engine::Window::s_instance->GetRoot());
    const auto& results = picking.GetResults();
    for (uint32_t i = results.GetCount(); i-- > 0;) {
        for (Engine::Node* walk = results[i].node; walk != nullptr; walk = walk->GetParent())
            if (auto* button = dynamic_cast<Button*>(walk); button != nullptr && button->IsActive())
                return button;
    }
    return nullptr;
}

// A video advert plays over the game by itself until it ends (the won summary's interstitial,
// a rewarded video): the player waits for it, and so does the crawl.
bool VideoAdvertPlays()
{
    using zcs::ads::AdsUtils;
    const zcs::ads::ViewController* root = AdsUtils::getRootViewController();
    for (const zcs::ads::ViewController* shown = root != nullptr ? AdsUtils::getPresentedViewController(root) : nullptr;
         shown != nullptr; shown = AdsUtils::getPresentedViewController(shown))
        if (dynamic_cast<const zcs::ads::OstrelVideoPlayerController*>(shown) != nullptr)
            return true;
    return false;
}

// The game service's own screen, drawn over the game's while the service shows it.
Engine::GameCenter::GameServiceView* ServiceViewShown()
{
    Engine::Node& root = Engine::Window::s_instance->GetRoot();
    for (Engine::Node* child = root.GetFirstChild(); child != nullptr; child = child->GetNextSibling())
        if (auto* view = dynamic_cast<Engine::GameCenter::GameServiceView*>(child); view != nullptr && IsVisibleUpwards(*view))
            return view;
    return nullptr;
}

bool IsWithin(const Engine::Node& _node, const Engine::Node& _ancestor)
{
    for (const Engine::Node* walk = &_node; walk != nullptr; walk = walk->GetParent())
        if (walk == &_ancestor)
            return true;
    return false;
}

// Whether _button is drawn over _popup at _at: the popup is there, under the button.
bool IsDrawnOver(const Engine::Node& _button, const Engine::Node& _popup, const Engine::Vec2& _at)
{
    Engine::PickingTest2d picking(_at);
    picking.Pick(&Engine::Window::s_instance->GetRoot());
    const auto& results = picking.GetResults();
    int64_t button = -1;
    int64_t popup = -1;
    for (uint32_t i = 0; i < results.GetCount(); ++i) {
        if (IsWithin(*results[i].node, _button))
            button = i;
        else if (IsWithin(*results[i].node, _popup))
            popup = i;
    }
    return popup >= 0 && button > popup;
}

// The gold shop in front, or null.
PurchaseGoldScreen* GoldShopInFront()
{
    return dynamic_cast<PurchaseGoldScreen*>(Hud::GetInstance().GetTopScreen());
}

// Whether _button is one of the gold shop's offers, whose press starts a purchase.
bool IsGoldOffer(const Engine::Node& _button)
{
    const PurchaseGoldScreen* shop = GoldShopInFront();
    if (shop == nullptr)
        return false;
    for (const auto& offer : shop->GetOfferWidgets())
        if (offer && IsWithin(_button, *offer))
            return true;
    return false;
}

// What a purchase or a boost changes: the player's gold and boosts, and the store's queue, each
// transaction's product and state. Seen hides the counts' digits, as it does a clock's.
std::string PurchaseTrace()
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    if (player == nullptr)
        return "no player";
    std::string trace = std::to_string(player->GetGold()) + " gold;";
    for (const auto& [boost, count] : player->GetPowerups().GetCounts())
        trace += " boost " + std::to_string(boost) + " x" + std::to_string(count);
    trace += ";";
    if (const Store::Store* store = Store::Store::GetShared())
        for (const Store::Transaction& transaction : store->GetTransactions())
            trace += " " + transaction.payment.productIdentifier + "=" + std::to_string(int(transaction.state));
    return trace;
}

GameScreen* LevelInFront()
{
    Hud& hud = Hud::GetInstance();
    return hud.IsPopupOpen() ? nullptr : dynamic_cast<GameScreen*>(hud.GetTopScreen());
}

MapScreen* MapInFront()
{
    Hud& hud = Hud::GetInstance();
    auto* map = hud.IsPopupOpen() ? nullptr : dynamic_cast<MapScreen*>(hud.GetTopScreen());
    return map != nullptr && map->GetMapManager() != nullptr && !map->IsStartingUp() ? map : nullptr;
}

bool OnCanvas(float _x, float _y)
{
    return _x >= 0.0f && _x < float(kCanvasWidth) && _y >= 0.0f && _y < float(kCanvasHeight);
}

std::string Lower(std::string _text)
{
    std::transform(_text.begin(), _text.end(), _text.begin(), [](unsigned char _c) { return char(std::tolower(_c)); });
    return _text;
}

} // namespace

std::vector<CrawlCase> CrawlCases(const std::vector<CrawlCase>& _cases)
{
    const char* seeds = std::getenv("KELVANE_CRAWL_SEEDS");
    const char* presses = std::getenv("KELVANE_CRAWL_PRESSES");
    const int asked = presses != nullptr ? std::atoi(presses) : 0;
    if (seeds == nullptr || *seeds == '\0') {
        std::vector<CrawlCase> cases = _cases;
        for (CrawlCase& c : cases)
            c.presses = asked > 0 ? asked : c.presses;
        return cases;
    }
    std::vector<CrawlCase> cases;
    std::istringstream list(seeds);
    for (std::string seed; std::getline(list, seed, ',');)
        if (!seed.empty())
            cases.push_back({uint32_t(std::strtoul(seed.c_str(), nullptr, 10)), asked > 0 ? asked : _cases.front().presses});
    return cases;
}

std::string CrawlCaseName(const testing::TestParamInfo<CrawlCase>& _info)
{
    return "Seed" + std::to_string(_info.param.seed);
}

std::string CrawlScriptPath(const std::string& _name)
{
    std::filesystem::create_directories(KELVANE_CRAWL_DIR);
    return std::string(KELVANE_CRAWL_DIR) + _name;
}

Crawler::Crawler(FGApplication& _app, uint32_t _seed, const std::string& _scriptPath)
    : m_app(_app), m_seed(_seed), m_random(_seed), m_scriptPath(_scriptPath),
      m_hasBackend(std::getenv("KELVANE_SERVER_URL") != nullptr && *std::getenv("KELVANE_SERVER_URL") != '\0')
{
    {
        std::lock_guard guard(s_heardLock);
        s_heard.clear();
    }
    s_frame = 0;
    Engine::SetLogListener(&Crawler::Hear);
    // The calendar and the tutorial a replayed script runs with.
    Engine::Time::SetClockSource([] { return kReplayStart + uint32_t(s_frame.load() / 60); });
    InteractiveTutorialManager::s_enabled = false;
    m_script = std::fopen(_scriptPath.c_str(), "w");
    Write("# the crawler's presses, seed " + std::to_string(_seed) + ": <time> <phase> <finger> <x> <y>");
}

Crawler::~Crawler()
{
    Engine::SetLogListener(nullptr);
    Engine::Time::SetClockSource({});
    InteractiveTutorialManager::s_enabled = true;
    if (m_script != nullptr)
        std::fclose(m_script);
}

void Crawler::Hear(const char* _text)
{
    std::lock_guard guard(s_heardLock);
    s_heard.push_back({s_frame.load(), _text});
    const std::string text = _text;
    if (text.rfind(kDecided, 0) == 0)
        s_decided.push_back(text.substr(std::strlen(kDecided), text.find(' ', std::strlen(kDecided)) - std::strlen(kDecided)));
}

void Crawler::Frame()
{
    Platform::RunLoop::Main().Drain();
    // Every draw of a level follows the crawl's seed and the levels made before it: seeded
    // again each frame until its game is made.
    if (auto* screen = dynamic_cast<GameScreen*>(Hud::GetInstance().FindScreen(Hud::kGameScreenId))) {
        if (screen->GetGame() == nullptr) {
            Engine::SeedRandom(m_seed * kSeedsPerCrawl + m_levelsMade);
            m_awaitingGame = true;
        } else if (m_awaitingGame) {
            m_awaitingGame = false;
            ++m_levelsMade;
        }
    }
    m_app.Update(kFrameMs);
    s_frame = ++m_frame;
    CountResults();
}

void Crawler::CountResults()
{
    std::vector<std::string> decided;
    {
        std::lock_guard guard(s_heardLock);
        decided.swap(s_decided);
    }
    if (decided.empty())
        return;
    // The level is still in front on the frame it is decided; a guest bird is one that earns feathers.
    const GameScreen* level = dynamic_cast<GameScreen*>(Hud::GetInstance().GetTopScreen());
    const Game* game = level != nullptr ? level->GetGame() : nullptr;
    const bool guest = Game::IsPlayingWithGuestBird() && game != nullptr && game->GetCharacterManager() != nullptr
                       && BirdKinds::BirdEarnsFeathers(game->GetCharacterManager()->GetCharacterNumber());
    const int bird = guest ? kGuestBird : kOwnBird;
    for (const std::string& outcome : decided) {
        if (outcome == "won")
            ++m_results.won[bird];
        else if (outcome == "lost")
            ++m_results.lost[bird];
    }
}

std::string Crawler::DescribeResults() const
{
    return "levels won/lost with the player's bird " + std::to_string(m_results.won[kOwnBird]) + "/"
           + std::to_string(m_results.lost[kOwnBird]) + ", with a guest bird " + std::to_string(m_results.won[kGuestBird])
           + "/" + std::to_string(m_results.lost[kGuestBird]);
}

Crawler::Plan Crawler::PlanLevel()
{
    GameScreen* level = LevelInFront();
    const Game* game = level != nullptr ? level->GetGame() : nullptr;
    if (game != nullptr && game != m_planned) {
        m_planned = game;
        m_plan = Plan(std::uniform_int_distribution<int>(eRandomShots, eAimToLose)(m_random));
    }
    return game != nullptr ? m_plan : eRandomShots;
}

bool Crawler::IsQuiet() const
{
    const Engine::Window* window = Engine::Window::s_instance;
    Hud& hud = Hud::GetInstance();
    Engine::Screen* top = hud.GetTopScreen();
    if (window == nullptr || !window->CanHandleInput() || !hud.CanShowScreen() || top == nullptr
        || !top->IsTransitionDone() || VideoAdvertPlays())
        return false;
    if (auto* gui = dynamic_cast<GUIScreen*>(top); gui != nullptr && !gui->IsLayoutBound())
        return false;
    if (IsPurchaseUnderWay())
        return false;
    if (GameScreen* level = LevelInFront()) {
        Game* game = level->GetGame();
        if (game == nullptr || level->IsLoading())
            return false;
        const int32_t state = game->GetCurrentStateId();
        const GameScreenSettings* settings = game->GetHud() != nullptr ? game->GetHud()->GetSettings() : nullptr;
        if (settings != nullptr && !settings->IsIdle())
            return false;
        // The level's end is being judged: its popup (continue offer, win or lose) is to come.
        if (state == Game::kStateInitialisation || state == Game::kStateStarted || state == Game::kStateCheckEnded
            || state == Game::kStateCheckContinue || state == Game::kStateLost || state == Game::kStateWon)
            return false;
        // A shot's board settles before the launcher's character has reloaded, and a boost
        // pressed in between is refused as the player's would be.
        return state != Game::kStatePlaying || game->IsPaused() || (game->IsBoardIdle() && game->CanUseBoost());
    }
    if (dynamic_cast<MapScreen*>(top) != nullptr && !hud.IsPopupOpen())
        return MapInFront() != nullptr;
    return true;
}

bool Crawler::IsPurchaseUnderWay() const
{
    if (const Store::Store* store = Store::Store::GetShared()) {
        const std::vector<Store::Transaction> queue = store->GetTransactions();
        if (std::any_of(queue.begin(), queue.end(), [](const Store::Transaction& _transaction) {
                return _transaction.state == Store::TransactionState::Purchasing;
            }))
            return true;
    }
    // Paid, the purchase waits for the backend's proof in the shop; without a backend it stays
    // paid in the store's queue.
    const PurchaseGoldScreen* shop = GoldShopInFront();
    return m_hasBackend && shop != nullptr && shop->IsPurchaseInProgress();
}

bool Crawler::Settle()
{
    const auto deadline = std::chrono::steady_clock::now() + kSettleTime;
    std::string last;
    int still = 0;
    for (int frame = 0; frame < kSettleFrames || std::chrono::steady_clock::now() < deadline; ++frame) {
        Frame();
        if (!IsQuiet()) {
            last.clear();
            still = 0;
            continue;
        }
        // Still once what can be pressed, and every button shown (a menu's buttons slide out
        // before they take taps), stays where it is from one frame to the next.
        std::string now;
        for (const Target& target : Targets())
            now += target.name + " " + std::to_string(int(target.x)) + " " + std::to_string(int(target.y)) + "\n";
        std::vector<Button*> buttons;
        CollectButtons(Engine::Window::s_instance->GetRoot(), buttons, true);
        for (Button* button : buttons) {
            const Engine::Vec3 at = button->GetWorldTransform().GetTranslation();
            now += std::to_string(int(at.x)) + " " + std::to_string(int(at.y)) + (button->IsActive() ? "\n" : " idle\n");
        }
        still = now == last ? still + 1 : 0;
        if (still >= kStillFrames)
            return true;
        last = now;
        if (frame >= kSettleFrames)
            break;
    }
    return false;
}

std::vector<Crawler::Target> Crawler::Targets() const
{
    std::vector<Target> targets;
    // The service's screen takes every touch while it is up: its close is all there is to tap.
    if (const auto* view = ServiceViewShown()) {
        const Engine::Rect close = view->GetCloseRect();
        targets.push_back({Target::eArea, "service_close", std::round((close.minX + close.maxX) / 2.0f),
                           std::round((close.minY + close.maxY) / 2.0f)});
        targets.push_back({Target::eBack, "back", 0.0f, 0.0f});
        return targets;
    }
    std::vector<Button*> buttons;
    // A popup is what the player deals with: of the screens behind it, only buttons drawn over
    // it (the HUD's) are pressed.
    Hud& hud = Hud::GetInstance();
    Engine::Node* popup = hud.IsPopupOpen() ? hud.GetTopScreen() : nullptr;
    CollectButtons(Engine::Window::s_instance->GetRoot(), buttons);
    for (Button* button : buttons) {
        const Engine::Rect face = button->GetContentRect();
        if (face.maxX - face.minX < 1.0f || face.maxY - face.minY < 1.0f)
            continue;
        const Engine::Vec2 at = button->GetWorldTransform().TransformPoint(
            Engine::Vec2((face.minX + face.maxX) / 2.0f, (face.minY + face.maxY) / 2.0f));
        const Engine::Vec2 tap(std::round(at.x), std::round(at.y));
        if (!OnCanvas(tap.x, tap.y) || TopButtonAt(tap) != button)
            continue;
        const bool overPopup = popup != nullptr && !IsWithin(*button, *popup);
        if (overPopup && !IsDrawnOver(*button, *popup, tap))
            continue;
        targets.push_back({Target::eButton, button->GetName().CStr(), tap.x, tap.y, overPopup, IsGoldOffer(*button)});
    }
    if (MapScreen* map = MapInFront()) {
        const auto& view = map->GetMapManager()->GetController().GetView();
        for (uint32_t level = 1; level <= kMarkersLooked; ++level) {
            MapLevelGraphicsNode* marker = view.GetLevelGraphicsNode(level);
            if (marker == nullptr || !IsVisibleUpwards(*marker))
                continue;
            const Engine::Vec2 at = marker->GetWorldTransform().TransformPoint(Engine::Vec2(0.0f, 0.0f));
            const Engine::Vec2 tap(std::round(at.x), std::round(at.y));
            const float lowest = float(kCanvasHeight) - std::max(kMarkerBottomMargin, hud.GetBottomBarCover());
            if (tap.y >= kMarkerMinY && tap.y <= lowest && OnCanvas(tap.x, tap.y) && TopButtonAt(tap) == nullptr)
                targets.push_back({Target::eMarker, "level " + std::to_string(level), tap.x, tap.y});
        }
    }
    if (GameScreen* level = LevelInFront()) {
        const Game* game = level->GetGame();
        if (game != nullptr && !game->IsPaused() && game->GetCurrentStateId() == Game::kStatePlaying)
            targets.push_back({Target::eShot, "shot", 0.0f, 0.0f});
    }
    targets.push_back({Target::eBack, "back", 0.0f, 0.0f});
    return targets;
}

std::string Crawler::Front() const
{
    std::string front;
    for (const Engine::String& shown : Hud::GetInstance().GetShownNames())
        front += std::string(front.empty() ? "" : " ") + shown.CStr();
    if (ServiceViewShown() != nullptr)
        front += " GameServiceView";
    if (GameScreen* level = LevelInFront(); level != nullptr && level->GetGame() != nullptr)
        front += " (level state " + std::to_string(level->GetGame()->GetCurrentStateId())
                 + (level->GetGame()->IsPaused() ? ", paused)" : ")");
    return front;
}

std::string Crawler::Seen() const
{
    std::string seen = Front() + "\n";
    // The launcher's bubble (a boost loaded) and the eagle eye's long aim are drawn, not widgets.
    if (GameScreen* level = LevelInFront(); level != nullptr && level->GetGame() != nullptr)
        seen += "launcher " + std::to_string(level->GetGame()->GetLoadedKind())
                + (level->GetGame()->IsTalonarEyeActive() ? ", long aim\n" : "\n");
    for (const Target& target : Targets())
        seen += target.name + " " + std::to_string(int(target.x)) + " " + std::to_string(int(target.y)) + "\n";
    CollectSeen(Engine::Window::s_instance->GetRoot(), seen);
    return seen;
}

std::string Crawler::ScriptTime()
{
    // The first screen shown since the last press is what a replay waits for: its times then
    // count from the frame after it, however long the way there took.
    std::string wait;
    {
        std::lock_guard guard(s_heardLock);
        const auto since = [this](const Heard& _line) { return _line.frame >= m_lastPressFrame; };
        for (const Heard& line : s_heard) {
            if (since(line) && line.text.rfind("Screen: ", 0) == 0) {
                wait = line.text;
                break;
            }
        }
        if (!wait.empty()) {
            for (const Heard& line : s_heard) {
                if (since(line) && line.text.find(wait) != std::string::npos) {
                    m_base = line.frame + 1;
                    break;
                }
            }
        }
        s_heard.erase(std::remove_if(s_heard.begin(), s_heard.end(), [this](const Heard& _line) {
                          return _line.frame < m_lastPressFrame;
                      }),
                      s_heard.end());
    }
    return wait;
}

void Crawler::Write(const std::string& _line)
{
    if (m_script == nullptr)
        return;
    std::fputs((_line + "\n").c_str(), m_script);
    std::fflush(m_script);
}

void Crawler::Press(const Target& _target)
{
    m_presses.push_back(Front() + ": " + _target.name);
    const std::string wait = ScriptTime();
    if (!wait.empty())
        Write("wait " + wait);
    Engine::Window* window = Engine::Window::s_instance;
    if (_target.kind == Target::eBack) {
        Write(std::to_string(m_frame - m_base) + "f back");
        window->OnBack();
        m_lastPressFrame = m_frame;
        return;
    }
    float x = _target.x;
    float y = _target.y;
    if (_target.kind == Target::eShot) {
        const Plan plan = PlanLevel();
        GameScreen* level = LevelInFront();
        std::optional<Engine::Vec2> aimed;
        if (plan != eRandomShots && level != nullptr && level->GetGame() != nullptr)
            aimed = AimedTap(*level->GetGame(), plan == eAimToWin, m_random, kShotMinX, kShotMaxX, kShotMinY, kShotMaxY);
        if (aimed) {
            x = aimed->x;
            y = aimed->y;
        } else {
            x = std::round(std::uniform_real_distribution<float>(kShotMinX, kShotMaxX)(m_random));
            y = std::round(std::uniform_real_distribution<float>(kShotMinY, kShotMaxY)(m_random));
        }
    }
    const std::string at = " 0 " + std::to_string(int(x)) + " " + std::to_string(int(y));
    Write(std::to_string(m_frame - m_base) + "f began" + at);
    window->OnTouchBegan(Engine::Vec2(x, y));
    // A screen in front may take the tap first (a popup's backing): the button was covered.
    m_covered = _target.kind == Target::eButton
                && (window->GetTouchOwner() == nullptr || window->GetTouchOwner()->GetName() != _target.name.c_str());
    for (int frame = 0; frame < kTapFrames; ++frame)
        Frame();
    Write(std::to_string(m_frame - m_base) + "f ended" + at);
    window->OnTouchEnded(Engine::Vec2(x, y));
    m_lastPressFrame = m_frame;
}

Crawler::Target Crawler::Choose(const std::vector<Target>& _targets)
{
    const auto shot = std::find_if(_targets.begin(), _targets.end(), [](const Target& _t) { return _t.kind == Target::eShot; });
    const float share = PlanLevel() == eRandomShots ? kShotShare : kAimedShotShare;
    if (shot != _targets.end() && std::uniform_real_distribution<float>(0.0f, 1.0f)(m_random) < share)
        return *shot;
    // Breadth first: what this front has had pressed least.
    const std::string front = Front();
    const auto count = [&](const Target& _target) {
        const std::string key = front + "|" + _target.name;
        for (const auto& [pressed, times] : m_pressed)
            if (pressed == key)
                return times;
        return 0;
    };
    int least = 1 << 30;
    for (const Target& target : _targets)
        least = std::min(least, count(target));
    std::vector<const Target*> fewest;
    for (const Target& target : _targets)
        if (count(target) == least)
            fewest.push_back(&target);
    const Target& chosen = *fewest[std::uniform_int_distribution<size_t>(0, fewest.size() - 1)(m_random)];
    const std::string key = front + "|" + chosen.name;
    auto entry = std::find_if(m_pressed.begin(), m_pressed.end(), [&](const auto& _e) { return _e.first == key; });
    if (entry == m_pressed.end())
        m_pressed.push_back({key, 1});
    else
        ++entry->second;
    return chosen;
}

std::string Crawler::Failure(const std::string& _what) const
{
    std::string text = "crawl seed " + std::to_string(m_seed) + ", press " + std::to_string(m_presses.size()) + ": "
                       + _what + "\n  in front: " + Front() + "\n  presses";
    const size_t first = m_presses.size() > kPressesNamed ? m_presses.size() - kPressesNamed : 0;
    text += first > 0 ? " (the last " + std::to_string(kPressesNamed) + "):\n" : ":\n";
    for (size_t i = first; i < m_presses.size(); ++i)
        text += "    " + std::to_string(i + 1) + ". " + m_presses[i] + "\n";
    return text + "  " + DescribeResults() + "\n  replay: " + m_scriptPath;
}

std::string Crawler::Check(const Target& _target, const Look& _before, const std::string& _log)
{
    if (const std::string missing = MissingPictures(_log); !missing.empty())
        return Failure("a picture is not loaded:\n" + missing);
    const std::string after = Seen();
    // An offer is judged by the purchase it starts, ended before this look: the gold or the
    // store's queue moves, or a screen comes in front (no connection, the store's error).
    if (_target.goldOffer && !m_covered && PurchaseTrace() == _before.purchase && Front() == _before.front)
        return Failure("the gold offer " + _target.name + " starts no purchase: the gold and the store's queue stay "
                       + _before.purchase);
    if (after == _before.seen && PurchaseTrace() == _before.purchase
        && (_target.kind == Target::eButton || _target.kind == Target::eArea) && !m_covered && !_target.overPopup
        && !_target.goldOffer
        && std::none_of(std::begin(kQuietButtons), std::end(kQuietButtons),
                        [&](const Quiet& _quiet) { return _target.name == _quiet.button; }))
        return Failure("the button " + _target.name + " changes nothing and shows nothing");
    // Nothing to press but the back key, which changes nothing: stuck, unless the game is busy
    // (a spinner while content loads) and offers something before a time-out that only
    // catches a hang.
    if (after == _before.seen && _target.kind == Target::eBack && Targets().size() == 1) {
        const auto deadline = std::chrono::steady_clock::now() + kSettleTime;
        for (int frame = 0; Targets().size() == 1 && (frame < kSettleFrames || std::chrono::steady_clock::now() < deadline);
             ++frame)
            Frame();
        if (Targets().size() == 1)
            return Failure("stuck: nothing to press, and the back key changes nothing");
    }
    if (GameScreen* level = LevelInFront()) {
        const Game* game = level->GetGame();
        const GameScreenSettings* settings =
            game != nullptr && game->GetHud() != nullptr ? game->GetHud()->GetSettings() : nullptr;
        const bool menu = settings != nullptr && settings->IsOpen();
        if (game == nullptr)
            return Failure("a level shows with no game");
        const int32_t state = game->GetCurrentStateId();
        if (!menu && (game->IsPaused() || state == Game::kStateInitialisation || state == Game::kStateStarted))
            return Failure("a level shows without being able to shoot");
    }
    return std::string();
}

std::string Crawler::PressAndCheck(const Target& _target)
{
    const Look before{Seen(), Front(), PurchaseTrace()};
    LogCapture capture;
    Press(_target);
    Settle();
    m_app.Render();
    return Check(_target, before, capture.Stop());
}

std::string Crawler::Run(int _presses)
{
    {
        LogCapture capture;
        Settle();
        m_app.Render();
        if (const std::string missing = MissingPictures(capture.Stop()); !missing.empty())
            return Failure("a picture is not loaded:\n" + missing);
    }
    while (int(m_presses.size()) < _presses) {
        if (!m_presses.empty() && m_presses.size() % kHomeEvery == 0 && !m_homeDue) {
            m_homeDue = true;
            m_homeDueSince = m_presses.size();
        }
        // An aimed level is played to its end first.
        const bool aimedLevel = LevelInFront() != nullptr && PlanLevel() != eRandomShots;
        if (m_homeDue && (!aimedLevel || m_presses.size() >= m_homeDueSince + kHomeWaitsForLevel)) {
            m_homeDue = false;
            if (const std::string fault = GoHome(); !fault.empty())
                return fault;
        }
        const std::string fault = PressAndCheck(Choose(Targets()));
        if (!fault.empty())
            return fault;
        if (m_presses.size() % kProgressEvery == 0)
            std::printf("crawl seed %u: %zu presses, %s; in front: %s\n", m_seed, m_presses.size(),
                        DescribeResults().c_str(), Front().c_str());
    }
    std::printf("crawl seed %u: %zu presses, %s\n", m_seed, m_presses.size(), DescribeResults().c_str());
    return std::string();
}

std::string Crawler::PlayLevel(bool _win)
{
    Settle();
    if (LevelInFront() == nullptr)
        return Failure("no level in front to play");
    PlanLevel();
    m_plan = _win ? eAimToWin : eAimToLose;
    for (int shot = 0; shot < kMostShots; ++shot) {
        Settle();
        const std::vector<Target> targets = Targets();
        const auto found = std::find_if(targets.begin(), targets.end(), [](const Target& _t) { return _t.kind == Target::eShot; });
        if (found == targets.end())
            return std::string();
        if (const std::string fault = PressAndCheck(*found); !fault.empty())
            return fault;
    }
    return Failure("the level has not ended after " + std::to_string(kMostShots) + " shots");
}

std::string Crawler::PressPath(const std::vector<std::string>& _names)
{
    if (const std::string fault = PressNamed(_names); !fault.empty())
        return fault;
    Settle();
    return MapInFront() != nullptr ? std::string() : Failure("the way does not end on the map");
}

std::string Crawler::PressNamed(const std::vector<std::string>& _names)
{
    for (const std::string& name : _names) {
        // Drawn once settled, as a crawl's first press is: a screen lays itself out on the
        // view as it is drawn.
        Settle();
        std::vector<Target> targets = Targets();
        const auto named = [&](const Target& _t) { return _t.name == name; };
        // A popup the game brings by itself (once content has come) is waited for, and then
        // for it to settle.
        const auto deadline = std::chrono::steady_clock::now() + kSettleTime;
        while (std::none_of(targets.begin(), targets.end(), named) && std::chrono::steady_clock::now() < deadline) {
            Frame();
            targets = Targets();
        }
        Settle();
        targets = Targets();
        const auto found = std::find_if(targets.begin(), targets.end(), named);
        if (found == targets.end()) {
            std::string shown;
            for (const Target& target : targets)
                shown += " " + target.name;
            return Failure("no " + name + " to press; there are:" + shown);
        }
        if (const std::string fault = PressAndCheck(*found); !fault.empty())
            return fault;
    }
    return std::string();
}

std::string Crawler::Replay(const std::string& _path)
{
    std::vector<std::string> errors;
    Host::TouchScript script = Host::TouchScript::Load(_path, errors);
    if (!errors.empty())
        return _path + ": " + errors.front();
    Engine::Window* window = Engine::Window::s_instance;
    size_t heard = 0;
    auto deadline = std::chrono::steady_clock::now() + kSettleTime;
    uint64_t quietSince = m_frame;
    while (!script.IsFinished()) {
        {
            std::lock_guard guard(s_heardLock);
            for (; heard < s_heard.size(); ++heard)
                script.NoteLogLine(s_heard[heard].text);
        }
        bool delivered = false;
        script.DeliverDue(m_frame, double(m_frame) * kFrameMs, [&](const Host::TouchScriptEvent& _event) {
            delivered = true;
            if (_event.back)
                window->OnBack();
            else if (_event.phase == Host::TouchPhase::Began)
                window->OnTouchBegan(Engine::Vec2(_event.x, _event.y));
            else if (_event.phase == Host::TouchPhase::Moved)
                window->OnTouchMoved(Engine::Vec2(_event.x, _event.y));
            else
                window->OnTouchEnded(Engine::Vec2(_event.x, _event.y));
        });
        if (delivered) {
            quietSince = m_frame;
            deadline = std::chrono::steady_clock::now() + kSettleTime;
        }
        // A time-out that only catches a hang: a wait no line met, the script's way gone elsewhere.
        if (m_frame - quietSince > uint64_t(kSettleFrames) && std::chrono::steady_clock::now() > deadline)
            return _path + ": the replay stopped at a wait no line met; in front: " + Front();
        Frame();
    }
    Settle();
    return MapInFront() != nullptr ? std::string() : _path + ": the map is not in front after the replay; in front: " + Front();
}

std::string Crawler::GoHome()
{
    for (int press = 0; press < kHomePresses; ++press) {
        Settle();
        if (MapInFront() != nullptr)
            return std::string();
        const std::vector<Target> targets = Targets();
        const Target* chosen = &targets.back();
        GameScreen* level = LevelInFront();
        const Game* game = level != nullptr ? level->GetGame() : nullptr;
        const GameScreenSettings* settings =
            game != nullptr && game->GetHud() != nullptr ? game->GetHud()->GetSettings() : nullptr;
        if (settings != nullptr && settings->IsOpen() && settings->GetFourthButton() != nullptr) {
            // The level's menu open: its home button.
            for (const Target& target : targets)
                if (target.kind == Target::eButton && target.name == settings->GetFourthButton()->GetName().CStr())
                    chosen = &target;
        } else if (level == nullptr) {
            // No way out by name: each button in turn, as a player would try them.
            chosen = &targets[size_t(press) % targets.size()];
            bool found = false;
            for (const char* word : kHomeWords) {
                for (const Target& target : targets) {
                    if (!found && (target.kind == Target::eButton || target.kind == Target::eArea)
                        && Lower(target.name).find(word) != std::string::npos) {
                        chosen = &target;
                        found = true;
                    }
                }
            }
        }
        if (const std::string fault = PressAndCheck(Target(*chosen)); !fault.empty())
            return fault;
    }
    Settle();
    return MapInFront() != nullptr
               ? std::string()
               : Failure("the map is not reached again within " + std::to_string(kHomePresses) + " presses home");
}

} // namespace Kelvane::Fizzgrove::Testing
