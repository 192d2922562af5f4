/*
 * Runs the level map: it builds the scrolling view, the avatar, the touch handling and the script
 * queue, and decides what the map does next. Update drives the state machine, and while the map is
 * idle and polling it calls NextCommand. That weighs an advert, a pending reward and the queue in
 * this order, and turns to tutorials and popups when the queue is empty. The Queue methods append
 * steps, while the methods that open screens, move the view and play animations carry them out.
 * Handler, queue and machine are linked by plain pointers, so building and teardown follow a fixed
 * order.
 */
#include "source/screens/Map/MapViewController.h"

#include "crosslane/Social/SocialUser.h"
#include "engine/Core/Log.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/EventWantedPigsProperties.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/base/GameHelper.h"
#include "source/gui/TouchInputManager.h"
#include "source/map/MapAvatar.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/MapStreamModel.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/model/WorldProgress.h"
#include "source/map/view/MapPicture.h"
#include "source/map/view/PlayerImageAvatar.h"
#include "source/maphud/Hud.h"
#include "source/screens/ContentScreens/NoConnectionPopup.h"
#include "source/screens/EventEnded/EventCompleteScreen.h"
#include "source/screens/EventReward/EventRewardScreen.h"
#include "source/screens/Loading/LoadingGraphics.h"
#include "source/screens/Map/AreaUnlockedScreen.h"
#include "source/screens/Map/GateScreen.h"
#include "source/screens/Map/MapInterstitial.h"
#include "source/screens/Map/MapScreen.h"
#include "source/screens/MessagingScreen/MessagingFriendsList.h"
#include "source/state/ConnectionManager.h"

#include <algorithm>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

constexpr int32_t kWorldMapId = 1;
// OnTouchDown reacts only while the player's position is on a map from 1 to this one.
constexpr int32_t kMaxMapId = 9;

constexpr int32_t kAnimationPlayOnce = 5;
// Has no entry in SpecialScreenClass, since its screen depends on the type of the reward;
// OpenSpecialScreen branches on it before the lookup.
constexpr int32_t kPendingRewardKind = 24;

// The classes of the queued screens that need no setting up.
const char* QueuedScreenClass(int32_t _kind)
{
    // Null means the kind has no plain class name; ShowQueuedScreen handles the other known kinds
    // before it asks here.
    switch (_kind) {
    case MapViewCommandQueue::eScreen_Update: return "UpdatePopup";
    case MapViewCommandQueue::eScreen_GuestBirdInfo: return "GuestBirdInfoScreen";
    default: return nullptr;
    }
}

// The classes of the special screens, by kind.
const char* SpecialScreenClass(int32_t _kind)
{
    // Kinds without a case, such as 7 or 14, give null, which OpenSpecialScreen answers with
    // eSpecial_Nothing.
    switch (_kind) {
    case 1: return "MessagingFriendsList";
    case 2: return "InviteFriendsScreen";
    case 3: return "MessagingScreen";
    case 4: return "RateAppScreen";
    case 5: return "FacebookScreen";
    case 6: return "NewsScreen";
    case 8: return "GotRewardScreen";
    case 9: return "FeatherScreen";
    case 10: return "NewBoostScreen";
    case 11: return "NewBoostEagleEyeScreen";
    case 12: return "JoinedTheFlockScreen";
    case 13: return "HudTabLayout";
    case 15: return "SamsungOfferScreen";
    case 16: return "SendToFacebook";
    case 21: return "FreeLivesHubScreen";
    case 22: return "EventHubScreen";
    case 23: return "EventCompleteScreen";
    case 25: return "SaleScreenPromotion";
    case 26: return "SaleScreenBundle";
    default: return nullptr;
    }
}

// What opening a special screen marks in the progress logic's screen flags, so
// it is not due again: {flag, value}, or {-1, 0} for nothing.
std::pair<int32_t, uint8_t> SpecialScreenFlag(int32_t _kind)
{
    // The value is written as it stands, so a screen can also clear a flag: kind 4 sets flag 2 to
    // 1, while kind 8 sets flag 5 to 0.
    switch (_kind) {
    case 4: return {2, 1};
    case 5: return {3, 1};
    case 8: return {5, 0};
    default: return {-1, 0};
    }
}

// The screen for the code, opened as the HUD's own buttons open it: the tab menu on the daily
// challenges, the sale popups only while the shop can sell. Null when the router refused.
Engine::Screen* ShowSpecialScreen(int32_t _kind, const char* _name)
{
    Hud& hud = Hud::GetInstance();
    // The three HUD calls below are not asked for a result, so success is read from the top
    // screen: if it is the same one before and after, nothing opened and the answer is null.
    const Engine::Screen* before = hud.GetTopScreen();
    switch (_kind) {
    case TutorialLogic::eMapPopup_DailyChallenges: hud.ShowTabMenu("daily_challenges_button"); break;
    case TutorialLogic::eMapPopup_SalePromotion: hud.ShowSalePromotionScreen(); break;
    case TutorialLogic::eMapPopup_SaleBundle: hud.ShowSaleBundleScreen(); break;
    default: return hud.ShowScreenByClassName(_name);
    }
    Engine::Screen* top = hud.GetTopScreen();
    return top != before ? top : nullptr;
}

void MarkSpecialScreen(int32_t _kind)
{
    const auto [flag, value] = SpecialScreenFlag(_kind);
    // The test must come before the cast, as -1 turned into size_t would be a huge index.
    if (flag >= 0)
        ProgressLogic::GetInstance().GetScreenFlags()[size_t(flag)] = value;
}

WorldProgress* PlayerWorld()
{
    // Null while there is no player, so callers must check before they read progress.
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    return player != nullptr ? &player->GetWorldProgress() : nullptr;
}

} // namespace

MapViewController::MapViewController(IMapController* _mapManager, TouchInputManager* _touchInput, Engine::Node* _host,
                                     const MapStreamModel& _model, const WorldRenderSources& _sources,
                                     int32_t _startMode, float _bottomCover)
    : m_model(_model), m_mapManager(_mapManager), m_touchInput(_touchInput)
{
    // The machine comes first because the handler and the queue keep its pointer. Its constructor
    // already enters the idle state, at a time when this controller has no view, avatar or queue
    // yet.
    m_machine = std::make_unique<MapStateMachine>(this);
    m_touchHandler = std::make_unique<MapTouchHandler>(m_machine.get());
    m_commands = std::make_unique<MapViewCommandQueue>(m_machine.get());
    if (m_touchInput != nullptr)
        m_touchInput->AddTouchHandler(m_touchHandler.get(), kTouchPriority);

    m_view = std::make_unique<WorldRenderView>(this, &m_model, _sources);
    const WorldProgress* world = PlayerWorld();
    const uint32_t count = _sources.world != nullptr ? _sources.world->GetNumLevels(kWorldMapId) : 0;
    const uint32_t highest = world != nullptr ? world->GetLevelReached(kWorldMapId) : 1;
    const uint32_t current = uint32_t(GetCurrentLevel());
    // Mode 0 starts at the current level, other modes at the highest one reached, kept between 1
    // and the number of levels. With 120 levels, 35 reached and 12 current, mode 0 gives 12 and
    // the others 35; without world data the count is 0 and the result is 1.
    const uint32_t start = std::max(1u, std::min(count, _startMode != 0 ? highest : current));
    m_view->AttachTo(_host);
    SetBottomCover(_bottomCover);
    if (const LevelTileInfo* level = m_model.FindLevelTile(start); level != nullptr && level->tile != nullptr) {
        // The negative of GetOffsetShowing for the same level. A tile at y 1000 with the level at
        // y 200 gives -1200 less the margin.
        const float scroll = -level->tile->position.y - level->position.y - kStartLevelMargin;
        m_view->SetScroll(scroll);
        // Centres one tile before the level's own: index 5 gives 4, and index 0 stays 0 so that it
        // never falls below the first tile.
        m_view->CentreOnTile(level->tile->index > 0 ? level->tile->index - 1 : 0);
        m_view->UpdateParallax(scroll);
    }

    m_avatar = std::make_unique<PlayerImageAvatar>(kAvatarPictureId);
    m_view->GetAvatarLayer()->AddChild(m_avatar->GetNode().Get());
    LoadAvatarPicture();
    RefreshWantedPigMarker();
    if (ProgressLogic::GetInstance().HasPlayer())
        ProgressLogic::GetInstance().SavePlayer();
    // SetViewOffset negates the offset again, so this snap aims at the scroll the view already
    // has: scroll -1500 becomes offset 1500 and then -1500. It also leaves the idle state, so
    // Update starts no command until the snap is over.
    m_machine->SnapTo(0.0f, -m_view->GetScroll());

    // In modes 1 and 4 the avatar stands on the current level although the view starts at the
    // highest one. With 12 current and 13 reached, the view shows 13 and the avatar waits on 12,
    // from where QueueMoveToNextLevel can walk it on.
    const uint32_t avatarLevel = _startMode == 1 || _startMode == 4 ? current : start;
    m_avatar->SetPosition(GetLevelPoint(avatarLevel));
    m_avatar->SetLevelNumber(int32_t(avatarLevel));
    // Connected last, because the two handlers use the view and the avatar.
    ProgressLogic::GetInstance().GetLevelUnlockedChannel().Connect({this, &MapViewController::OnLevelUnlocked});
    ConnectionManager::GetInstance().onConnectionCompleted.Connect({this, &MapViewController::OnSignInChanged});
}

MapViewController::~MapViewController()
{
    // Disconnected first, so no signal reaches the controller while its parts are being taken
    // down.
    ProgressLogic::GetInstance().GetLevelUnlockedChannel().Disconnect({this, &MapViewController::OnLevelUnlocked});
    ConnectionManager::GetInstance().onConnectionCompleted.Disconnect({this, &MapViewController::OnSignInChanged});
    // The animation, the marker and the avatar sit on a layer of the view, so they go before the
    // view does.
    StopMapAnimation();
    if (m_wantedPigMarker != nullptr)
        m_wantedPigMarker->RemoveFromMap();
    m_wantedPigMarker.reset();
    m_avatar.reset();
    // The input manager was given a plain pointer, so the handler is taken out before it is
    // destroyed.
    if (m_touchInput != nullptr)
        m_touchInput->RemoveTouchHandler(m_touchHandler.get());
    m_view->Detach();
    m_view.reset();
    m_touchHandler.reset();
    m_commands.reset();
    // Goes after the handler and the queue, which point at it. Its destructor still calls Exit on
    // the current state, and by then the view, avatar and queue are gone, so an Exit must not
    // depend on them.
    m_machine.reset();
}

MovablePlayerAvatar* MapViewController::GetPlayerAvatar() const
{
    return m_avatar.get();
}

void MapViewController::LoadAvatarPicture()
{
    m_avatar->LoadImage("");
    const ConnectionManager& connection = ConnectionManager::GetInstance();
    // Without a connection there is no user, and the method ends after the first LoadImage above.
    const std::shared_ptr<Crosslane_Legacy::SocialUser> user =
        connection.IsConnected() ? connection.GetSocialUser() : nullptr;
    if (user == nullptr)
        return;
    const uint32_t size = GameHelper::GetProfilePictureSize();
    // The size packs two 16-bit numbers, the first argument in the low half: 0x00C80064 gives 100
    // and 200.
    m_avatar->LoadImage(user->GetPictureUrl(int32_t(size & 0xFFFF), int32_t(size >> 16)));
}

void MapViewController::OnSignInChanged(int32_t /*_state*/, int32_t /*_friendsFetched*/)
{
    // The arguments are not needed, since LoadAvatarPicture asks the connection manager for the
    // present state.
    LoadAvatarPicture();
}

void MapViewController::Update(float _dt)
{
    // Runs first, so a state that returns to idle in this tick can be followed by the next command
    // in the same tick.
    m_machine->Update(_dt);
    // A negative time is raised to 0 before the cast, because converting a negative float to an
    // unsigned type is undefined. Fractions are dropped: 16.7 counts as 16.
    m_avatar->Update(uint32_t(std::max(_dt, 0.0f)));
    if (m_wantedPigMarker != nullptr)
        m_wantedPigMarker->Update(uint32_t(std::max(_dt, 0.0f)));
    // Only the idle map looks for work: a step entered directly runs to its end.
    if (m_polling && m_machine->IsInUserInteraction())
        NextCommand();
    // Comes last, so it works with the scroll left by whatever ran above.
    m_view->UpdateVisibleTiles();
}

// Starts at most one piece of work for each call. Turning m_polling off stops Update from asking
// again while that work runs, and the branch for an empty queue turns it back on.
void MapViewController::NextCommand()
{
    // Nothing is decided while a screen moves in or out: the caller asks again.
    if (!Hud::GetInstance().CanShowScreen())
        return;
    TutorialLogic& tutorials = ProgressLogic::GetInstance().GetTutorialLogic();
    if (tutorials.ConsumeLevelQuitFlag()) {
        m_polling = false;
        m_machine->ShowInterstitialAdvert();
        return;
    }
    // Rewards go ahead of the script: with two commands queued and a reward to show, the reward
    // opens and both commands stay in the queue.
    if (HasShowablePendingReward()) {
        m_polling = false;
        m_machine->ShowSpecialScreen(kPendingRewardKind);
        return;
    }
    if (m_commands->IsEmpty()) {
        // Set before the tutorial check, so polling stays on during a tutorial and Update asks
        // again once the map is idle.
        m_polling = true;
        if (const int32_t tutorial = tutorials.GetMapTutorial(); tutorial != 0) {
            m_machine->ShowMapTutorial(tutorial, true);
            return;
        }
        const int32_t kind = tutorials.SelectMapPopup();
        // A pending reward the map cannot show would otherwise be chosen at every idle moment.
        if (kind == 0 || (kind == kPendingRewardKind && !HasShowablePendingReward())) {
            // Nothing to do, so the map goes idle; if it is idle already, this call changes
            // nothing.
            m_machine->EnterUserInteraction();
            return;
        }
        // Unlike a tutorial, a popup switches polling off, so the map does not look for more work
        // until NextCommand is called again.
        m_polling = false;
        Hud::GetInstance().SetMapPopupActive(true);
        m_machine->ShowSpecialScreen(kind);
        return;
    }
    // The queued script waits until the loading overlay has gone.
    if (LoadingGraphics::GetInstance().IsShown())
        return;
    m_polling = false;
    // Only the front command runs; the one behind it waits for another call of NextCommand.
    m_commands->RunNext();
}

IMapViewStateOwner::eSpecialResult MapViewController::OpenSpecialScreen(int32_t _kind, Engine::Screen*& _shown)
{
    // Cleared first, so a path that opens nothing leaves the caller with null.
    _shown = nullptr;
    if (_kind == kPendingRewardKind)
        return OpenPendingRewardScreen(_shown);
    if (_kind == TutorialLogic::eMapPopup_EventComplete)
        return OpenEventCompleteScreen(_shown);
    const char* name = SpecialScreenClass(_kind);
    if (name == nullptr)
        return eSpecial_Nothing;
    _shown = ShowSpecialScreen(_kind, name);
    // A known screen that did not open is answered with retry, which keeps it apart from a kind
    // that has no screen.
    if (_shown == nullptr)
        return eSpecial_Retry;
    // The map offers friends lives to send.
    if (auto* friends = dynamic_cast<MessagingFriendsList*>(_shown))
        friends->SetMode(MessagingFriendsList::eMode_SendLives);
    // Marked only once the screen is up, so a refused one stays due.
    MarkSpecialScreen(_kind);
    return eSpecial_Shown;
}

IMapViewStateOwner::eSpecialResult MapViewController::OpenEventCompleteScreen(Engine::Screen*& _shown)
{
    // Asked before the events are touched, so an ended local event is not collected while the HUD
    // is busy.
    if (!Hud::GetInstance().CanShowScreen())
        return eSpecial_Retry;
    const EventService* events = EventService::Find();
    Engine::SharedPtr<EventProperties> ended = events != nullptr ? events->GetCurrentEvent() : nullptr;
    // An event that is still running counts as none here; only one whose time is over gets the
    // screen.
    if (ended != nullptr && ended->GetStateIndex() != EventProperties::kStateTimeOver)
        ended = nullptr;
    if (ended == nullptr) {
        // An ended local event has no screen of its own: collecting it lets its packs go.
        if (LocalEventService* local = LocalEventService::Find(); local != nullptr && local->HasEndedEvents())
            local->PopEndedEvent();
        return eSpecial_Nothing;
    }
    _shown = EventCompleteScreen::ShowFor(ended);
    return _shown != nullptr ? eSpecial_Shown : eSpecial_Retry;
}

bool MapViewController::HasShowablePendingReward() const
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    const PendingEventReward* first = player != nullptr ? player->GetFirstPendingEventReward() : nullptr;
    // Only the remembered reward is held back, and it is compared by value. As soon as another
    // reward is first in line, the answer is true again.
    return first != nullptr && !(m_unshowableReward && *m_unshowableReward == *first);
}

IMapViewStateOwner::eSpecialResult MapViewController::OpenPendingRewardScreen(Engine::Screen*& _shown)
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    const PendingEventReward* first = player != nullptr ? player->GetFirstPendingEventReward() : nullptr;
    if (first == nullptr)
        return eSpecial_Nothing;
    // Weekly infinite levels and both guest bird types have fixed screens. Other types get null
    // here and use the event reward screen, provided a key for the reward is found.
    const char* name = first->type == PendingEventReward::kInfiniteLevelWeekly ? "InfiniteLevelCompleteScreen"
                       : first->type == PendingEventReward::kLocalGuestBirdTier
                               || first->type == PendingEventReward::kLocalGuestBirdBundle
                           ? "GuestBirdInfoScreen"
                           : nullptr;
    if (name != nullptr)
        _shown = Hud::GetInstance().ShowScreenByClassName(name);
    else if (!EventRewardScreen::GetKeyForPendingReward().IsEmpty())
        _shown = EventRewardScreen::ShowForPendingReward();
    if (_shown == nullptr) {
        // Kept for a screen that can show it; the map stops asking for it meanwhile.
        m_unshowableReward = *first;
        Engine::LogError(("map: no screen shows a pending reward of type " + std::to_string(first->type)).c_str());
    }
    // Answered even if _shown is still null, so callers must check the pointer. A retry would only
    // meet the same reward again.
    return eSpecial_Shown;
}

bool MapViewController::ShowInterstitialAdvert()
{
    return MapInterstitial::Show() != nullptr;
}

void MapViewController::OnInterstitialFinished()
{
    // NextCommand turned polling off before the advert, so Update would not ask; the next step is
    // fetched from here.
    NextCommand();
}

void MapViewController::OnLevelNodeClicked(int32_t _mapId, uint32_t /*_areaId*/, uint32_t _levelNumber)
{
    const WorldProgress* world = PlayerWorld();
    if (world == nullptr)
        return;
    // The location moves before the lock is checked: tapping a locked level makes it the current
    // one, but it is not selected.
    SetLocation(_mapId, int32_t(_levelNumber));
    if (world->IsLevelLocked(_mapId, _levelNumber))
        return;
    m_mapManager->OnLevelSelected(int32_t(_levelNumber));
}

void MapViewController::OnTouchDown(const Engine::Vec2& _position)
{
    const WorldProgress* world = PlayerWorld();
    const LevelPosition position = world != nullptr ? world->GetPosition() : LevelPosition{};
    // A position off the known maps, or without a positive level number, means the touch is
    // ignored.
    if (position.mapId < 1 || position.mapId > kMaxMapId || position.levelNumber <= 0)
        return;
    m_pressedNode = nullptr;
    for (WorldRenderView::TileView* tile : m_view->GetActiveTileViews()) {
        for (const auto& [number, node] : tile->levelNodes) {
            // HitTest works in the node's own coordinates, so the touch is taken back through the
            // inverse of the node's world transform.
            const Engine::Vec2 local = node->GetWorldTransform().GetInverse().TransformPoint(_position);
            if (node->HitTest(local)) {
                m_pressedNode = node;
                break;
            }
        }
        // The break above leaves only the inner loop; this one ends the search over the tiles, so
        // the first node hit wins.
        if (m_pressedNode != nullptr)
            break;
    }
    if (m_pressedNode != nullptr)
        m_pressedNode->OnTouchDown();
}

void MapViewController::OnTouchDragged(const Engine::Vec2& /*_position*/)
{
    if (m_pressedNode == nullptr)
        return;
    // One drag is enough to cancel the press, so the release that ends a scroll finds no node and
    // taps nothing.
    m_pressedNode->OnTouchCancelled();
    m_pressedNode = nullptr;
}

void MapViewController::OnTouchReleased(const Engine::Vec2& /*_position*/)
{
    MapWidget* pressed = m_pressedNode;
    // Cleared before OnTapped, so whatever the tap sets off finds no press in progress.
    m_pressedNode = nullptr;
    if (pressed != nullptr)
        pressed->OnTapped();
}

void MapViewController::SetBottomCover(float _pixels)
{
    // Converts screen pixels to map units: 120 pixels at scale 0.5 make an inset of 240. A scale
    // of 0 or less is skipped, which avoids the division and keeps the old inset.
    if (m_view->GetScale() > 0.0f)
        m_view->SetBottomInset(_pixels / m_view->GetScale());
}

void MapViewController::SetViewOffset(const Engine::Vec2& _offset)
{
    // The map scrolls only vertically here: x is ignored, and y changes its sign.
    m_view->SetScroll(-_offset.y);
}

void MapViewController::SetLocation(int32_t _mapId, int32_t _level)
{
    if (ProgressLogic::GetInstance().HasPlayer())
        ProgressLogic::GetInstance().SetCurrentLocation(_mapId, _level);
}

// Answers false only when a screen did not open. A request that can never be met, such as an
// unknown kind or an area without a gate, is logged and answers true, so that it counts as done.
bool MapViewController::ShowQueuedScreen(int32_t _kind, const int32_t* _data)
{
    Hud& hud = Hud::GetInstance();
    switch (_kind) {
    case MapViewCommandQueue::eScreen_None: return true;
    case MapViewCommandQueue::eScreen_LevelInfo:
        if (!hud.CanShowScreen())
            return false;
        // The level comes from the current location, which PushLevelInfo sets in the command
        // before this one.
        m_mapManager->OnLevelSelected(GetCurrentLevel());
        return true;
    case MapViewCommandQueue::eScreen_Gate: {
        const AreaTileInfo* area = _data != nullptr ? m_model.FindAreaTile(uint32_t(*_data)) : nullptr;
        if (area == nullptr || !area->gate) {
            Engine::LogError(("the map has no gate in area " + std::to_string(_data ? *_data : 0)
                              + "; no gate popup shows").c_str());
            return true;
        }
        GateScreen* gate = hud.ShowPopup<GateScreen>();
        if (gate == nullptr)
            return false;
        gate->SetGate(area->gate);
        return true;
    }
    case MapViewCommandQueue::eScreen_NoConnection: {
        // The storage-space warning: the popup's failed-new-content text.
        NoConnectionPopup* popup = hud.ShowPopup<NoConnectionPopup>();
        if (popup == nullptr)
            return false;
        popup->Setup(1, 3, true);
        return true;
    }
    case MapViewCommandQueue::eScreen_Meta: return MapScreen::OpenMetaScreen() != nullptr;
    case MapViewCommandQueue::eScreen_AreaUnlocked: {
        AreaUnlockedScreen* unlocked = hud.ShowPopup<AreaUnlockedScreen>();
        if (unlocked == nullptr)
            return false;
        unlocked->SetAreaId(_data != nullptr ? *_data : 0);
        return true;
    }
    default: break;
    }
    const char* name = QueuedScreenClass(_kind);
    if (name == nullptr) {
        Engine::LogError(("the map has no screen of kind " + std::to_string(_kind) + " to show").c_str());
        return true;
    }
    return hud.ShowScreenByClassName(name) != nullptr;
}

int32_t MapViewController::GetCurrentLevel() const
{
    const WorldProgress* world = PlayerWorld();
    // Only positions on the world map count: a player on map 3 gets level 1, as does a missing
    // player.
    if (world == nullptr || world->GetPosition().mapId != kWorldMapId || world->GetPosition().levelNumber <= 0)
        return 1;
    return world->GetPosition().levelNumber;
}

Engine::Vec2 MapViewController::GetLevelPoint(uint32_t _level) const
{
    const LevelTileInfo* level = m_model.FindLevelTile(_level);
    // The origin stands for an unknown level, so callers that must tell the two apart look the
    // level up first.
    if (level == nullptr || level->tile == nullptr)
        return Engine::Vec2(0.0f, 0.0f);
    // Level positions are relative to their tile: a tile at (0, 1000) and a level at (40, 200)
    // give (40, 1200).
    return level->tile->position + level->position;
}

void MapViewController::QueueMoveToNextLevel()
{
    const int32_t level = GetCurrentLevel();
    // Past the last level of the model nothing is queued and the attract effect stays where it is.
    if (m_model.FindLevelTile(uint32_t(level + 1)) == nullptr)
        return;
    // The effect moves to the next level when the walk is queued, not when it runs. A level may
    // have no graphics node, hence the null checks.
    if (MapLevelGraphicsNode* node = m_view->GetLevelGraphicsNode(uint32_t(level)); node && node->IsAttractAttached())
        node->DetachAttract();
    if (MapLevelGraphicsNode* node = m_view->GetLevelGraphicsNode(uint32_t(level + 1)); node && !node->IsAttractAttached())
        node->AttachAttract();
    // The start point is where the avatar stands now, at the time of queuing. From level 12 the
    // script walks to 13, sets the location to 13 and opens its information.
    m_commands->PushMoveAvatar(m_avatar.get(), {m_avatar->GetPosition(), GetLevelPoint(uint32_t(level + 1))},
                               kAvatarWalkMs);
    m_commands->PushLevelInfo(level + 1);
}

void MapViewController::QueueAreaUnlockedThenMove(int32_t _areaId)
{
    m_commands->PushAreaUnlocked(_areaId);
    QueueMoveToNextLevel();
}

void MapViewController::QueueGateScreen()
{
    const WorldProgress* world = PlayerWorld();
    const int32_t area = world != nullptr ? world->GetPosition().areaId : 0;
    m_commands->PushGateScreen(area);
    // Queued directly behind the popup, so the gate is looked at before any step that is pushed
    // later.
    m_commands->PushFollowGatePopup(area);
}

void MapViewController::OnGatePopupClosed(int32_t _areaId)
{
    const AreaTileInfo* area = m_model.FindAreaTile(uint32_t(_areaId));
    // The gate's state is read only now, after the popup, which may have changed it.
    if (area != nullptr && area->gate && area->gate->state == 2)
        QueueGateOpened(_areaId);
}

void MapViewController::QueueGateOpened(int32_t _areaId)
{
    const uint32_t level = GetLevelBehindGate(_areaId);
    // Without a level behind the gate the whole sequence is left out, including the animation.
    if (level == 0)
        return;
    // The pan comes first so that the animation plays in view. The walk goes to the level after
    // the current one, which is the level behind the gate if the player stands on the area's last
    // level.
    m_commands->PushPanTo(GetOffsetShowing(level), kGatePanMs);
    m_commands->PushGateUnlockedAnimation(_areaId);
    QueueMoveToNextLevel();
}

uint32_t MapViewController::GetLevelBehindGate(int32_t _areaId) const
{
    const AreaTileInfo* area = m_model.FindAreaTile(uint32_t(_areaId));
    // An area whose last level is 45 gives 46 if the map has that level. Zero means there is none,
    // so callers must test for it.
    if (area == nullptr || area->lastLevel == 0 || m_model.FindLevelTile(area->lastLevel + 1) == nullptr)
        return 0;
    return area->lastLevel + 1;
}

Engine::Vec2 MapViewController::GetOffsetShowing(uint32_t _level) const
{
    // SetViewOffset negates this, which puts the level where the constructor's starting scroll
    // would.
    return Engine::Vec2(0.0f, GetLevelPoint(_level).y + kStartLevelMargin);
}

bool MapViewController::PlayMapAnimation(eAnimation _animation, int32_t _subject)
{
    // Removes an earlier animation first, so m_animation never loses track of a node that is still
    // on the layer.
    StopMapAnimation();
    const bool gate = _animation == eAnimation_GateUnlocked;
    // _subject is an area id and matters only for a gate; the other animation plays over the
    // current level.
    const uint32_t level = gate ? GetLevelBehindGate(_subject) : uint32_t(GetCurrentLevel());
    if (level == 0 || m_model.FindLevelTile(level) == nullptr)
        return false;
    Engine::FlashAnimationData* data = FindMapTimeline(gate ? kGateUnlockedAnimationId : kHardLevelAnimationId);
    if (data == nullptr)
        return false;
    m_animation = Engine::SharedPtr<Engine::Node>(new Engine::FlashPlayerNode(data, kAnimationPlayOnce, nullptr, true));
    m_animation->SetPosition(GetLevelPoint(level));
    m_view->GetAvatarLayer()->AddChild(m_animation.Get());
    return true;
}

void MapViewController::StopMapAnimation()
{
    // The node is taken off its parent before the reference is dropped, and it may have no parent
    // any more.
    if (m_animation && m_animation->GetParent() != nullptr)
        m_animation->GetParent()->RemoveChild(m_animation.Get());
    m_animation = Engine::SharedPtr<Engine::Node>();
}

void MapViewController::OnGateUnlockedShown(int32_t _areaId)
{
    const uint32_t level = GetLevelBehindGate(_areaId);
    WorldProgress* world = PlayerWorld();
    if (level == 0 || world == nullptr)
        return;
    // Makes a second call harmless to progress, since a level that is already open is not unlocked
    // again.
    if (world->IsLevelLocked(kWorldMapId, level)) {
        LevelPosition position;
        position.mapId = kWorldMapId;
        // UnlockNextLevel is given the level before the one to open: for level 46 the position
        // says 45.
        position.levelNumber = int32_t(level - 1);
        ProgressLogic::GetInstance().UnlockNextLevel(position);
        ProgressLogic::GetInstance().SavePlayer();
    }
    // Also runs when the level was open already, so its node shows the present state either way.
    m_view->RefreshLevelGraphicsNode(kWorldMapId, level);
}

void MapViewController::RefreshWantedPigMarker()
{
    auto* wanted = GetCurrentEventAs<EventWantedPigsProperties>("Wanted_Pigs");
    // Covers both a missing event and one that is not active: a marker left from before is taken
    // off the map and deleted.
    if (wanted == nullptr || wanted->GetStateIndex() != EventProperties::kStateActive) {
        if (m_wantedPigMarker != nullptr)
            m_wantedPigMarker->RemoveFromMap();
        m_wantedPigMarker.reset();
        return;
    }
    const int32_t level = wanted->SelectWantedPigLevel(false);
    if (level <= 0 || m_model.FindLevelTile(uint32_t(level)) == nullptr)
        return;
    // Created the first time it is needed and added to the layer once; later calls only move it.
    if (m_wantedPigMarker == nullptr) {
        m_wantedPigMarker = std::make_unique<WantedPigMapMarker>();
        m_view->GetAvatarLayer()->AddChild(m_wantedPigMarker->GetNode().Get());
    }
    m_wantedPigMarker->SetPosition(GetLevelPoint(uint32_t(level)));
}

void MapViewController::OnLevelUnlocked(int32_t _mapId, uint32_t _level)
{
    // Only the one level's node is refreshed, so the rest of the view stays as it is.
    m_view->RefreshLevelGraphicsNode(_mapId, _level);
}

} // namespace Kelvane::Fizzgrove
