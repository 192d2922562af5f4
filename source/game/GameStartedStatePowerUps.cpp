/*
 * Shows and applies the power-ups a level starts with, as the entry and update work of the intro's
 * phases 4 to 7. A tutorial gift flies to the launcher first, then a box opens for a pending
 * boost, then another for win-streak rewards. All of them use the collection animations' layer and
 * the one m_sequence, so each entry method clears the sequence before adding flights. Showing a
 * power-up does not use it up: the queues held by Game are looked at for the art and emptied at
 * the end by ApplyQueuedPowerUps. The win-streak step adds to the boost queue, so it must follow
 * the mystery box and precede the applying.
 */
#include "source/game/GameStartedState.h"

#include "engine/Core/Log.h"
#include "engine/Sequences/Sequence.h"
#include "engine/Sequences/SequenceSteps.h"
#include "source/SpecialEvent/CollectionRewardTier.h"
#include "source/SpecialEvent/EventProperties.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/WinStreakManager.h"
#include "source/audio/AudioManager.h"
#include "source/common/GameProgressHelper.h"
#include "source/game/Characters/BirdKinds.h"
#include "source/game/Characters/FlashPlayerNodeMysteryBox.h"
#include "source/game/Characters/LoadedTimeline.h"
#include "source/game/Game.h"
#include "source/game/base/BubbleArt.h"
#include "source/game/base/Cannon.h"
#include "source/game/base/FlashPlayerNodeCrusherIdle.h"
#include "source/game/actors/CharacterManager.h"
#include "source/game/effects/GameParticleManager.h"
#include "source/game/hud/CannonView.h"
#include "source/game/hud/CollectionAnimationManager.h"
#include "source/game/hud/GameTopHudSection.h"
#include "source/game/hud/LevelHud.h"
#include "source/gui/HudSection.h"
#include "source/map/model/WorldDataModel.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

// The level start's power-ups: the gifts' intro animations, the mystery box of
// the boosts brought in, the win-streak rewards' box, and applying them all.

namespace Kelvane::Fizzgrove {

namespace {

using Engine::Vec2;
using Id = GameProgressHelper::ePowerUpId;

// Ties a power-up to what stands for it on screen. An id without a row has no gift animation, and
// in the mystery box it gets an icon only if it is kBirdPowerId.
struct PowerUpArt {
    uint32_t id;
    // The intro animation, also the box's icon.
    uint32_t art;
    // One particle texture for each entry of kBoxSparks, matched by index.
    std::array<uint32_t, 4> sparks;
};
constexpr std::array<uint32_t, 4> kColourSparks = {0x99B2A8CD, 0xDEAA5250, 0x13D00E0F, 0x837B6787};
constexpr PowerUpArt kPowerUpArt[] = {
    {Id::ePowerUp_ColourCrush, 0xA29EDF94, kColourSparks},
    {Id::ePowerUp_Fireball, 0x1649FB71, {0x70EEB3DE, 0x837B6787, 0x19E992E1, 0x70EEB3DE}},
    {Id::ePowerUp_RainbowBubble, 0xBCD3828F, kColourSparks},
    {Id::ePowerUp_EagleEye, 0x9E25F9C2, kColourSparks},
};
// Has no row in kPowerUpArt because its art depends on the bird in play; EnterMysteryBox works it
// out from the bubble.
constexpr uint32_t kBirdPowerId = 11;
// The crusher's intro idles as the crusher does on the board.
constexpr uint32_t kCrusherArt = 0xA29EDF94;

// Gift animations and both kinds of box appear here, and the flights of gifts start from it.
const Vec2 kShowPoint(320.0f, 480.0f);
constexpr float kFlightSeconds = 0.6f;
// The sequence never jumps more than this per frame.
constexpr float kMaxStepSeconds = 1000.0f;

// The box while an event other than the advert boosts runs, else the plain one.
constexpr uint32_t kEventBox = 0xDBD09D66;
constexpr uint32_t kPlainBox = 0xDE7C1220;
constexpr int32_t kBoxSound = 177;
struct BoxSpark {
    Vec2 at;
    int32_t delayMs;
};
// Four points, each 120 units from kShowPoint, starting 300 ms apart. EnterMysteryBox uses the
// same index for its four spark textures, so a fifth entry here would read past the end of that
// array.
constexpr BoxSpark kBoxSparks[] = {{{200.0f, 480.0f}, 0}, {{320.0f, 360.0f}, 300}, {{440.0f, 480.0f}, 600},
                                   {{320.0f, 600.0f}, 900}};
constexpr int32_t kBoxSparkCount = 12;
constexpr int32_t kBoxSparkMs = 350;
constexpr float kBoxSparkSpeed = 15.0f;
constexpr float kBoxSparkScale = 2.0f;

// Win-streak reward icons that fly to the score, and the one that flies to the bird.
constexpr uint32_t kScoreRewardIcons[] = {247988041, 1891225276};
constexpr uint32_t kCharacterRewardIcon = 903797072;

// Null means the power-up has no art of its own here, which callers treat as a normal case.
const PowerUpArt* ArtFor(uint32_t _id)
{
    for (const PowerUpArt& art : kPowerUpArt)
        if (art.id == _id)
            return &art;
    return nullptr;
}

// The bird's power bubble as the launcher holds it.
BubbleBase::BubbleType BirdPowerBubble(Game* _game)
{
    BubbleBase::BubbleType bubble;
    bubble.kind = BirdKinds::GetBirdPowerKind(_game->GetCharacterManager()->GetCharacterNumber());
    bubble.marker = 1;
    return bubble;
}

// False without a service, without a current event, or while the current event is not in its
// active state. The advert boosts' own event does not count, so boosts brought in by it alone come
// in the plain box.
bool IsOtherEventActive()
{
    const EventService* events = EventService::Find();
    const Engine::SharedPtr<EventProperties> event = events != nullptr ? events->GetCurrentEvent() : nullptr;
    return event && event->GetStateIndex() == EventProperties::kStateActive && event->GetEventType() != "Boost_Adverts";
}

// A move of _node, taken out to _layer where it stands, to _to.
void AddFlight(UIFramework::Sequence& _sequence, Engine::Node* _node, Engine::Node* _layer, const Vec2& _to)
{
    // Read before the node changes parent, since its position under the old parent means nothing
    // in _layer. The world position is then used as a position in _layer, so that layer has to
    // share the world's coordinates.
    const Vec2 from = HudSection::WorldPositionOf(_node);
    if (_node->GetParent() != _layer) {
        // Holds a reference across the move: the old parent may own the last one, and the node
        // would be destroyed between the removal and AddChild.
        Engine::SharedPtr<Engine::Node> keep(_node);
        _node->RemoveFromParent();
        _layer->AddChild(_node);
    }
    _node->SetPosition(from);
    UIFramework::Vec2TransformStepDesc step;
    // Lets the flights added for several icons run together instead of one after another.
    step.start = UIFramework::kStepWithPrevious;
    step.duration = kFlightSeconds;
    step.from = from;
    step.to = _to;
    _sequence.AddStep(new UIFramework::KelvaneTranslationSequenceStep(step, _node));
}

} // namespace

Vec2 GameStartedState::LauncherPoint(Game* _game)
{
    return _game->GetCannon()->GetPosition();
}

// Leaves m_introNode null when there is no gift or the gift has no art, and SetPhase takes that as
// the sign to go on to phase 5. The gift stays queued for ApplyQueuedPowerUps.
void GameStartedState::EnterIntroAnimation(Game* _game)
{
    m_sequence->Clear();
    const PowerUpArt* art = ArtFor(Game::PeekTutorialGift());
    if (art == nullptr)
        return;
    // The colour crush row carries this same art id, so its gift gets the crusher's idle node; the
    // other gifts loop their timeline until the node is removed.
    Engine::Node* node = art->art == kCrusherArt
                             ? static_cast<Engine::Node*>(new FlashPlayerNodeCrusherIdle(nullptr))
                             : new Engine::FlashPlayerNode(FindTimeline(art->art, "GameStartedState intro"),
                                                           Engine::kFlashLoopForever, nullptr, true);
    // Takes ownership at once. GetIntroNode gives out this pointer, and RemoveIntroNode later
    // takes the node off the layer.
    m_introNode = Engine::SharedPtr<Engine::Node>(node);
    Engine::Node* layer = _game->GetCollectionAnimations()->GetLayer();
    node->SetPosition(kShowPoint);
    layer->AddChild(node);
    AddFlight(*m_sequence, node, layer, LauncherPoint(_game));
    m_sequence->Play();
}

// Opens the box for the boost at the head of the queue; others behind it are still applied in
// phase 7, but get no icon. An id with neither art nor a bird power still opens a box, with an
// empty icon list.
bool GameStartedState::EnterMysteryBox(Game* _game)
{
    m_sequence->Clear();
    // Before the early return below, so the gift's node goes away even when no boost is pending.
    RemoveIntroNode();
    const uint32_t id = Game::PeekPendingBoost();
    if (id == 0)
        return false;
    const PowerUpArt* art = ArtFor(id);
    std::vector<uint32_t> icons;
    std::array<uint32_t, 4> sparks{};
    if (art != nullptr) {
        icons.push_back(art->art);
        sparks = art->sparks;
    } else if (id == kBirdPowerId) {
        const BubbleBase::BubbleType power = BirdPowerBubble(_game);
        icons.push_back(BubbleArt::GetDefaultArt(power).id);
        // The bird's bubble has a single particle texture, so all four points share it.
        sparks.fill(BubbleArt::GetShotParticleTexture(power));
    }
    auto* box = new FlashPlayerNodeMysteryBox(IsOtherEventActive() ? kEventBox : kPlainBox, icons, !icons.empty());
    ShowBox(_game, box);
    AudioManager::GetInstance().PlaySound(kBoxSound);
    Engine::Node* layer = _game->GetCollectionAnimations()->GetLayer();
    for (size_t i = 0; i < std::size(kBoxSparks); ++i)
        _game->GetParticles()->AddFirework(layer, kBoxSparks[i].at, sparks[i], kBoxSparkCount, kBoxSparkMs,
                                           kBoxSparks[i].delayMs, kBoxSparkSpeed, kBoxSparkScale);
    _game->SetScreenDarken(true, 0.0f);
    return true;
}

// Collects one icon for each earned tier and queues the tiers that are power-ups. A boost is
// queued only together with an icon, so a false result means that nothing was queued.
bool GameStartedState::EnterWinStreakBox(Game* _game)
{
    m_sequence->Clear();
    const MapDescriptionLevelDetails& level = _game->GetLevelDetails();
    if (level.isInfiniteLevel || _game->GetLevel()->IsGuestBirdChallenge())
        return false;
    const EventService* events = EventService::Find();
    const WinStreakManager* manager = WinStreakManager::Find();
    if (events == nullptr || !events->IsEventRunning("Local_Win_Streak") || manager == nullptr ||
        manager->GetState() != WinStreakManager::kStateRunning)
        return false;
    std::vector<uint32_t> icons;
    for (ICollectionRewardTier* tier : manager->GetEarnedRewardTiers()) {
        if (const auto* powerUp = dynamic_cast<PowerupItemRewardTier*>(tier)) {
            // Queued now and not earlier: in phase 5 the mystery box would have found this boost
            // and shown it a second time.
            Game::PushPendingBoost(uint32_t(powerUp->GetPowerUpId()));
            const PowerUpArt* art = ArtFor(uint32_t(powerUp->GetPowerUpId()));
            // Prefers the intro art, so a power-up looks the same in both boxes; one without a row
            // falls back to the tier's own icon.
            icons.push_back(art != nullptr ? art->art : tier->GetIconId());
        } else {
            icons.push_back(tier->GetIconId());
        }
    }
    if (icons.empty())
        return false;
    ShowBox(_game, new FlashPlayerNodeWinStreakMysteryBox(icons));
    return true;
}

// Takes ownership of _box. m_boxFlown must already be false, or UpdateBox would skip the flights;
// UpdateBox and OnExit both reset it when they let a box go.
void GameStartedState::ShowBox(Game* _game, FlashPlayerNodeMysteryBox* _box)
{
    m_boxWaitMs = 0;
    m_box = Engine::SharedPtr<FlashPlayerNodeMysteryBox>(_box);
    _box->SetPosition(kShowPoint);
    _game->GetCollectionAnimations()->GetLayer()->AddChild(_box);
    _box->Start();
}

// Two icons go to the score label and one to the bird. Any other, power-ups among them, goes to
// the ball's place on the cannon.
Vec2 GameStartedState::RewardTarget(Game* _game, uint32_t _icon)
{
    for (const uint32_t score : kScoreRewardIcons)
        if (_icon == score)
            return _game->GetHud()->GetTopSection()->GetScoreLabelWorldPosition();
    if (_icon == kCharacterRewardIcon)
        return _game->GetCharacterManager()->GetCharacterPosition();
    return _game->GetCannonView()->GetBallParentWorldPosition();
}

// Called every frame of phases 5 and 6, in three stages: wait for the box to finish, send its
// icons off once, then wait for the flights to land. It returns true at once when there is no box.
bool GameStartedState::UpdateBox(Game* _game, uint32_t _dtMs, bool _winStreak)
{
    _game->GetCollectionAnimations()->Update(_dtMs);
    if (!m_box)
        return true;
    if (!m_box->IsFinished()) {
        // A box whose timeline never reports its end does not hold the level back for good.
        m_boxWaitMs += _dtMs;
        if (m_boxWaitMs < kMaxPanelWaitMs)
            return false;
        Engine::LogError(("level " + std::to_string(_game->GetLevel()->GetNumber()) +
                          ": the mystery box did not report its end within " + std::to_string(kMaxPanelWaitMs) +
                          " ms; its icons fly now")
                             .c_str());
        m_boxWaitMs = 0;
        // Ends the box by hand and goes straight on, so the icons leave in this same frame.
        m_box->OnAnimationFinished(m_box.Get());
    }
    if (!m_boxFlown) {
        // Set before the flights are added: without it every later frame would add them again and
        // the sequence would not run out.
        m_boxFlown = true;
        Engine::Node* layer = _game->GetCollectionAnimations()->GetLayer();
        const auto& icons = m_box->GetIcons();
        // Icon nodes and icon assets are read with the same index, so the box must keep both lists
        // in the same order. Only win-streak icons need the asset id; the mystery box sends its
        // icons to the launcher.
        for (size_t i = 0; i < icons.size(); ++i)
            AddFlight(*m_sequence, icons[i].Get(), layer,
                      _winStreak ? RewardTarget(_game, m_box->GetIconAssets()[i]) : LauncherPoint(_game));
        m_sequence->Play();
    }
    m_sequence->Update(std::min(float(_dtMs) / 1000.0f, kMaxStepSeconds));
    if (m_sequence->IsPlaying() || _game->GetCollectionAnimations()->GetInFlightCount() != 0)
        return false;
    // AddFlight moved the icons out of the box onto the layer, so removing the box alone would
    // leave them on screen.
    for (const Engine::SharedPtr<Engine::Node>& icon : m_box->GetIcons())
        icon->RemoveFromParent();
    m_box->RemoveFromParent();
    m_box = Engine::SharedPtr<FlashPlayerNodeMysteryBox>();
    m_boxFlown = false;
    return true;
}

// Does nothing to the scene when no gift is shown, so EnterMysteryBox and OnExit can both call it
// without checking.
void GameStartedState::RemoveIntroNode()
{
    if (m_introNode)
        m_introNode->RemoveFromParent();
    m_introNode = Engine::SharedPtr<Engine::Node>();
}

// Empties both queues, boosts before gifts, so nothing is left to be applied again at the next
// start. With boost 6 pending and gift 7 queued, it calls ApplyStartPowerUp with 7 and then with
// 6. An id without a case is taken off its queue and has no effect.
void GameStartedState::ApplyQueuedPowerUps(Game* _game)
{
    // Boosts 5 to 8 are delivered as animation types 8, 7, 6 and 9, given: the boosts brought
    // into a level are advert and win-streak rewards, not taken from the stock when fired.
    auto apply = [_game](uint32_t _id) {
        switch (_id) {
        case Id::ePowerUp_ColourCrush: _game->ApplyStartPowerUp(8, false); break;
        case Id::ePowerUp_Fireball: _game->ApplyStartPowerUp(7, false); break;
        case Id::ePowerUp_RainbowBubble: _game->ApplyStartPowerUp(6, false); break;
        case Id::ePowerUp_EagleEye: _game->ApplyStartPowerUp(9, false); break;
        case kBirdPowerId: _game->ApplyBoost(int32_t(kBirdPowerId), 0, 0, 0); break;
        default: break;
        }
    };
    while (Game::HasPendingBoosts())
        apply(Game::PopPendingBoost());
    while (Game::HasTutorialGifts())
        apply(Game::PopTutorialGift());
}

} // namespace Kelvane::Fizzgrove
