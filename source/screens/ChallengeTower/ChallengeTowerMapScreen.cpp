/*
 * Builds the scrolling tower map for the running event, keeps it in step with the player's
 * progress and opens the popups for levels, the grand prize and won rewards. Build runs when the
 * transition in is done, and again through Rebuild after a cloud merge. Update drives the rest:
 * the event's end, the delayed unlock of level 1, queued rewards, the pending action and the
 * closing of the loading overlay. m_state is 1 from the start of the transition, 2 when it is done
 * and 3 once the overlay's closing has been handled.
 */
#include "source/screens/ChallengeTower/ChallengeTowerMapScreen.h"

#include "engine/Core/FrameClock.h"
#include "engine/Core/Log.h"
#include "engine/Core/Platform.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/Scenegraph/Window.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/SpecialEvent/ChallengeTowerMapReader.h"
#include "source/SpecialEvent/EventChallengeTowerProperties.h"
#include "source/SpecialEvent/EventService.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/audio/AudioManager.h"
#include "source/game/base/GameHelper.h"
#include "source/gui/Button.h"
#include "source/gui/ImageFileIcon.h"
#include "source/map/AnimatedDecorations.h"
#include "source/map/MapAvatar.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/model/WorldProgress.h"
#include "source/map/view/MapPicture.h"
#include "source/maphud/Hud.h"
#include "source/screens/ChallengeTower/ChallengeTowerLevelNode.h"
#include "source/screens/ChallengeTower/ChallengeTowerMapChest.h"
#include "source/screens/ChallengeTower/TowerPopups.h"
#include "source/screens/Loading/LoadingGraphics.h"
#include "source/screens/Map/MapViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(ChallengeTowerMapScreen);

namespace {

constexpr float kLevelNodeScale = 1.25f;
// The tiles are WebP files drawn at the tower's placeholder scale.
constexpr int32_t kTileScaleIndex = 3;
// Names the event both when looking up the running one and when reading the collected prizes from
// the player's save data.
constexpr const char* kTowerEvent = "Challenge_Tower";
// The chest decoration stands for the grand prize; its open form is drawn by the chest itself.
constexpr const char* kChestImage = "map_ChestGold.png";
constexpr const char* kOpenChestImage = "map_ChestGold_open.png";
constexpr int32_t kDecorationLoop = 2;
constexpr float kAvatarRise = 100.0f;
// Made on the first build and kept, as the design scale of that build.
float s_avatarOffset = -1.0f;

Engine::String Decimal(int64_t _value)
{
    return Engine::String(std::to_string(_value).c_str());
}

// Dereferences the player, so one must exist. The result may be null, which the callers check.
MapProgress* TowerProgress()
{
    return ProgressLogic::GetInstance().GetPlayer()->GetWorldProgress().GetMapProgress(kChallengeTowerMapId);
}

bool IsUnlocked(MapProgress* _progress, uint32_t _level)
{
    // The order of the tests matters: the progress is checked for null before use, and level 0,
    // which is what a name without a number parses to, is turned away before the look-up.
    return _progress != nullptr && _level >= 1 && !_progress->GetLevelProgress(_level)->isLocked;
}

bool IsPrizeCollected(int32_t _prize)
{
    const std::vector<int32_t> collected =
        ProgressLogic::GetInstance().GetPlayer()->GetEventSaveDataService().GetRewardTiersCollected(kTowerEvent);
    return std::find(collected.begin(), collected.end(), _prize) != collected.end();
}

Engine::TextureDrawer* Picture(uint32_t _id)
{
    return Engine::TextureDrawer::Create(_id, 4.0f, 0, -1, true);
}

} // namespace

ChallengeTowerMapScreen::ChallengeTowerMapScreen()
    : MapScreenScroller(float(Engine::GetScreenWidth()), float(Engine::GetScreenHeight()))
{
    SetKind(uint32_t(kScreenId));
    // The timer reports through this listener when it runs out; the destructor removes the same
    // pair.
    m_unlockTimer.GetExpiryChannel().AddListener(this, &ChallengeTowerMapScreen::OnUnlockTimer);
}

ChallengeTowerMapScreen::~ChallengeTowerMapScreen()
{
    // The player, the reward popup and the window own the signals this screen listens to and can
    // outlive it, so each connection still open is cut here. Otherwise a later signal would call
    // into a destroyed screen.
    ConnectProfile(false);
    if (m_rewardClosedSignal != nullptr)
        m_rewardClosedSignal->Disconnect({this, &ChallengeTowerMapScreen::OnChestRewardClosed});
    if (m_rebuildWaiting && Engine::Window::s_instance != nullptr)
        Engine::Window::s_instance->OnTransitionsFinished.Disconnect({this, &ChallengeTowerMapScreen::Rebuild});
    m_unlockTimer.GetExpiryChannel().RemoveListener(this, &ChallengeTowerMapScreen::OnUnlockTimer);
}

void ChallengeTowerMapScreen::GoToWorldMap()
{
    Hud::GetInstance().ShowScreenByClassName("MapScreen");
}

void ChallengeTowerMapScreen::OnTransitionInStarted()
{
    m_state = 1;
    LoadingGraphics& overlay = LoadingGraphics::GetInstance();
    // The overlay may already be up from the screen before; it is then left as it is. Update
    // closes it once the transition is done.
    if (!overlay.IsShown())
        overlay.Show();
    MapScreenScroller::OnTransitionInStarted();
}

void ChallengeTowerMapScreen::OnTransitionInDone()
{
    AudioManager::GetInstance().PlayMusic(kMusicTrack);
    GameHelper::UnloadCrossPromoTextures();
    auto* tower = GetCurrentEventAs<EventChallengeTowerProperties>(kTowerEvent);
    if (tower == nullptr) {
        // Shown only while the event runs; one that ended in between leaves for the world map.
        Engine::LogError("ChallengeTowerMapScreen: no challenge tower event is running; back to the world map");
        // The world map action waits in Update until the overlay is gone, and the overlay is
        // closed only from state 2. Without that state the screen would stay behind the overlay
        // and never leave.
        MapScreenScroller::OnTransitionInDone();
        m_pendingAction = kActionWorldMap;
        m_state = 2;
        return;
    }
    Build(*tower);
    // Back from the tower's last level won: its grand prize is queued here and shown at once.
    ProgressLogic::GetInstance().GetPlayer()->GrantEventRewards(*tower);
    // Connected after Build, so a merge that arrives finds m_eventProperties set and Rebuild has
    // an event to build from.
    ConnectProfile(true);
    MapScreenScroller::OnTransitionInDone();
    m_state = 2;
}

void ChallengeTowerMapScreen::OnTransitionOutDone()
{
    // Disconnected before the nodes go, so a cloud merge does not build the map again while it is
    // off screen. A rebuild still waiting for the window finds m_eventProperties null and does
    // nothing.
    ConnectProfile(false);
    MapScreenScroller::OnTransitionOutDone();
    Clear();
    m_eventProperties = nullptr;
}

void ChallengeTowerMapScreen::ConnectProfile(bool _connect)
{
    // Repeated calls with the same value do nothing, so the handler is connected at most once and
    // the destructor may disconnect again after OnTransitionOutDone. Without a player there is no
    // signal to reach, and the flag keeps its value.
    if (_connect == m_profileConnected || !ProgressLogic::GetInstance().HasPlayer())
        return;
    Crosslane_Legacy::Signal0& merged = ProgressLogic::GetInstance().GetPlayer()->onCloudLoaded;
    if (_connect)
        merged.Connect({this, &ChallengeTowerMapScreen::OnProfileChanged});
    else
        merged.Disconnect({this, &ChallengeTowerMapScreen::OnProfileChanged});
    m_profileConnected = _connect;
}

void ChallengeTowerMapScreen::Clear()
{
    for (Engine::SharedPtr<Engine::Node>* container : {&m_tiles, &m_levels, &m_decorations}) {
        // The container is taken out of the tree before the pointer is dropped; clearing the
        // pointer alone would leave the old nodes on the map under the new ones.
        if (*container && (*container)->GetParent() != nullptr)
            (*container)->RemoveFromParent();
        *container = nullptr;
    }
    if (m_avatar) {
        if (Engine::Node* node = m_avatar->GetNode().Get(); node != nullptr && node->GetParent() != nullptr)
            node->RemoveFromParent();
        m_avatar.reset();
    }
    // Stopped so that an unlock started for the old nodes does not fire after them. Build starts
    // it again if level 1 is still locked.
    m_unlockTimer.Stop();
    m_mapReader.reset();
}

void ChallengeTowerMapScreen::AddDecoration(const ChallengeTowerDecoration& _decoration, const Engine::Node& _tile,
                                            float _scale)
{
    Engine::Node* node = nullptr;
    uint32_t animationId = 0;
    // Skipped before a node is made: when the chest is open, the branch below draws the open
    // picture at the closed chest's place.
    if (_decoration.imageName == kOpenChestImage)
        return;
    if (_decoration.imageName == kChestImage) {
        // Open once the prize of the current mode is collected.
        if (IsPrizeCollected(EventChallengeTowerProperties::GetCurrentPrize())) {
            node = Picture(kOpenChestId);
        } else {
            auto* chest = new ChallengeTowerMapChest(kChestAnimationId);
            chest->GetButton()->m_clickSignal.Connect({this, &ChallengeTowerMapScreen::OnChestPressed});
            node = chest;
        }
    } else if (FindAnimatedDecoration(_decoration.imageId, animationId) && FindMapTimeline(animationId) != nullptr) {
        // An animated version is used only when its timeline is loaded; otherwise the still
        // picture is drawn.
        auto* animation = new Engine::FlashPlayerNode(FindMapTimeline(animationId), kDecorationLoop, nullptr, true);
        // Speeds run from 0.75 to 1.65 in steps of 0.1, so equal decorations do not move in step.
        animation->SetSpeed(0.75f + 0.1f * float(std::rand() % 10));
        node = animation;
    } else {
        node = Picture(_decoration.imageId);
    }
    node->SetScaleX(_decoration.scaleX * _scale);
    node->SetScaleY(_decoration.scaleY * _scale);
    const Engine::Vec3& at = _tile.GetTransform()->GetPosition();
    // Offsets are in design units from the tile's position. With the tile at (300, 800), an offset
    // of (40, -20) and scale 0.5, the node lands at (320, 790).
    node->SetPosition(Engine::Vec2(at.x + _decoration.x * _scale, at.y + _decoration.y * _scale));
    m_decorations->AddChild(node);
}

void ChallengeTowerMapScreen::Build(EventChallengeTowerProperties& _event)
{
    // Must come before the reader is fetched, since Clear also resets m_mapReader.
    Clear();
    m_eventProperties = Engine::SharedPtr<EventProperties>(&_event);
    m_mapReader = _event.GetMapReader();
    const float width = float(Engine::GetScreenWidth());
    const float height = float(Engine::GetScreenHeight());
    const float scale = width / kDesignWidth;
    // The tower is centred on the screen's middle; the range is the overhang either way.
    const float overhang = std::fabs((height - kTileCount * kTileHeight * scale) / 2.0f);
    // For a screen 1000 high and a scaled tower 3000 high the overhang is 1000. The tower then
    // spans y from -1000 to 2000, and the scroll range is -1000 to 1000.
    m_maxScrollY = overhang;
    m_minScrollY = -overhang;
    SetScrollRange(m_minScrollY, m_maxScrollY);
    GameHelper::LoadMapResourcePacks();

    // Tiles come first because decorations and levels look up their tile here and take its
    // position. The order also sets the layers: tiles, decorations, levels, then the avatar.
    m_tiles = Engine::SharedPtr<Engine::Node>(new Engine::Node());
    AddChild(m_tiles.Get());
    for (int32_t i = 0; i < kTileCount; ++i) {
        // Tiles are named from "1", matching the tile numbers that the map reader gives for
        // decorations and levels.
        auto* tile = new ImageFileIcon(Decimal(i + 1));
        tile->SetExtents(Engine::Rect{-kDesignWidth / 2, -kTileHeight / 2, kDesignWidth / 2, kTileHeight / 2});
        tile->SetFile(m_mapReader->GetTileTexturePath(i + 1), true, kTileScaleIndex);
        // Tile 1 has its lower edge at height + overhang, the bottom of the tower, and each
        // further tile sits one scaled tile height higher.
        tile->SetPosition(Engine::Vec2(width / 2, height + overhang - kTileHeight / 2 * scale - kTileHeight * scale * i));
        tile->SetScale(scale);
        m_tiles->AddChild(tile);
    }

    m_decorations = Engine::SharedPtr<Engine::Node>(new Engine::Node());
    AddChild(m_decorations.Get());
    for (uint32_t i = 0; i < m_mapReader->GetDecorationCount(); ++i) {
        const ChallengeTowerDecoration decoration = m_mapReader->GetDecoration(i);
        if (Engine::Node* tile = m_tiles->FindChild(Decimal(decoration.tile)))
            AddDecoration(decoration, *tile, scale);
        else
            Engine::LogError(("ChallengeTowerMapScreen: decoration " + std::string(decoration.imageName.CStr())
                              + " is on tile " + std::to_string(decoration.tile) + ", which the tower has not")
                                 .c_str());
    }

    m_levels = Engine::SharedPtr<Engine::Node>(new Engine::Node());
    AddChild(m_levels.Get());
    const bool hard = EventChallengeTowerProperties::IsHardMode();
    const uint32_t levels = m_mapReader->GetLevelCount();
    for (uint32_t level = 1; level <= levels; ++level) {
        Engine::Node* tile = m_tiles->FindChild(Decimal(m_mapReader->GetLevelTile(level)));
        if (tile == nullptr) {
            Engine::LogError(("ChallengeTowerMapScreen: level " + std::to_string(level) + " is on tile "
                              + std::to_string(m_mapReader->GetLevelTile(level)) + ", which the tower has not")
                                 .c_str());
            // Only this level is left out. The later look-ups by name allow for a missing node.
            continue;
        }
        auto* node = new ChallengeTowerLevelNode(int32_t(level), m_mapReader->GetLevelObjective(level));
        node->SetHardMode(hard);
        const Engine::Vec3& at = tile->GetTransform()->GetPosition();
        const Engine::Vec2 offset = m_mapReader->GetLevelPosition(level);
        node->SetPosition(Engine::Vec2(at.x + scale * offset.x, at.y + scale * offset.y));
        node->SetScale(kLevelNodeScale * scale);
        node->GetButton()->m_clickSignal.Connect({this, &ChallengeTowerMapScreen::OnLevelPressed});
        m_levels->AddChild(node);
    }

    MapProgress* progress = TowerProgress();
    for (uint32_t level = 1; level <= levels; ++level) {
        auto* node = dynamic_cast<ChallengeTowerLevelNode*>(m_levels->FindChild(Decimal(level)));
        // Nodes start locked, so only unlocked levels need a change here; stars are read for those
        // alone.
        if (IsUnlocked(progress, level)) {
            if (node != nullptr) {
                node->Unlock();
                node->SetStars(int32_t(progress->GetLevelProgress(level)->GetStars()));
            }
        } else if (level == 1) {
            // In a tower with nothing unlocked yet, level 1 opens by itself after kUnlockDelay.
            // Other locked levels wait for the player's progress.
            m_levelToUnlock = 1;
            m_unlockTimer.Start(kUnlockDelay);
        }
    }
    PlaceAvatar(scale);
}

void ChallengeTowerMapScreen::PlaceAvatar(float _scale)
{
    m_avatar = std::make_unique<MovablePlayerAvatar>(MapViewController::kAvatarPictureId);
    Engine::Node* avatarNode = m_avatar->GetNode().Get();
    AddChild(avatarNode);
    avatarNode->SetScale(_scale);
    // A negative offset means none has been made yet. At scale 0.5 the first build gives 100 * 0.5
    // = 50.
    if (s_avatarOffset < 0.0f)
        s_avatarOffset = kAvatarRise * _scale;

    // The highest unlocked level, else level 1.
    MapProgress* progress = TowerProgress();
    ChallengeTowerLevelNode* current = nullptr;
    // Searched from the top down, stopping at the first unlocked level that has a node. With
    // levels 1 to 4 unlocked the avatar stands at 4.
    for (uint32_t level = m_mapReader->GetLevelCount(); level >= 1 && current == nullptr; --level)
        if (IsUnlocked(progress, level))
            current = dynamic_cast<ChallengeTowerLevelNode*>(m_levels->FindChild(Decimal(level)));
    if (current == nullptr)
        current = dynamic_cast<ChallengeTowerLevelNode*>(m_levels->FindChild("1"));
    if (current == nullptr) {
        m_avatar->Hide();
        return;
    }
    const Engine::Vec3& at = current->GetTransform()->GetPosition();
    // Y grows downwards, so subtracting the offset puts the avatar above the level.
    m_avatar->SetPosition(Engine::Vec2(at.x, at.y - s_avatarOffset));
    current->AddHighlight();
    // Brings the current level to the middle of the screen: on a screen 1000 high, a level at y
    // 1200 asks for a scroll of -700.
    SetScrollY(float(Engine::GetScreenHeight()) / 2 - at.y);
}

void ChallengeTowerMapScreen::OnUnlockTimer()
{
    // The progress is changed first, because presses and the pending level info ask it and not the
    // node. The node's picture then follows, if the map has that node.
    if (MapProgress* progress = TowerProgress())
        progress->GetLevelProgress(m_levelToUnlock)->isLocked = false;
    if (m_levels)
        if (auto* node = dynamic_cast<ChallengeTowerLevelNode*>(m_levels->FindChild(Decimal(m_levelToUnlock))))
            node->Unlock();
}

void ChallengeTowerMapScreen::OnLevelPressed(const Engine::String& _name)
{
    // The name is the level number given to the button. Locked levels also send their clicks here,
    // and the check below drops them.
    const uint32_t level = uint32_t(std::strtoul(_name.CStr(), nullptr, 10));
    if (IsUnlocked(TowerProgress(), level))
        ShowLevelInfo(level);
}

bool ChallengeTowerMapScreen::ShowLevelInfo(uint32_t _level)
{
    MapDescriptionLevel* record = ProgressLogic::GetInstance().GetWorldDataModel().GetLevel(kChallengeTowerMapId, _level);
    // Checked before the popup is shown, so the popup does not open without a level. A false
    // return lets RunPendingAction try again on a later frame.
    if (record == nullptr)
        return false;
    auto* popup = dynamic_cast<ITowerLevelPopup*>(Hud::GetInstance().ShowScreenByClassName(kLevelInfoScreen));
    if (popup == nullptr)
        return false;
    popup->SetLevel(record);
    return true;
}

void ChallengeTowerMapScreen::OnChestPressed(const Engine::String&)
{
    auto* tower = dynamic_cast<EventChallengeTowerProperties*>(m_eventProperties.Get());
    if (tower == nullptr)
        return;
    int32_t prize = EventChallengeTowerProperties::kNormalPrize;
    // The normal prize is offered until it is collected, in hard mode too. After that the hard
    // prize is offered, but only in hard mode and while it is uncollected; otherwise the press
    // does nothing.
    if (IsPrizeCollected(EventChallengeTowerProperties::kNormalPrize)) {
        if (!EventChallengeTowerProperties::IsHardMode() || IsPrizeCollected(EventChallengeTowerProperties::kHardPrize))
            return;
        prize = EventChallengeTowerProperties::kHardPrize;
    }
    if (auto* popup = dynamic_cast<ITowerPrizePopup*>(Hud::GetInstance().ShowScreenByClassName(kGrandPrizeScreen))) {
        popup->SetRewards(tower->GetGrandPrizeTiers(uint32_t(prize)));
        popup->SetHardMode(prize == EventChallengeTowerProperties::kHardPrize);
    }
}

// Returns true while rewards are on show, which makes Update hold back the pending action.
bool ChallengeTowerMapScreen::ShowQueuedRewards()
{
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    Hud& hud = Hud::GetInstance();
    if (!player.HasPendingEventRewards()) {
        // Nothing else opens over the rewards being shown.
        Engine::Screen* shown = hud.FindCachedScreen(kChestRewardScreen);
        return shown != nullptr && shown->HasFocus();
    }
    // Without the popup the rewards stay queued for the next arrival.
    if (!hud.CanShowScreen())
        return false;
    // The queue is emptied before the popup is asked for, so the next frame does not show the same
    // rewards again. If the popup fails to open, the loop below puts them back.
    std::vector<PendingEventReward> rewards;
    while (player.HasPendingEventRewards())
        rewards.push_back(player.PopPendingEventReward());
    Engine::Screen* shown = hud.ShowScreenByClassName(kChestRewardScreen);
    auto* popup = dynamic_cast<IRewardListPopup*>(shown);
    if (popup == nullptr) {
        for (const PendingEventReward& reward : rewards)
            player.AddPendingEventReward(reward.type, reward.rewardName, reward.amount, reward.extra);
        return false;
    }
    popup->SetRewards(rewards);
    // The closed signal is a member of the popup, reached by a raw pointer. This reference keeps
    // the popup alive for as long as the pointer is in use.
    m_rewardPopup = Engine::SharedPtr<Engine::Screen>(shown);
    m_rewardClosedSignal = &popup->GetClosedSignal();
    m_rewardClosedSignal->Connect({this, &ChallengeTowerMapScreen::OnChestRewardClosed});
    // The activities tab draws its event art afresh: a won prize may have changed the tower's.
    hud.SetActivitiesTabEvent("no_event");
    return true;
}

void ChallengeTowerMapScreen::OnChestRewardClosed()
{
    if (m_rewardClosedSignal != nullptr)
        m_rewardClosedSignal->Disconnect({this, &ChallengeTowerMapScreen::OnChestRewardClosed});
    // The popup is let go on the next frame, not while its signal runs.
    m_rewardClosedSignal = nullptr;
    // Replaces any action still waiting, so closing the rewards leads to the world map.
    m_pendingAction = kActionWorldMap;
}

void ChallengeTowerMapScreen::RunPendingAction()
{
    switch (m_pendingAction) {
    case kActionLevelInfo: {
        // Retried on later frames until a level is unlocked and the router takes the popup.
        MapProgress* progress = TowerProgress();
        const uint32_t levels = m_mapReader ? m_mapReader->GetLevelCount() : 0;
        // Only the highest unlocked level is tried in a frame: of 10 levels with 1 to 4 unlocked,
        // 10 to 5 are skipped and 4 is opened. In a freshly reset tower the action waits until the
        // timer has unlocked level 1.
        for (uint32_t level = levels; level >= 1; --level) {
            if (!IsUnlocked(progress, level))
                continue;
            if (ShowLevelInfo(level))
                m_pendingAction = kActionNone;
            break;
        }
        break;
    }
    case kActionGrandPrize:
        // Cleared before the call, so an action set while it runs is not lost.
        m_pendingAction = kActionNone;
        OnChestPressed();
        break;
    case kActionWorldMap:
        m_pendingAction = kActionNone;
        GoToWorldMap();
        break;
    default:
        break;
    }
}

void ChallengeTowerMapScreen::OnProfileChanged()
{
    Engine::Window* window = Engine::Window::s_instance;
    // The nodes are not replaced during a window transition; the rebuild waits for its end. The
    // flag keeps several merges in one transition from connecting Rebuild more than once.
    if (window != nullptr && window->IsTransitioning()) {
        if (!m_rebuildWaiting) {
            m_rebuildWaiting = true;
            window->OnTransitionsFinished.Connect({this, &ChallengeTowerMapScreen::Rebuild});
        }
        return;
    }
    Rebuild();
}

void ChallengeTowerMapScreen::Rebuild()
{
    // Rebuild is a one-time listener: it disconnects itself, or the end of every later transition
    // would build the map again.
    if (m_rebuildWaiting && Engine::Window::s_instance != nullptr)
        Engine::Window::s_instance->OnTransitionsFinished.Disconnect({this, &ChallengeTowerMapScreen::Rebuild});
    m_rebuildWaiting = false;
    auto* tower = dynamic_cast<EventChallengeTowerProperties*>(m_eventProperties.Get());
    // The screen has been left or the event has ended, so there is nothing to build.
    if (tower == nullptr)
        return;
    Build(*tower);
    // A merged copy may have locked the level whose info is open.
    Engine::Screen* info = Hud::GetInstance().FindCachedScreen(kLevelInfoScreen);
    auto* popup = dynamic_cast<ITowerLevelPopup*>(info);
    // Asked after Build, against the merged progress. The popup is closed only if it is shown, has
    // a level and that level is now locked.
    if (info != nullptr && info->IsShown() && popup != nullptr && popup->GetLevel() != nullptr
        && !IsUnlocked(TowerProgress(), popup->GetLevel()->GetNumber()))
        Hud::GetInstance().PopScreen();
}

bool ChallengeTowerMapScreen::Update()
{
    LoadingGraphics& overlay = LoadingGraphics::GetInstance();
    // Waits until the map has focus and the overlay is gone. Dropping the event makes this
    // condition false on the next frame, and clearing the action keeps an older one from opening a
    // popup on the way out.
    if (HasFocus() && !overlay.IsShown() && m_eventProperties && m_eventProperties->GetTimeRemaining() == 0) {
        // Once: the tower is left for good.
        m_eventProperties = nullptr;
        m_pendingAction = kActionNone;
        GoToWorldMap();
    }
    m_unlockTimer.Update(Engine::GetFrameDelta());
    if (m_rewardClosedSignal == nullptr)
        m_rewardPopup = nullptr;
    // Rewards go before the pending action, so a level info asked for by another screen does not
    // open over them.
    if (IsShown() && !overlay.IsShown() && !ShowQueuedRewards())
        RunPendingAction();
    // The overlay closes in two steps. This branch starts its outro once; the other, on a later
    // frame when the outro has finished, fades it out. If no overlay is shown, m_fadePending stays
    // false and the second step is skipped.
    if (m_state == 2 && !overlay.IsClosingPlaying()) {
        m_state = 3;
        m_fadePending = overlay.IsShown();
        if (m_fadePending)
            overlay.PlayOutro();
    } else if (m_fadePending && !overlay.IsClosingPlaying()) {
        m_fadePending = false;
        overlay.FadeOut();
    }
    return MapScreenScroller::Update();
}

} // namespace Kelvane::Fizzgrove
