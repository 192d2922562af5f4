// The world map's scripted steps in the running game: the walk after a won level, the gate
// popup paid with gold and the area it opens, the new-content popup and the lives block.
#include "crosslane/App/AppLifecycleEvents.h"
#include "crosslane/ConnectivityService.h"
#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Core/Platform.h"
#include "engine/Core/Time.h"
#include "engine/Graphics/GLRenderer.h"
#include "engine/IO/tests/TempFolders.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/Scenegraph/Window.h"
#include "platform/gameservice/GameService.h"
#include "source/SpecialEvent/EventSaveDataKinds.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/SpecialEvent/LocalGuestBirdManager.h"
#include "source/SpecialEvent/tests/LocalEventTesting.h"
#include "source/TQNUsers/GameServicesManager.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/application/FGApplication.h"
#include "source/application/tests/ApplicationTestSetup.h"
#include "source/application/tests/CrossPromoSheet.h"
#include "source/application/tests/FramePixels.h"
#include "source/application/tests/GameScreenshot.h"
#include "source/audio/AudioManager.h"
#include "source/game/Game.h"
#include "source/game/GameScreen.h"
#include "source/game/base/GameHelper.h"
#include "source/game/hud/RewardNoticeScreens.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/gui/TouchInputManager.h"
#include "source/infinite_level/InfiniteLevelDataManager.h"
#include "source/infinite_level/InfiniteLevelManager.h"
#include "source/map/MapAvatar.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/GameDownloader.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/MapStreamModel.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/model/WorldProgress.h"
#include "source/map/view/MapLevelGraphicsNode.h"
#include "source/map/view/WorldRenderView.h"
#include "source/maphud/Hud.h"
#include "source/maphud/HudTabLayout.h"
#include "source/maphud/LiveshudSection.h"
#include "source/maphud/ShopNoticeScreens.h"
#include "source/maphud/SummaryScreens.h"
#include "source/network/Adverts/AdHelper.h"
#include "source/network/Adverts/AdManager.h"
#include "source/network/CrossPromo/CrossPromoTextureManager.h"
#include "source/network/CrossPromo/CrossPromoWidgetDrawer.h"
#include "source/network/InAppPurchase/InAppPurchase.h"
#include "source/screens/ContentScreens/NoConnectionPopup.h"
#include "source/screens/ContentScreens/UpdatePopup.h"
#include "source/screens/CrossPromo/CrossPromoScreen.h"
#include "source/screens/EventEnded/EventCompleteScreen.h"
#include "source/screens/EventHubScreen.h"
#include "source/screens/LevelInfo/LevelInfoScreen.h"
#include "source/screens/Loading/LoadingGraphics.h"
#include "source/screens/Map/AreaUnlockedScreen.h"
#include "source/screens/Map/GateScreen.h"
#include "source/screens/Map/MapScreen.h"
#include "source/screens/SummaryScreen/SummaryWorld.h"
#include "source/state/AppToggles.h"
#include "source/tutorials/TutorialBase.h"
#include "source/tutorials/TutorialScreens.h"
#include "tools/content/DzWriter.h"
#include "tools/content/ImageFiles.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;

namespace {

constexpr int32_t kWorld = 1;
// The shipped world: area 2 holds levels 5 to 8, and its gate closes the way to area 3.
constexpr uint32_t kGateArea = 2;
constexpr uint32_t kFirstLevelBehindTheGate = 9;

// The lives' seconds clock for the scope, starting at the wall clock's now.
struct LivesClock {
    LivesClock()
    {
        s_now = uint32_t(Engine::Time::Now());
        LivesInventoryComponent::SetClock([] { return s_now; });
    }
    ~LivesClock() { LivesInventoryComponent::SetClock(nullptr); }
    static inline uint32_t s_now = 0;
};

class MapScreensTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Fizzgrove::Testing::HasApplicationView()) << "no offscreen GL context";
        Fizzgrove::Testing::UseApplicationFolders(m_folders);
        setenv("KELVANE_REACHABILITY", "none", 1);
        Start();
    }
    void TearDown() override
    {
        m_app.reset();
        unsetenv("KELVANE_REACHABILITY");
    }
    // A new run of the game over the same folders.
    void Start()
    {
        m_app.reset();
        ProgressLogic::GetInstance().ResetPlayer();
        m_app.reset(new FGApplication());
        m_app->Initialise();
        ASSERT_TRUE(Until([] { return Hud::GetInstance().CanShowScreen(); }));
    }
    bool Until(const std::function<bool()>& _done, int _frames = 600)
    {
        for (int frame = 0; frame < _frames; ++frame) {
            if (_done())
                return true;
            m_app->Update(16.0f);
        }
        return _done();
    }
    static TQNPlayer& Player() { return *ProgressLogic::GetInstance().GetPlayer(); }
    static WorldProgress& World() { return Player().GetWorldProgress(); }
    static GateProgress& GateRecord() { return World().GetMapProgress(kWorld)->GetAreaProgress(kGateArea)->gate; }
    static std::shared_ptr<MapGate> Gate()
    {
        AreaTileInfo* area = ProgressLogic::GetInstance().GetStreamModel().FindAreaTile(kGateArea);
        return area != nullptr ? area->gate : nullptr;
    }
    template <typename T>
    static T* Front()
    {
        auto* screen = dynamic_cast<T*>(Hud::GetInstance().GetTopScreen());
        return screen != nullptr && screen->IsLayoutBound() && Hud::GetInstance().CanShowScreen() ? screen : nullptr;
    }
    static MapScreen* SettledMap()
    {
        auto* map = dynamic_cast<MapScreen*>(Hud::GetInstance().GetTopScreen());
        return map != nullptr && map->GetMapManager() != nullptr && !map->IsStartingUp() && Hud::GetInstance().CanShowScreen()
            ? map
            : nullptr;
    }
    // Shows the map and waits until its start-up is over (a popup it opens may be in front); the
    // first showing of a run queues nothing.
    MapScreen* ShowMap()
    {
        Hud::GetInstance().Enable();
        MapScreen* map = nullptr;
        if (!Until([&] { return (map = dynamic_cast<MapScreen*>(Hud::GetInstance().ShowScreenByClassName("MapScreen"))) != nullptr; }))
            return nullptr;
        return Until([&] {
            return map->GetMapManager() != nullptr && !map->IsStartingUp() && Hud::GetInstance().CanShowScreen();
        })
            ? map
            : nullptr;
    }
    // Leaves the map for the title screen, so the next showing is a return to it.
    void LeaveMap()
    {
        Hud::GetInstance().ShowSignIn();
        ASSERT_TRUE(Until([] { return SettledMap() == nullptr && Hud::GetInstance().CanShowScreen(); }));
    }
    static std::string Label(GUIScreen* _screen, const char* _dialog, const char* _name)
    {
        auto* dialog = dynamic_cast<Dialog*>(_screen->GetLayout()->FindWidget(_dialog));
        auto* label = dialog != nullptr ? dynamic_cast<TextLabel*>(dialog->FindWidget(_name)) : nullptr;
        return label != nullptr ? std::string(label->GetText().CStr()) : "(none)";
    }
    static bool Visible(GUIScreen* _screen, const char* _dialog, const char* _name = nullptr)
    {
        auto* dialog = dynamic_cast<Dialog*>(_screen->GetLayout()->FindWidget(_dialog));
        Widget* widget = dialog != nullptr && _name != nullptr ? dialog->FindWidget(_name) : dialog;
        return widget != nullptr && widget->IsVisible();
    }
    // Area 2's gate with a price, reached and waiting; the levels before it open.
    void ReachGate(uint32_t _price, uint32_t _secondsLeft)
    {
        std::shared_ptr<MapGate> gate = Gate();
        ASSERT_NE(gate, nullptr) << "the shipped settings close area 3 behind a gate";
        gate->goldPrice = _price;
        gate->state = 1;
        GateProgress& record = GateRecord();
        record.state = 1;
        record.unlockTimestamp = uint32_t(Engine::Time::Now()) + _secondsLeft;
        for (uint32_t level = 1; level < kFirstLevelBehindTheGate; ++level)
            World().SetLevelLocked(kWorld, level, false);
        World().SetAreaStatus(kWorld, kGateArea, 1);
    }
    GateScreen* ShowGate()
    {
        GateScreen* screen = nullptr;
        Until([&] { return (screen = Hud::GetInstance().ShowPopup<GateScreen>()) != nullptr; });
        if (screen == nullptr)
            return nullptr;
        screen->SetGate(Gate());
        return Until([] { return Front<GateScreen>() != nullptr; }) ? Front<GateScreen>() : nullptr;
    }

    Engine::Testing::TempFolders m_folders;
    std::unique_ptr<FGApplication> m_app;
};

TEST_F(MapScreensTest, AClosedGateShowsItsTimePriceAndFriendsAndGoldOpensItOnceForGood)
{
    ASSERT_NE(Gate(), nullptr);
    EXPECT_EQ(Gate()->goldPrice, 90u) << "the shipped settings' price of area 3";
    EXPECT_EQ(Gate()->waitSeconds, 43200u) << "and its wait";
    ReachGate(120, 86400 + 3600 + 60 + 1);
    Player().GetGoldCurrency().Set(100);
    GateScreen* gate = ShowGate();
    ASSERT_NE(gate, nullptr);
    EXPECT_FALSE(gate->IsUnlockable());
    EXPECT_EQ(Label(gate, "content", "label_days"), "01");
    EXPECT_EQ(Label(gate, "content", "label_hours"), "01");
    EXPECT_EQ(Label(gate, "content", "label_minutes"), "01");
    EXPECT_EQ(Label(gate, "buy_with_gold", "label_currency"), "120");
    EXPECT_TRUE(Visible(gate, "buy_with_gold"));
    EXPECT_FALSE(Visible(gate, "confirm"));
    for (const char* slot : {"friend_one", "friend_two", "friend_three"}) {
        EXPECT_TRUE(Visible(gate, slot, "player_avatar")) << slot;
        EXPECT_FALSE(Visible(gate, slot, "icon_check")) << slot << ": nobody helped";
    }
    // Short of gold: the HUD's gold road opens (offline the store cannot sell, so its error
    // popup stands for the gold shop) and nothing else changes.
    gate->BuyWithGold(Engine::String::Empty);
    EXPECT_EQ(Player().GetGold(), 100);
    EXPECT_EQ(GateRecord().usedCash, 0u);
    EXPECT_EQ(GateRecord().state, 1);
    ASSERT_TRUE(Until([] { return Front<GUIScreen>() != nullptr; }));
    EXPECT_EQ(std::string(Hud::GetInstance().GetTopScreen()->GetClass()->GetName().CStr()), "StoreConnectionErrorScreen");

    // Enough gold: the price is taken once, the gate opens, the level behind it unlocks
    // and the new area is announced.
    Player().GetGoldCurrency().Set(150);
    gate = ShowGate();
    ASSERT_NE(gate, nullptr);
    EXPECT_TRUE(World().IsLevelLocked(kWorld, kFirstLevelBehindTheGate));
    gate->BuyWithGold(Engine::String::Empty);
    gate->BuyWithGold(Engine::String::Empty);
    EXPECT_EQ(Player().GetGold(), 30);
    EXPECT_EQ(GateRecord().usedCash, 120u);
    EXPECT_EQ(GateRecord().state, 2);
    EXPECT_TRUE(GateRecord().unlocked);
    EXPECT_FALSE(World().IsLevelLocked(kWorld, kFirstLevelBehindTheGate));
    ASSERT_TRUE(Until([] { return Front<AreaUnlockedScreen>() != nullptr; }));
    AreaUnlockedScreen* unlocked = Front<AreaUnlockedScreen>();
    EXPECT_EQ(unlocked->GetAreaId(), int32_t(kGateArea));
    EXPECT_EQ(Label(unlocked, "main", "text_area_name"), "Mossy Hollow") << "the area's chapter names it";

    // The profile keeps the open gate and the gold across a restart.
    Start();
    EXPECT_EQ(Player().GetGold(), 30);
    EXPECT_TRUE(GateRecord().unlocked);
    EXPECT_EQ(GateRecord().state, 2);
    EXPECT_EQ(GateRecord().usedCash, 120u);
    EXPECT_FALSE(World().IsLevelLocked(kWorld, kFirstLevelBehindTheGate));
}

TEST_F(MapScreensTest, AGateWhoseTimeRanOutOffersTheConfirmButtonAndPriceZeroNeedsNoGold)
{
    ReachGate(500, 3600);
    GateRecord().fbIdTwo = "1002";
    Player().GetGoldCurrency().Set(0);
    GateScreen* gate = ShowGate();
    ASSERT_NE(gate, nullptr);
    EXPECT_FALSE(gate->IsUnlockable());
    // Only the friend who helped has a picture, asked for in that friend's slot.
    EXPECT_TRUE(Visible(gate, "friend_two", "icon_check"));
    EXPECT_EQ((std::array<bool, 3>{gate->HasFriendPicture(0), gate->HasFriendPicture(1), gate->HasFriendPicture(2)}),
              (std::array<bool, 3>{false, true, false}));
    // The waiting time runs out while the popup is up: the next frame offers the confirm button.
    GateRecord().unlockTimestamp = uint32_t(Engine::Time::Now());
    m_app->Update(16.0f);
    EXPECT_TRUE(gate->IsUnlockable());
    EXPECT_TRUE(Visible(gate, "confirm"));
    EXPECT_FALSE(Visible(gate, "buy_with_gold"));
    EXPECT_EQ(Label(gate, "content", "label_days"), "00");
    EXPECT_EQ(GateRecord().state, 1) << "nothing opens before the player confirms";
    gate->ConfirmUnlock(Engine::String::Empty);
    EXPECT_EQ(Player().GetGold(), 0);
    EXPECT_TRUE(GateRecord().unlocked);
}

TEST_F(MapScreensTest, WinningALevelAndReturningToTheMapWalksTheAvatarToTheNextLevel)
{
    // At the offscreen view's size, which the game takes when it sets the graphics up afresh.
    Engine::Platform::ShutdownGraphics();
    Start();
    MapScreen* first = ShowMap();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(AudioManager::GetInstance().GetAmbience(), MapManager::kMapAmbience);
    EXPECT_TRUE(AudioManager::GetInstance().IsAmbiencePlaying());
    // Level 1's marker starts clear of the HUD's bottom bar (100 of the layout's 1040 pixels),
    // where a finger can tap it.
    MapLevelGraphicsNode* marker = first->GetMapManager()->GetController().GetView().GetLevelGraphicsNode(1);
    ASSERT_NE(marker, nullptr);
    const float markerY = marker->GetWorldTransform().TransformPoint(Engine::Vec2(0.0f, 0.0f)).y;
    EXPECT_LT(markerY, float(Engine::GetScreenHeight()) * (1.0f - 130.0f / 1040.0f));
    LeaveMap();
    EXPECT_EQ(AudioManager::GetInstance().GetAmbience(), -1) << "the map's ambience goes with it";
    // Level 1 won: the map finds it completed and opens level 2.
    ProgressLogic::GetInstance().SetCurrentLocation(kWorld, 1);
    World().SetStars(kWorld, 1, 3);
    MapScreen* map = ShowMap();
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(World().IsLevelLocked(kWorld, 2));
    ASSERT_TRUE(Until([] { return Front<LevelInfoScreen>() != nullptr; }, 400)) << "level 2's information after the walk";
    EXPECT_EQ(Front<LevelInfoScreen>()->GetLevel()->GetNumber(), 2u);
    MapViewController& controller = map->GetMapManager()->GetController();
    const Engine::Vec2 avatar = controller.GetPlayerAvatar()->GetPosition();
    const Engine::Vec2 level2 = controller.GetLevelPoint(2);
    EXPECT_FLOAT_EQ(avatar.x, level2.x);
    EXPECT_FLOAT_EQ(avatar.y, level2.y);
    EXPECT_EQ(World().GetPosition().levelNumber, 2);
}

TEST_F(MapScreensTest, TheAreasLastLevelWonOpensTheGatePopupOnTheMap)
{
    ReachGate(120, 3600);
    GateRecord() = GateProgress();
    Gate()->state = 0;
    ASSERT_NE(ShowMap(), nullptr);
    LeaveMap();
    ProgressLogic::GetInstance().SetCurrentLocation(kWorld, int32_t(kFirstLevelBehindTheGate - 1));
    for (uint32_t level = 1; level < kFirstLevelBehindTheGate; ++level)
        World().SetStars(kWorld, level, 1);
    MapScreen* map = ShowMap();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(Until([] { return Front<GateScreen>() != nullptr; }, 400));
    EXPECT_EQ(Front<GateScreen>()->GetGate(), Gate());
    EXPECT_EQ(GateRecord().state, 1) << "reached, its time running";
    EXPECT_TRUE(World().IsLevelLocked(kWorld, kFirstLevelBehindTheGate));

    // Paid: the new area is announced; once that closes the map pans to the first level
    // behind the gate, the gate opens there, and the avatar walks on to that level.
    Player().GetGoldCurrency().Set(200);
    MapViewController& controller = map->GetMapManager()->GetController();
    controller.SetViewOffset(Engine::Vec2(0.0f, 0.0f));
    const Engine::Vec2 startOffset = controller.GetViewOffset();
    Front<GateScreen>()->BuyWithGold(Engine::String::Empty);
    ASSERT_TRUE(Until([] { return Front<AreaUnlockedScreen>() != nullptr; }));
    Front<AreaUnlockedScreen>()->OnBack(Engine::String::Empty);
    ASSERT_TRUE(Until([&] { return controller.GetMapAnimation() != nullptr; }, 200)) << "the gate opens on the map";
    // Panned toward the level behind the gate as far as the view scrolls (offline the new
    // area's tiles are not installed, and the view stops below them).
    const Engine::Vec2 panned = controller.GetViewOffset();
    EXPECT_LT(panned.y, startOffset.y) << "moved up the map";
    controller.SetViewOffset(
        Engine::Vec2(0.0f, controller.GetLevelPoint(kFirstLevelBehindTheGate).y + MapViewController::kStartLevelMargin));
    EXPECT_FLOAT_EQ(controller.GetViewOffset().y, panned.y);
    ASSERT_TRUE(Until([] { return Front<LevelInfoScreen>() != nullptr; }, 400)) << "then its information";
    EXPECT_EQ(Front<LevelInfoScreen>()->GetLevel()->GetNumber(), kFirstLevelBehindTheGate);
    EXPECT_EQ(controller.GetMapAnimation(), nullptr) << "played once and gone";
    EXPECT_FALSE(World().IsLevelLocked(kWorld, kFirstLevelBehindTheGate));
    const Engine::Vec2 avatar = controller.GetPlayerAvatar()->GetPosition();
    EXPECT_FLOAT_EQ(avatar.y, controller.GetLevelPoint(kFirstLevelBehindTheGate).y);
    EXPECT_EQ(Player().GetGold(), 80) << "the price was taken once";
}

// Offline only area 1's pack is in (it ships); area 2 waits for its download.
TEST_F(MapScreensTest, WinningTheLastLevelBeforeAnAreaWhosePackIsMissingLeadsToTheNewContentPopup)
{
    constexpr uint32_t kLastOfAreaOne = 4;
    ASSERT_NE(ShowMap(), nullptr);
    LeaveMap();
    MapDescriptionLevel* last = ProgressLogic::GetInstance().GetWorldDataModel().GetLevel(kWorld, kLastOfAreaOne);
    ASSERT_TRUE(last != nullptr && last->GetArea() != nullptr);
    ASSERT_EQ(last->GetArea()->GetLastLevel(), last) << "the shipped world's area 1 ends at level 4";
    for (uint32_t level = 1; level < kLastOfAreaOne; ++level) {
        World().SetLevelLocked(kWorld, level, false);
        World().SetStars(kWorld, level, 1);
    }
    World().SetLevelLocked(kWorld, kLastOfAreaOne, false);
    ProgressLogic::GetInstance().SetCurrentLocation(kWorld, int32_t(kLastOfAreaOne));
    ProgressLogic::GetInstance().LevelWon(*last, 1000, 3, false, 0, false);
    LevelSummaryResult won;
    won.level = last;
    won.levelNumber = kLastOfAreaOne;
    won.mapId = kWorld;
    SummaryWorld& summary = SummaryWorld::GetInstance();
    const int32_t record = summary.UpdateLevelRecord(won);
    EXPECT_EQ(record, 4) << "the next level's pack is not installed";
    EXPECT_TRUE(World().IsLevelLocked(kWorld, kLastOfAreaOne + 1));
    summary.ContinueAfterWin(won, record);
    ASSERT_TRUE(Until([] { return Front<UpdatePopup>() != nullptr; }, 600)) << "the map asks for the new content";
    EXPECT_EQ(Front<LevelInfoScreen>(), nullptr);
}

// The lives block's heart shows the infinite heart while the period runs; the map ends the
// period as soon as its time is up, with the lives full and counting again.
TEST_F(MapScreensTest, AnUnlimitedLivesPeriodRunningOutOnTheMapEndsThereWithTheLivesFull)
{
    const LivesClock clock;
    LivesInventoryComponent& lives = Player().GetLivesInventory();
    lives.GetLivesCurrency().Set(2);
    lives.AddUnlimitedLivesTime("test", 60);
    MapScreen* map = ShowMap();
    ASSERT_NE(map, nullptr);
    LiveshudSection* block = Hud::GetInstance().GetLivesSection();
    ASSERT_TRUE(block != nullptr && block->GetIcon() != nullptr);
    ASSERT_TRUE(Until([&] { return !block->GetIcon()->IsVisible(); })) << "the infinite heart in the number's place";
    EXPECT_TRUE(lives.UseLives(1));
    EXPECT_EQ(lives.GetLives(), 2) << "free while the period runs";

    LivesClock::s_now += 61;
    ASSERT_TRUE(Until([&] { return !lives.IsUnlimitedLivesActive(); })) << "ended while the game runs";
    EXPECT_EQ(lives.GetLives(), 5);
    EXPECT_TRUE(Until([&] { return block->GetIcon()->IsVisible(); }));
    EXPECT_TRUE(lives.UseLives(1));
    EXPECT_EQ(lives.GetLives(), 4);
    EXPECT_TRUE(Player().HasLivesToPlay());
}

TEST_F(MapScreensTest, AHardLevelsFirstWinIsCelebratedOnItsMarkerBeforeTheWalk)
{
    ASSERT_NE(ShowMap(), nullptr);
    LeaveMap();
    ProgressLogic::GetInstance().SetCurrentLocation(kWorld, 1);
    World().SetStars(kWorld, 1, 3);
    auto* cached = dynamic_cast<MapScreen*>(Hud::GetInstance().FindCachedScreen("MapScreen"));
    ASSERT_NE(cached, nullptr);
    cached->QueueHardLevelCelebration();
    MapScreen* map = ShowMap();
    ASSERT_EQ(map, cached);
    MapViewController& controller = map->GetMapManager()->GetController();
    ASSERT_TRUE(Until([&] { return controller.GetMapAnimation() != nullptr; }, 60)) << "celebrated first";
    EXPECT_FLOAT_EQ(controller.GetMapAnimation()->GetTransform()->GetPosition().y, controller.GetLevelPoint(1).y)
        << "on the won level";
    EXPECT_FLOAT_EQ(controller.GetPlayerAvatar()->GetPosition().y, controller.GetLevelPoint(1).y) << "not walked yet";
    ASSERT_TRUE(Until([] { return Front<LevelInfoScreen>() != nullptr; }, 400)) << "then the walk to level 2";
    EXPECT_EQ(Front<LevelInfoScreen>()->GetLevel()->GetNumber(), 2u);
    EXPECT_EQ(controller.GetMapAnimation(), nullptr);
}

TEST_F(MapScreensTest, TheStorageWarningShowsOnceUntilTheGameIsActiveAgainAndNotTwiceADay)
{
    MapScreen* map = ShowMap();
    ASSERT_NE(map, nullptr);
    auto* downloader = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<GameDownloader>();
    ASSERT_NE(downloader, nullptr);
    const auto warnings = [&] {
        int shown = 0;
        downloader->m_onNotEnoughSpace.Emit();
        downloader->m_onNotEnoughSpace.Emit();
        if (Until([] { return Front<NoConnectionPopup>() != nullptr; }, 120)) {
            ++shown;
            EXPECT_EQ(Front<NoConnectionPopup>()->GetVariant(), NoConnectionPopup::eVariant_NewContentFailed);
            Hud::GetInstance().PopScreen(true);
            Until([&] { return SettledMap() == map && map->GetMapManager()->GetController().IsInUserInteraction(); });
        }
        return shown;
    };
    EXPECT_EQ(warnings(), 1) << "two signals, one warning";
    EXPECT_EQ(warnings(), 0) << "not again before the game is active again";
    AppLifecycleEvents::GetInstance()->onBecameActive->Emit();
    EXPECT_EQ(warnings(), 0) << "active again, but within a day of the last";
}

TEST_F(MapScreensTest, RemoteEventsAreReadAgainOnlyWhileTheMapIsFullyShown)
{
    ASSERT_NE(ShowMap(), nullptr);
    EventService* events = EventService::Find();
    ASSERT_NE(events, nullptr);
    events->RefreshFromRemoteSettings();
    EXPECT_FALSE(events->IsRefreshPending()) << "read at once on the map";
    LeaveMap();
    events->RefreshFromRemoteSettings();
    EXPECT_TRUE(events->IsRefreshPending()) << "held while the map is away";
    ASSERT_NE(ShowMap(), nullptr);
    EXPECT_TRUE(Until([&] { return !events->IsRefreshPending(); }, 10)) << "read once the map is back";
}

// Returning from the background marks news due; the map coming back from elsewhere takes the mark away.
TEST_F(MapScreensTest, NewsDueFromTheBackgroundIsDroppedWhenTheMapShowsAgain)
{
    ASSERT_NE(ShowMap(), nullptr);
    LeaveMap();
    Hud::GetInstance().SetNewsPending(true);
    ASSERT_NE(ShowMap(), nullptr);
    EXPECT_FALSE(Hud::GetInstance().IsNewsPending());
}

// The hub may move the pig to another level; closing it moves the map's marker there.
TEST_F(MapScreensTest, TheWantedPigMarksItsLevelFollowsItWhenTheHubClosesAndGoesWithTheEvent)
{
    EventService* events = EventService::Find();
    ASSERT_NE(events, nullptr);
    ASSERT_NE(events->GetSaveData(), nullptr);
    Fizzgrove::Testing::AddRunningWantedPig(*events, 3);
    MapScreen* map = ShowMap();
    ASSERT_NE(map, nullptr);
    MapViewController& controller = map->GetMapManager()->GetController();
    const auto markedAt = [&](uint32_t _level) {
        const WantedPigMapMarker* marker = controller.GetWantedPigMarker();
        return marker != nullptr && marker->GetPosition().x == controller.GetLevelPoint(_level).x
            && marker->GetPosition().y == controller.GetLevelPoint(_level).y;
    };
    ASSERT_TRUE(markedAt(3));
    ASSERT_FALSE(markedAt(2)) << "levels 2 and 3 stand apart";
    EXPECT_EQ(controller.GetWantedPigMarker()->GetNode()->GetParent(), controller.GetView().GetAvatarLayer());

    // A new event's hub opens by itself over the map.
    EventHubScreen* hub = nullptr;
    ASSERT_TRUE(Until([&] { return (hub = Front<EventHubScreen>()) != nullptr; }));
    events->GetSaveData()->SetWantedPigsLevelNumber(2);
    auto* okay = dynamic_cast<Button*>(hub->GetLayout()->FindDescendant("button_okay"));
    ASSERT_NE(okay, nullptr);
    EXPECT_TRUE(markedAt(3)) << "the hub alone moves nothing";
    okay->m_clickSignal.Emit("button_okay");
    EXPECT_TRUE(markedAt(2));

    events->RemoveAllEvents();
    controller.RefreshWantedPigMarker();
    EXPECT_EQ(controller.GetWantedPigMarker(), nullptr) << "no event, no mark";
}

// The pig's event ends on the map: the popup that says so takes the marker with it.
TEST_F(MapScreensTest, ClosingTheEndedPopupOfAWantedPigEventTakesItsMarkerOffTheMap)
{
    EventService* events = EventService::Find();
    ASSERT_NE(events, nullptr);
    ASSERT_NE(events->GetSaveData(), nullptr);
    EventWantedPigsProperties& wanted = Fizzgrove::Testing::AddRunningWantedPig(*events, 3);
    // A remote event's id is its start.
    wanted.SetId(wanted.GetStartTime());
    MapScreen* map = ShowMap();
    ASSERT_NE(map, nullptr);
    MapViewController& controller = map->GetMapManager()->GetController();
    ASSERT_NE(controller.GetWantedPigMarker(), nullptr);
    EventHubScreen* hub = nullptr;
    ASSERT_TRUE(Until([&] { return (hub = Front<EventHubScreen>()) != nullptr; }));
    dynamic_cast<Button*>(hub->GetLayout()->FindDescendant("button_okay"))->m_clickSignal.Emit("button_okay");
    ASSERT_NE(controller.GetWantedPigMarker(), nullptr);

    // Named and with its packs, as the remote list gives it; its time runs out.
    wanted.SetEventName("Pigs");
    wanted.AddEventDLCPackNames();
    ASSERT_TRUE(events->GetSaveData()->IsEventStarted("Wanted_Pigs", wanted.GetId()));
    wanted.SetEndTime(uint32_t(Engine::Time::Now()) - 1);
    EventCompleteScreen* ended = nullptr;
    ASSERT_TRUE(Until([&] { return (ended = Front<EventCompleteScreen>()) != nullptr; }));
    EXPECT_NE(controller.GetWantedPigMarker(), nullptr) << "the popup alone takes nothing away";
    auto* okay = dynamic_cast<Button*>(ended->GetLayout()->FindDescendant("button_okay"));
    ASSERT_NE(okay, nullptr);
    okay->m_clickSignal.Emit("button_okay");
    EXPECT_EQ(controller.GetWantedPigMarker(), nullptr) << "the marker of an ended event stays on the map";
    EXPECT_TRUE(Until([&] { return SettledMap() == map; })) << "the map comes back";
}

TEST_F(MapScreensTest, APendingRewardNoScreenShowsStaysInTheProfileAndTheMapGoesOn)
{
    Player().AddPendingEventReward(99, "gold", 100, 0);
    MapScreen* map = ShowMap();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(Until([&] { return SettledMap() == map && map->GetMapManager()->GetController().IsInUserInteraction(); }))
        << "not asked for at every idle moment";
    ASSERT_TRUE(Player().HasPendingEventRewards());
    EXPECT_EQ(Player().GetFirstPendingEventReward()->type, 99) << "kept";
}

// Each showing of the map opens the loading overlay, builds the map once its opening has
// played, then closes it and takes it away.
TEST_F(MapScreensTest, EachShowingBuildsTheMapBehindTheLoadingOverlayAndTakesItAway)
{
    LoadingGraphics& overlay = LoadingGraphics::GetInstance();
    for (int showing = 0; showing < 2; ++showing) {
        const uint32_t openings = overlay.GetOpeningCount();
        const uint32_t closings = overlay.GetClosingCount();
        Hud::GetInstance().Enable();
        MapScreen* map = nullptr;
        ASSERT_TRUE(Until([&] {
            return (map = dynamic_cast<MapScreen*>(Hud::GetInstance().ShowScreenByClassName("MapScreen"))) != nullptr;
        }));
        bool builtDuringOpening = false;
        bool wasShown = false;
        ASSERT_TRUE(Until([&] {
            MapManager* manager = map->GetMapManager();
            wasShown = wasShown || overlay.IsShown();
            builtDuringOpening = builtDuringOpening || (manager != nullptr && overlay.IsOpeningPlaying());
            return manager != nullptr && manager->GetController().IsInUserInteraction() && !overlay.IsShown();
        })) << "showing " << showing;
        EXPECT_TRUE(wasShown) << "showing " << showing;
        EXPECT_FALSE(builtDuringOpening) << "showing " << showing;
        EXPECT_EQ(overlay.GetOpeningCount(), openings + 1) << "showing " << showing;
        EXPECT_EQ(overlay.GetClosingCount(), closings + 1) << "showing " << showing;
        LeaveMap();
    }
}

// The platform's player is signed in, but the game asks only when the map shows online.
TEST_F(MapScreensTest, TheMapSignsThePlayerInToTheGameServicesOnlyOnline)
{
    GameService::Settings settings;
    settings.dataFolder = m_folders.Root().string();
    settings.signedIn = true;
    settings.alias = "Ana";
    GameService::Service service(settings);
    GameService::Service::SetShared(&service);
    auto* connectivity = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::ConnectivityService>();
    ASSERT_NE(connectivity, nullptr);
    GameServicesManager& gameServices = GameServicesManager::GetInstance();

    connectivity->Refresh();
    ASSERT_NE(ShowMap(), nullptr);
    EXPECT_FALSE(gameServices.IsSignedIn()) << "offline nothing is asked";
    LeaveMap();

    setenv("KELVANE_REACHABILITY", "wifi", 1);
    connectivity->Refresh();
    ASSERT_NE(ShowMap(), nullptr);
    EXPECT_TRUE(gameServices.IsSignedIn());
    GameService::Service::SetShared(nullptr);
}

TEST_F(MapScreensTest, TheMapFollowsADraggingFingerBothWays)
{
    MapScreen* map = ShowMap();
    ASSERT_NE(map, nullptr);
    WorldRenderView& view = map->GetMapManager()->GetController().GetView();
    // At the top of the scroll range (a new player's map is short): the finger goes up first.
    view.SetScroll(1.0e6f);
    // Where the map's content stands on the screen: its scroll, in the map's scale. (A marker
    // node would do, but tiles scrolled away give theirs up.)
    const auto markerY = [&] {
        m_app->Update(16.0f);
        return view.GetScroll() * view.GetScale();
    };
    TouchInputManager* touches = map->GetMapManager()->GetTouchInput();
    Engine::Vec2 finger(320.0f, 500.0f);
    touches->OnTouchBegin(finger, finger);
    const float before = markerY();
    // Up, then back down, in 15-pixel steps as a finger moves.
    for (const float dy : {-60.0f, 60.0f}) {
        SCOPED_TRACE(dy);
        const float from = markerY();
        for (int step = 0; step < 4; ++step) {
            finger.y += dy / 4.0f;
            touches->OnTouchMove(finger, finger);
        }
        EXPECT_NEAR(markerY() - from, dy, 1.0f) << "the map moves with the finger";
    }
    EXPECT_NEAR(markerY(), before, 1.0f);
    touches->OnTouchEnd(finger, finger, false);
}

// The bottom bar's plate is drawn only under a button that stands on it, and a map scrolled to
// its bottom keeps to the plate's top: level 1 stands clear above it. With the bar bare, or slid
// away under a popup, the map reaches the window's bottom.
TEST_F(MapScreensTest, TheMapsBottomKeepsToTheBottomBarsPlateOrTheWindowsBottom)
{
    MapScreen* map = ShowMap();
    ASSERT_NE(map, nullptr);
    Hud& hud = Hud::GetInstance();
    HudSection* bar = hud.GetSection(Hud::eSection_Bottom);
    Button* bonus = hud.GetDailyBonusButton();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bonus, nullptr);
    auto* plate = dynamic_cast<Widget*>(bar->GetNode()->FindChild("background"));
    ASSERT_NE(plate, nullptr);
    const auto barAt = [bar](const Engine::Vec2& _position) {
        return bar->GetCurrentPosition().x == _position.x && bar->GetCurrentPosition().y == _position.y;
    };
    ASSERT_TRUE(Until([&] { return barAt(bar->GetShownPosition()); }));
    WorldRenderView& view = map->GetMapManager()->GetController().GetView();
    view.SetScroll(-1.0e6f);
    m_app->Update(16.0f);
    EXPECT_FALSE(plate->IsVisible()) << "nothing stands on it";
    EXPECT_FLOAT_EQ(hud.GetBottomBarCover(), 0.0f);
    EXPECT_FLOAT_EQ(view.GetScroll(), 0.1f) << "the map's bottom on the window's bottom";

    bonus->SetVisible(true);
    ASSERT_TRUE(Until([&] { return plate->IsVisible(); }));
    m_app->Update(16.0f);
    const float cover = hud.GetBottomBarCover();
    EXPECT_GT(cover, 0.0f);
    EXPECT_NEAR(view.GetScroll(), 0.1f - cover / view.GetScale(), 0.01f) << "raised onto the plate";
    MapLevelGraphicsNode* level1 = view.GetLevelGraphicsNode(1);
    ASSERT_NE(level1, nullptr);
    const Engine::Rect* box = Engine::RectOf(level1->GetExtents());
    ASSERT_NE(box, nullptr);
    const float markerBottom =
        level1->GetWorldTransform().TransformPoint(Engine::Vec2(box->minX, box->maxY)).y;
    const Engine::Rect drawn = plate->GetContentRect();
    const float plateTop = plate->GetWorldTransform().TransformPoint(Engine::Vec2(drawn.minX, drawn.minY)).y;
    EXPECT_LT(markerBottom, plateTop) << "level 1 stands above the plate";

    hud.ShowTabMenu("settings_button");
    ASSERT_TRUE(Until([&] { return !bar->IsShowing() && bar->IsParked(); }));
    m_app->Update(16.0f);
    EXPECT_FLOAT_EQ(hud.GetBottomBarCover(), 0.0f);
    EXPECT_FLOAT_EQ(view.GetScroll(), 0.1f) << "the bar is away: the map comes down with it";
    bonus->SetVisible(false);
}

TEST_F(MapScreensTest, ADueRewardNoteIsShownOnceAndItsOkayBringsTheMapBack)
{
    ProgressLogic::GetInstance().GetScreenFlags()[5] = 1;
    MapScreen* map = ShowMap();
    ASSERT_NE(map, nullptr);
    GotRewardScreen* note = nullptr;
    ASSERT_TRUE(Until([&] { return (note = Front<GotRewardScreen>()) != nullptr; }));
    EXPECT_EQ(ProgressLogic::GetInstance().GetScreenFlags()[5], 0) << "not asked for again at every idle moment";
    note->OnBackPressed();
    // The first frame the window takes touches again, the map takes them too: a tap on level 1's
    // marker then opens its information.
    Engine::Window& window = *Engine::Window::s_instance;
    ASSERT_TRUE(Until([&] { return window.CanHandleInput(); }));
    EXPECT_EQ(SettledMap(), map);
    EXPECT_TRUE(map->GetMapManager()->GetController().IsInUserInteraction());
    EXPECT_EQ(Front<GotRewardScreen>(), nullptr);
    MapLevelGraphicsNode* level1 = map->GetMapManager()->GetController().GetView().GetLevelGraphicsNode(1);
    ASSERT_NE(level1, nullptr);
    const Engine::Rect* box = Engine::RectOf(level1->GetExtents());
    ASSERT_NE(box, nullptr);
    const Engine::Vec2 marker = level1->GetWorldTransform().TransformPoint(
        Engine::Vec2((box->minX + box->maxX) / 2.0f, (box->minY + box->maxY) / 2.0f));
    window.OnTouchBegan(marker);
    window.OnTouchEnded(marker);
    ASSERT_TRUE(Until([] { return Front<LevelInfoScreen>() != nullptr; }));
    EXPECT_EQ(Front<LevelInfoScreen>()->GetLevel()->GetNumber(), 1u);
}

// The map's own choices: an ended local event is taken from the queue with no screen of its
// own, and news of a daily challenge opens the tab menu on its tab as the HUD does.
TEST_F(MapScreensTest, AnEndedLocalEventIsCollectedWithoutAScreenThenTheDailyChallengesTabOpens)
{
    uint32_t now = uint32_t(Engine::Time::Now());
    EventService::Find()->SetClock([&now] { return now; });
    LocalEventService* local = LocalEventService::Find();
    ASSERT_NE(local, nullptr);
    local->StartOrExtendEvent("Double_Points", 60, 0);
    MapScreen* map = ShowMap();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(Until([&] { return local->GetActiveEvent("Double_Points") != nullptr; }));
    now += 61;
    ASSERT_TRUE(Until([&] { return !local->HasEvent("Double_Points") && !local->HasEndedEvents(); }))
        << "taken from the queue";
    EXPECT_EQ(Front<EventCompleteScreen>(), nullptr);

    // A challenge's news waits for the next visit of the map, without a popup of its own.
    Player().GetDailyChallenges().SetFlag(0x01);
    ASSERT_TRUE(Until([&] { return SettledMap() == map && map->GetMapManager()->GetController().IsInUserInteraction(); }));
    LeaveMap();
    EXPECT_FALSE(Hud::GetInstance().IsMapPopupActive()) << "the title screen starts a new visit";
    ASSERT_NE(ShowMap(), nullptr);
    HudTabLayout* tabs = nullptr;
    ASSERT_TRUE(Until([&] { return (tabs = Front<HudTabLayout>()) != nullptr; }));
    EXPECT_EQ(tabs->GetInitialTab(), Engine::String("daily_challenges_button"));
    EventService::Find()->SetClock(nullptr);
}

TEST_F(MapScreensTest, UnclaimedStoreResultsShowTheirResultPopupOnTheMapOldestFirst)
{
    InAppPurchase::s_pendingPurchaseResults = {{nullptr, false, false, 0, 3}, {nullptr, true, true, 0, 0}};
    MapScreen* map = ShowMap();
    ASSERT_NE(map, nullptr);
    SuccessErrorPopUp* popup = nullptr;
    ASSERT_TRUE(Until([&] { return (popup = Front<SuccessErrorPopUp>()) != nullptr; }));
    EXPECT_EQ(popup->GetResult(), SuccessErrorPopUp::kFailed) << "the declined purchase first";
    ASSERT_EQ(InAppPurchase::s_pendingPurchaseResults.size(), 1u) << "the donation waits for the map";
    ASSERT_TRUE(Until([&] { return popup->IsLayoutBound(); }));
    const auto shown = [&](const char* _panel) {
        Engine::Node* panel = popup->GetLayout()->FindWidget(_panel);
        return panel != nullptr && panel->IsVisible();
    };
    EXPECT_TRUE(shown("purchase_failed"));
    EXPECT_FALSE(shown("purchase_success"));
    EXPECT_FALSE(shown("donation_received"));
    popup->OnBackPressed();
    ASSERT_TRUE(Until([&] { return (popup = Front<SuccessErrorPopUp>()) != nullptr; }));
    EXPECT_EQ(popup->GetResult(), SuccessErrorPopUp::kDonation);
    EXPECT_TRUE(InAppPurchase::s_pendingPurchaseResults.empty());
}

// A downloaded cross-promotion sheet: the map loads it, the HUD's promotion button
// shows its region, opens the popup, and an unloaded sheet is never drawn.
TEST_F(MapScreensTest, TheCrossPromotionButtonDrawsTheDownloadedSheetAndOpensThePopup)
{
    std::string error;
    ASSERT_TRUE(Fizzgrove::Testing::WriteCrossPromoArchive(
        m_folders.Caches() / "locale/EN/dlc/archives/cross_promo.dz", error))
        << error;

    CrossPromoTextureManager* sheets = CrossPromoTextureManager::Find();
    ASSERT_NE(sheets, nullptr);
    sheets->OnDownloadFinished("cross_promo");
    Engine::Adverts::AdManager::GetInstance()->SetPlacementReady(AdHelper::ePortfolioPromo, true);
    ASSERT_NE(ShowMap(), nullptr);
    Button* button = Hud::GetInstance().GetCrossPromoButton();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(Until([&] { return sheets->GetState() == CrossPromoTextureManager::eState_Loaded && button->IsVisible(); }));
    auto* drawer = dynamic_cast<CrossPromoWidgetDrawer*>(button->FindChild("CROSS_PROMO_AD_BUTTON"));
    ASSERT_NE(drawer, nullptr);
    // The drawer queues its quad on the button, whose own face gives way to it.
    Fizzgrove::Testing::Frame(*m_app);
    EXPECT_TRUE(drawer->DrewLastFrame());
    ASSERT_NE(button->GetFace(), nullptr);
    EXPECT_FALSE(button->GetFace()->IsVisible());
    EXPECT_FLOAT_EQ(drawer->GetUVs()[3].x, 1.0f);
    EXPECT_FLOAT_EQ(drawer->GetUVs()[3].y, 1.0f);

    button->m_clickSignal.Emit(button->GetName());
    CrossPromoScreen* popup = nullptr;
    ASSERT_TRUE(Until([&] { return (popup = Front<CrossPromoScreen>()) != nullptr; }));
    EXPECT_EQ(popup->GetState(), CrossPromoScreen::eState_Waiting) << "no placement shows offline";
    popup->OnBack("");
    EXPECT_TRUE(Until([] { return Front<CrossPromoScreen>() == nullptr && SettledMap() != nullptr; }));

    // Unloaded under the drawer: nothing freed is drawn, and the next showing loads it again.
    ASSERT_TRUE(GameHelper::UnloadCrossPromoTextures());
    Fizzgrove::Testing::Frame(*m_app);
    EXPECT_FALSE(drawer->DrewLastFrame());
}

// A player back after two weeks enters the game straight into the furthest level of the
// map, with the map's level details loaded and not as a guest bird's challenge.
TEST_F(MapScreensTest, AReturningPlayerEntersTheFurthestLevelAsNoGuestBirdsChallenge)
{
    TQNPlayer& player = Player();
    player.timeSincePreviousSession = 1209600;
    while (player.GetSessionCount() < 3)
        player.IncrementSessionCount();
    WorldDataModel& world = ProgressLogic::GetInstance().GetWorldDataModel();
    MapDescriptionLevel* level = world.GetLevel(kMainMapId, World().GetLevelReached(kWorld));
    ASSERT_NE(level, nullptr);
    level->SetGuestBirdChallenge(true);
    Hud::GetInstance().StartGameSession();
    GameScreen* screen = nullptr;
    ASSERT_TRUE(Until([&] {
        screen = dynamic_cast<GameScreen*>(Hud::GetInstance().GetTopScreen());
        return screen != nullptr && screen->GetGame() != nullptr;
    }));
    EXPECT_EQ(screen->GetGame()->GetLevel(), level);
    EXPECT_FALSE(level->IsGuestBirdChallenge());
    EXPECT_TRUE(world.GetMap(kMainMapId)->AreDetailsLoaded());
}

TEST_F(MapScreensTest, TheMapsShowingHandsOutTheEventRewardsReachedInALevelOnce)
{
    // Back from a level: the map was shown before.
    ASSERT_NE(ShowMap(), nullptr);
    LeaveMap();
    LocalGuestBirdManager& guestBird = *LocalGuestBirdManager::Find();
    guestBird.SetRewardSlots({{1, {"gold", 10, 0}}, {2, {"gold", 20, 0}}});
    auto& birds = dynamic_cast<LocalGuestBirdEventSaveData&>(
        *Player().GetEventSaveDataService().FindEventSaveData("Local_Guest_Bird"));
    birds.award_reached = 2;
    int32_t gold = Player().GetGold();
    ASSERT_NE(ShowMap(), nullptr);
    EXPECT_EQ(Player().GetGold() - gold, 30) << "both guest-bird slots";
    EXPECT_EQ(birds.award_consumed, 2);
    LeaveMap();

    InfiniteLevelSaveData& endless = Player().GetInfiniteLevelSaveData();
    endless.award_Reached = 2;
    ASSERT_NE(ShowMap(), nullptr);
    EXPECT_EQ(endless.award_consumed, 1) << "the endless mode's reached daily tiers";
    LeaveMap();

    gold = Player().GetGold();
    ASSERT_NE(ShowMap(), nullptr);
    EXPECT_EQ(Player().GetGold(), gold) << "nothing again on the next showing";
    EXPECT_EQ(endless.award_consumed, 1);
    guestBird.SetRewardSlots({});
}

// The map regaining focus; the remote switches a case turns on are off again after it.
class MapFocusTest : public MapScreensTest {
protected:
    void TearDown() override
    {
        GetAppToggles().brindle = false;
        GetAppToggles().localGuestBirds = false;
        MapScreensTest::TearDown();
    }
    void Reach(uint32_t _reached)
    {
        for (uint32_t level = 1; level <= _reached; ++level)
            World().SetLevelLocked(kWorld, level, false);
    }
    static Button* MetaButton() { return Hud::GetInstance().GetMetaMapButton(); }
    static bool MetaButtonShown() { return MetaButton() != nullptr && MetaButton()->IsVisible(); }
};

TEST_F(MapFocusTest, TheEndlessModeOpensOnceAtItsLevelWithFreshTicketsThenItsButtonShows)
{
    const InfiniteLevelDataManager& data = InfiniteLevelDataManager::GetInstance();
    const uint32_t unlock = uint32_t(data.GetLevelData().levelUnlocked);
    const int32_t freeTickets = data.GetTicketData().freeTickets;
    // A launch's booster tutorials would cover the map before its button is pressed.
    Hud::GetInstance().SetStartupFlag(false);
    MapScreen* map = ShowMap();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(MetaButton(), nullptr) << "the map HUD has the endless mode's button";
    Player().AddInfiniteLevelTickets(freeTickets + 5, "test");
    const int32_t held = Player().GetInfiniteLevelTickets();

    struct Step {
        const char* name;
        bool brindle;
        uint32_t reached;
        bool tutorialSeen, buttonShown;
        int32_t tickets;
    };
    const Step steps[] = {
        {"below the unlock level", true, unlock - 1, false, false, held},
        {"the mode is off", false, unlock, false, false, held},
        {"the unlock level reached: held tickets give way to the free ones", true, unlock, true, false, freeTickets},
        {"from then on the button", true, unlock, true, true, freeTickets},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        GetAppToggles().brindle = step.brindle;
        Reach(step.reached);
        map->GainFocus();
        EXPECT_EQ(Player().IsOneTimeTutorialSeen(MapScreen::kMetaTutorial), step.tutorialSeen);
        EXPECT_EQ(MetaButtonShown(), step.buttonShown);
        EXPECT_EQ(Player().GetInfiniteLevelTickets(), step.tickets);
    }
    // The mode's unlock tutorial came up over the map: OK closes it.
    ASSERT_TRUE(Until([] { return Hud::GetInstance().CanShowScreen(); }));
    if (auto* unlocked = dynamic_cast<TutorialBase*>(Hud::GetInstance().GetTopScreen()))
        unlocked->OnOkPressed();
    ASSERT_TRUE(Until([] {
        return Hud::GetInstance().CanShowScreen() && Engine::IsInstanceOf<MapScreen>(Hud::GetInstance().GetTopScreen());
    }));
    Widget* active = MetaButton()->FindWidget("button_meta_active");
    ASSERT_NE(active, nullptr);
    EXPECT_TRUE(active->IsVisible()) << "no leaderboard entries: the information face";
    MetaButton()->m_clickSignal.Emit("BrindleChallenge_hud");
    EXPECT_TRUE(Until([] {
        Engine::Screen* top = Hud::GetInstance().GetTopScreen();
        return top != nullptr && std::string(top->GetClass()->GetName().CStr()) == "InfiniteLevelInfoScreen"
               && Hud::GetInstance().CanShowScreen();
    })) << "the button opens the endless mode's hub";

    // An ended week's claim under way: the results face, and the end-of-tour popup first.
    Hud::GetInstance().GetTopScreen()->HandleBack();
    InfiniteLevelLeaderboard& board = m_app->GetComponent<InfiniteLevelManager>()->GetLeaderboard();
    board.AddRewardRequest("weekly-1", Player().GetInfiniteLevelSaveData());
    Widget* inactive = MetaButton()->FindWidget("button_meta_deactive");
    ASSERT_NE(inactive, nullptr);
    EXPECT_TRUE(Until([&] {
        return inactive->IsVisible() && !active->IsVisible() && Hud::GetInstance().CanShowScreen()
               && Engine::IsInstanceOf<MapScreen>(Hud::GetInstance().GetTopScreen());
    })) << "the results face";
    MetaButton()->m_clickSignal.Emit("BrindleChallenge_hud");
    EXPECT_TRUE(Until([] {
        Engine::Screen* top = Hud::GetInstance().GetTopScreen();
        return top != nullptr && std::string(top->GetClass()->GetName().CStr()) == "InfiniteLevelCompleteScreen"
               && Hud::GetInstance().CanShowScreen();
    })) << "the end-of-tour popup in place of the hub";
    Hud::GetInstance().GetTopScreen()->HandleBack();
    EXPECT_TRUE(Until([] {
        return Hud::GetInstance().CanShowScreen() && Engine::IsInstanceOf<MapScreen>(Hud::GetInstance().GetTopScreen());
    }));

    LeaveMap();
    EXPECT_FALSE(MetaButtonShown()) << "the map takes its button away";
    map = ShowMap();
    ASSERT_NE(map, nullptr);
    map->GainFocus();
    EXPECT_TRUE(MetaButtonShown()) << "back with the map";
    GetAppToggles().brindle = false;
    AppLifecycleEvents::GetInstance()->onBecameActive->Emit();
    EXPECT_FALSE(MetaButtonShown()) << "the mode's time is gone";
    map->GainFocus();
    EXPECT_FALSE(MetaButtonShown());
}

// The map's queue opens the endless mode's screen as its HUD button does: the hub, or an ended
// tour's results while its leaderboard has entries (the endless summary's return asks for it so).
TEST_F(MapFocusTest, TheQueuedEndlessScreenIsTheToursResultsWhileItsLeaderboardHasEntries)
{
    Hud::GetInstance().SetStartupFlag(false);
    MapScreen* map = ShowMap();
    ASSERT_NE(map, nullptr);
    const auto queuedScreen = [&] {
        map->GetMapManager()->GetController().QueueMetaScreen();
        std::string shown;
        Until([&] {
            Engine::Screen* top = Hud::GetInstance().GetTopScreen();
            shown = top != nullptr && Hud::GetInstance().CanShowScreen() ? top->GetClass()->GetName().CStr() : "";
            return shown == "InfiniteLevelInfoScreen" || shown == "InfiniteLevelCompleteScreen";
        });
        if (!shown.empty())
            Hud::GetInstance().GetTopScreen()->HandleBack();
        Until([] {
            return Hud::GetInstance().CanShowScreen()
                && Engine::IsInstanceOf<MapScreen>(Hud::GetInstance().GetTopScreen());
        });
        return shown;
    };
    EXPECT_EQ(queuedScreen(), "InfiniteLevelInfoScreen") << "no entries: the mode's hub";
    m_app->GetComponent<InfiniteLevelManager>()->GetLeaderboard().AddRewardRequest("weekly-1",
                                                                                   Player().GetInfiniteLevelSaveData());
    EXPECT_EQ(queuedScreen(), "InfiniteLevelCompleteScreen") << "an ended week's claim: its results";
}

TEST_F(MapFocusTest, TheGuestBirdTutorialComesFirstOnceItsEventRunsAndItsPacksAreIn)
{
    MapScreen* map = ShowMap();
    ASSERT_NE(map, nullptr);
    GetAppToggles().brindle = true;
    Player().MarkOneTimeTutorialSeen(MapScreen::kMetaTutorial);
    LocalGuestBirdManager& guestBird = *LocalGuestBirdManager::Find();
    struct Case {
        const char* name;
        bool toggle, running;
        int32_t state;
        bool tutorial;
    };
    const Case cases[] = {
        {"the feature is off", false, true, 2, false},
        {"no event", true, false, 2, false},
        {"its packs not in", true, true, 1, false},
        {"shown, and the endless button waits", true, true, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GetAppToggles().localGuestBirds = c.toggle;
        if (c.running)
            LocalEventService::Find()->StartOrExtendEvent("Local_Guest_Bird", 3600, 0);
        else
            LocalEventService::Find()->StopEvent("Local_Guest_Bird");
        guestBird.SetState(c.state);
        map->GainFocus();
        EXPECT_EQ(Player().IsOneTimeTutorialSeen(MapScreen::kGuestBirdTutorial), c.tutorial);
        EXPECT_EQ(MetaButtonShown(), !c.tutorial);
        if (MetaButtonShown())
            MetaButton()->SetVisible(false);
    }
    map->GainFocus();
    EXPECT_TRUE(MetaButtonShown()) << "once seen, the tutorial stops nothing";
    guestBird.SetState(-1);
    LocalEventService::Find()->StopEvent("Local_Guest_Bird");
}

// Back on the map, the guest birds' introduction comes once the loading overlay has gone: a player
// who presses its OK as soon as it shows is heard.
TEST_F(MapFocusTest, TheGuestBirdTutorialShowsOnlyOnceTheMapTakesTouchesSoItsFirstPressCounts)
{
    ASSERT_NE(ShowMap(), nullptr);
    LeaveMap();
    ASSERT_FALSE(HasFatalFailure());
    GetAppToggles().localGuestBirds = true;
    LocalEventService::Find()->StartOrExtendEvent("Local_Guest_Bird", 3600, 0);
    // The event's first step finds the event service once its settings are read; its packs are
    // taken as in.
    LocalGuestBirdManager::ReadSettings(Json::Value(Json::objectValue));
    LocalGuestBirdManager& guestBird = *LocalGuestBirdManager::Find();
    guestBird.SetState(LocalGuestBirdManager::kStateWaiting);
    ASSERT_TRUE(Until([&] { return guestBird.GetState() == LocalGuestBirdManager::kStateWaitingForPacks; }));
    guestBird.SetState(LocalGuestBirdManager::kStateWaitingForUnlock);
    Hud::GetInstance().Enable();
    ASSERT_TRUE(Until([] { return Hud::GetInstance().ShowScreenByClassName("MapScreen") != nullptr; }));
    LocalGuestBirdUnlockTutorialScreen* intro = nullptr;
    ASSERT_TRUE(Until([&] { return (intro = Front<LocalGuestBirdUnlockTutorialScreen>()) != nullptr; }))
        << "the introduction over the map";
    EXPECT_TRUE(Engine::Window::s_instance->CanHandleInput()) << "a press on its OK would be lost";
    intro->OnOkPressed();
    EXPECT_TRUE(Until([&] { return Hud::GetInstance().GetTopScreen() != intro && Hud::GetInstance().CanShowScreen(); }))
        << "its OK leads on";
    guestBird.SetState(LocalGuestBirdManager::kStateCreated);
    LocalEventService::Find()->StopEvent("Local_Guest_Bird");
}

TEST(MapScreensHeadless, RunsOfTheGameDrawTheGatePopupTheAreaUnlockedScreenAndTheCrossPromotion)
{
    // A fresh profile's gate has no time to wait: its confirm button shows. The
    // cross-promotion popup waits for its placement with its close button.
    for (const auto& [screen, buttonY] : {std::pair{"GateScreen", 700}, std::pair{"AreaUnlockedScreen", 730},
                                          std::pair{"CrossPromoScreen", 830}}) {
        Tools::Image image;
        ASSERT_TRUE(Testing::ShootGame(std::string("--screen ") + screen + " --frames 120", image)) << screen;
        const auto at = [&](int _x, int _y) {
            const uint8_t* p = image.At(uint32_t(_x), uint32_t(_y));
            return std::array<int, 3>{p[0], p[1], p[2]};
        };
        // The panel fills the middle; a dark label sits on the button near the bottom.
        const auto panel = at(120, 520);
        EXPECT_GT(panel[0] + panel[1] + panel[2], 150) << screen << ": the popup's panel";
        EXPECT_LT(Testing::DarkestInRow(image, buttonY, 260, 380), 200) << screen << ": the button's label";
    }
}

} // namespace

namespace Kelvane::Fizzgrove {
namespace {

TEST(MapScreensHeadless, TheMapHudLeavesOutTheNewsButtonOfflineAndDrawsTheEventButtons)
{
    // Offline the news feed has no content: no tab stands above the tabs' backing where the
    // news button would (a point there does not match the same point of the settings tab).
    Tools::Image image;
    ASSERT_TRUE(Testing::ShootGame("--screen MapScreen --frames 120", image));
    const auto at = [&](int _x, int _y) {
        const uint8_t* p = image.At(uint32_t(_x), uint32_t(_y));
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const auto settingsTab = at(575, 688);
    const auto newsTab = at(575, 400);
    int difference = 0;
    for (int c = 0; c < 3; ++c)
        difference = std::max(difference, std::abs(newsTab[c] - settingsTab[c]));
    EXPECT_GT(difference, 12) << "a news button's tab is drawn";

    // `--screen MapScreen` runs a double score and a triple swap: a button for each, left of
    // the bottom bar, with its event's icon and its time left along its own bottom.
    const auto doubleScore = at(60, 820);
    const auto tripleSwap = at(220, 820);
    EXPECT_GT(doubleScore[0], doubleScore[1] + 30) << "the double score's orange icon";
    EXPECT_GT(doubleScore[0], doubleScore[2] + 100) << "the double score's orange icon";
    EXPECT_NE(doubleScore, tripleSwap) << "each button its own icon";
    for (const int centre : {75, 235}) {
        int brightest = 0;
        for (int x = centre - 70; x < centre + 70; ++x)
            brightest = std::max(brightest, at(x, 888)[0] + at(x, 888)[1] + at(x, 888)[2]);
        EXPECT_GT(brightest, 700) << "the time left on the button at x " << centre;
    }
}

} // namespace
} // namespace Kelvane::Fizzgrove
