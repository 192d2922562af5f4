/*
 * Runs the bar of four boost buttons under the playfield: it lays them out over a tiled
 * background, keeps their counts and enabled state current, and turns clicks into boost use or a
 * purchase. A click goes through UseBoost, or its own path for the eagle eye, and ends in the
 * level callback or the purchase popup. The callback side later reports a fired shot or a used
 * eagle eye, and that is where the profile's stock is reduced. Enabling is shared between
 * whole-bar switches, a lock count and a refresh by loaded bubble, tied together by the
 * m_allEnabled, m_allDisabled and m_refreshPending flags.
 */
#include "source/game/hud/GameBottomHudSection.h"

#include "engine/Application/Application.h"
#include "engine/Core/Log.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Scenegraph/Node.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/Sequences/Sequence.h"
#include "engine/Sequences/SequenceSteps.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/WinStreakManager.h"
#include "source/TQNUsers/IPlayerAnalyticsCB.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/common/ArtScale.h"
#include "source/common/GameProgressHelper.h"
#include "source/game/base/GameStats.h"
#include "source/game/base/IGameBottomHudSectionCB.h"
#include "source/game/hud/InGamePurchaseScreen.h"
#include "source/game/hud/InLevelPurchase.h"
#include "source/gui/Button.h"
#include "source/gui/Image.h"
#include "source/gui/LayoutMargins.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/WorldProgress.h"
#include "source/maphud/Hud.h"
#include "source/network/InAppPurchase/InAppPurchase.h"
#include "source/sales/BoostBundle.h"
#include "source/sales/PurchaseBoostButtonController.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

namespace {

// These kinds are compared with the callback's loaded and queued kinds. They are a different
// numbering from the power-up ids, so the two must not be mixed.
constexpr int32_t kRainbowKind = 9;
constexpr int32_t kSuperRainbowKind = 69;
constexpr int32_t kFireballKind = 6;
constexpr int32_t kSuperFireballKind = 7;
constexpr int32_t kColourCrushKind = 41;
constexpr int32_t kOrdinaryKind = 1;
constexpr uint32_t kSuperFireballIcon = 611071152;
constexpr uint32_t kSuperRainbowIcon = 736260114;
// The streak image by streak 1, 2, 3 and 4 or more.
constexpr uint32_t kStreakImages[] = {0xBE936912, 0xE795FF92, 0x75802265, 0xA8A6A918};
constexpr float kStreakShrinkSeconds = 0.45f;
constexpr int32_t kStreakShrinkCurve = 13;
// The level's count of fireballs bought in play.
constexpr uint32_t kStatFireballsBought = 57;

using Id = GameProgressHelper::ePowerUpId;

// Ties a button's name in the layout to its power-up id and its click handler.
struct BoostButton {
    const char* widget;
    int32_t powerUpId;
    void (GameBottomHudSection::*onClick)(const Engine::String&);
};
// BuildButtons, Update and DisableBoosts loop over this table, but EnableBoosts,
// RefreshForLoadedShot, OnBoostShotFired and ActivateBoost name the ids themselves. A new row
// therefore needs an entry in those as well.
constexpr BoostButton kBoostButtons[] = {
    {"rainbow", GameProgressHelper::ePowerUp_RainbowBubble, &GameBottomHudSection::OnRainbowClicked},
    {"fireball", GameProgressHelper::ePowerUp_Fireball, &GameBottomHudSection::OnFireballClicked},
    {"colour_crush", GameProgressHelper::ePowerUp_ColourCrush, &GameBottomHudSection::OnColourCrushClicked},
    {"eagle_eye", GameProgressHelper::ePowerUp_EagleEye, &GameBottomHudSection::OnEagleEyeClicked},
};

// The super boosts are remote events.
bool IsEventRunning(const char* _event)
{
    // Without an event service no event counts as running, so the plain boosts are used.
    const EventService* events = EventService::Find();
    return events != nullptr && events->IsEventRunning(_event);
}

Powerups& ProfilePowerups()
{
    return ProgressLogic::GetInstance().GetPlayer()->GetPowerups();
}

// Read from the profile on each call; a button shows a new number only once SetCount is given it.
uint32_t ProfileCount(int32_t _powerUpId)
{
    return ProfilePowerups().GetPowerupCount(_powerUpId);
}

} // namespace

GameBottomHudSection::GameBottomHudSection(Engine::Node* _node, int32_t _anchor, IGameBottomHudSectionCB* _callback,
                                           int32_t /*_characterId*/)
    : HudSection(_node, _anchor), m_strip(new Engine::Node()), m_callback(_callback),
      m_sequence(std::make_unique<UIFramework::CeremonySequence>())
{
    if (Engine::Node* settings = m_node->FindDescendant("settings"))
        settings->SetVisible(false);
    m_node->AddChildFirst(m_strip.Get());

    const Engine::Vec2 margins = LayoutMargins(1040.0f);
    // The layout's background serves only as a measure: its height is taken, from the content
    // rectangle if it is an image, and then it is removed in favour of the tiled strip.
    if (Engine::Node* background = Bind("background")) {
        const Engine::Rect rect = Engine::IsInstanceOf<Image>(background)
                                      ? static_cast<Image*>(background)->GetContentRect()
                                      : Engine::Rect{0.0f, 0.0f, 0.0f, float(background->GetHeight())};
        m_backgroundHeight = rect.maxY - rect.minY;
        background->RemoveFromParent();
    }
    // The strip spans the 640-unit design width plus the margin on both sides. With a margin of
    // 20, x0 is -20 and x1 is -20 + 681 = 661.
    const float x0 = -std::trunc(margins.x);
    const float x1 = x0 + std::trunc(640.0f + 2.0f * margins.x + 1.0f);
    // The vertical margin cancels out of the top edge and is added to the height instead. With a
    // background height of 100 and a margin of 30, y0 is 940 and y1 is 1070, so the strip reaches
    // down through the margin.
    const float y0 = std::trunc(1040.0f + margins.y - (m_backgroundHeight + margins.y));
    const float y1 = y0 + std::trunc(m_backgroundHeight + margins.y);
    int32_t tile = 0;
    // Each tile is drawn a full tile width wide but placed 2 units further left than the last step
    // would put it, so neighbours overlap by 2. That pull adds up along the row, and the loop runs
    // 185 units past x1.
    for (float h = x0 + kTileWidth / 2.0f; h < x1 + 185.0f; h += kTileWidth, ++tile) {
        Engine::SharedPtr<Engine::TextureDrawer> drawer(
            Engine::TextureDrawer::Create(kBackgroundTile, kArtScale, 0, -1, false));
        drawer->SetDrawSize(Engine::Vec2(kTileWidth, (y1 - y0) + 30.0f));
        drawer->SetPosition(Engine::Vec2(h - 4.0f - 2.0f * float(tile), y0 - (y1 - y0) / 2.0f));
        m_strip->AddChild(drawer.Get());
    }
    // The rise is half the vertical margin and the spread is just over half the horizontal one:
    // margins of 20 and 30 give a spread of 11 and a rise of 15.
    BuildButtons(((y1 - y0) - m_backgroundHeight) / 2.0f, 0.55f * margins.x);
    // Boosts bought in the shop while the level runs show on the buttons.
    // As a listener the bar leaves the signal when it goes, whichever of the two goes first.
    const Engine::Application* application = Engine::Application::s_current;
    if (InAppPurchase* purchases = application != nullptr ? application->GetComponent<InAppPurchase>() : nullptr)
        purchases->m_onProductPurchased.Connect({this, &GameBottomHudSection::OnProductPurchased});
}

GameBottomHudSection::~GameBottomHudSection()
{
    // The popup may outlast the bar, and its handler points at this object; clearing it prevents a
    // purchase from calling into a destroyed bar.
    if (m_purchasePopup)
        m_purchasePopup->SetPurchaseHandler({});
    m_strip->RemoveFromParent();
}

// Collects the buttons the layout has, orders them from left to right, spaces them evenly between
// the widened outer ends, then gives each a controller and its click handler.
void GameBottomHudSection::BuildButtons(float _rise, float _spread)
{
    std::vector<std::pair<Button*, const BoostButton*>> found;
    for (const BoostButton& boost : kBoostButtons) {
        Engine::Node* node = m_node->FindDescendant(boost.widget);
        if (!Engine::IsInstanceOf<Button>(node)) {
            // A missing button is left out of m_buttons, so GetController returns null for its id;
            // callers have to check for that.
            Engine::LogError(("HUD layout \"game_bottom_hud\" has no button \"" + std::string(boost.widget)
                              + "\"; the bar goes on without it")
                                 .c_str());
            continue;
        }
        found.emplace_back(static_cast<Button*>(node), &boost);
    }
    // The spacing follows the layout's order on screen, not the order of the table.
    std::sort(found.begin(), found.end(), [](const auto& _a, const auto& _b) {
        return PositionOf(_a.first).x < PositionOf(_b.first).x;
    });
    // Both ends are fixed before the loop below starts moving buttons; reading them later would
    // use positions already changed.
    const float first = found.empty() ? 0.0f : PositionOf(found.front().first).x - _spread;
    const float last = found.empty() ? 0.0f : PositionOf(found.back().first).x + _spread;
    const uint32_t reached = ProgressLogic::GetInstance().GetPlayer()->GetWorldProgress().GetLevelReached(1);
    // Grows by 0.025 per unit of rise: a rise of 15 gives 1.375, and from 28 on the cap of 1.7
    // holds.
    const float buttonScale = std::min(1.0f + 0.025f * _rise, 1.7f);
    for (size_t i = 0; i < found.size(); ++i) {
        Button* button = found[i].first;
        const int32_t id = found[i].second->powerUpId;
        // The share of the way from first to last. Four buttons between 100 and 400 land at 100,
        // 200, 300 and 400; the size check avoids dividing by zero for a single button, which goes
        // to the first end.
        const float along = found.size() > 1 ? float(i) / float(found.size() - 1) : 0.0f;
        button->SetPosition(Engine::Vec2(first + (last - first) * along, PositionOf(button).y - _rise));
        const bool unlocked = reached >= GameProgressHelper::GetPowerUpUnlockLevel(id);
        m_buttons[id] = std::make_unique<PurchaseBoostButtonController>(button, id, ProfileCount(id), unlocked,
                                                                        buttonScale);
        button->m_clickSignal.Connect({this, found[i].second->onClick});
        if (Engine::Node* tag = button->FindDescendant("image_super_tag"))
            tag->SetVisible(false);
    }
    // A running super event shows its boost's own icon.
    const auto superIcon = [this](int32_t _id, uint32_t _texture) {
        PurchaseBoostButtonController* controller = GetController(_id);
        if (controller == nullptr || !controller->IsUnlocked())
            return false;
        if (Image* icon = controller->GetIcon())
            icon->SetTexture(_texture, false);
        // True means the boost has an unlocked button, even if that button has no icon to change.
        return true;
    };
    // The fireball is tried first. The rainbow gets its icon only when the fireball event is not
    // running or its boost is locked or absent, so at most one of the two changes here.
    if (!(IsEventRunning("Super_Fireball") && superIcon(GameProgressHelper::ePowerUp_Fireball, kSuperFireballIcon))
        && IsEventRunning("Super_Rainbow"))
        superIcon(GameProgressHelper::ePowerUp_RainbowBubble, kSuperRainbowIcon);
}

PurchaseBoostButtonController* GameBottomHudSection::GetController(int32_t _powerUpId) const
{
    const auto found = m_buttons.find(_powerUpId);
    return found != m_buttons.end() ? found->second.get() : nullptr;
}

void GameBottomHudSection::Update(float _dtMs)
{
    HudSection::Update(_dtMs);
    // Repeated each frame while a lock is held, because SetEnabled on a single boost ignores the
    // lock. When all are already disabled, DisableBoosts returns at once.
    if (m_lockCount > 0)
        DisableBoosts();
    // The sequence counts in seconds while the controllers take milliseconds: a frame of 16 ms is
    // passed as 0.016.
    m_sequence->Update(_dtMs / 1000.0f);
    for (const BoostButton& boost : kBoostButtons) {
        if (PurchaseBoostButtonController* controller = GetController(boost.powerUpId))
            controller->Update(_dtMs);
    }
}

void GameBottomHudSection::SetUpWinStreakCounter(Engine::Node* _counter, bool _streakLevel)
{
    const WinStreakManager* streak = WinStreakManager::Find();
    // The streak is a remote event, as the level's set-up judges it.
    const EventService* events = EventService::Find();
    // If any condition fails, the counter node is left exactly as it was and no step is queued.
    // The last test also guarantees a count of at least 1 for the image lookup below.
    if (_counter == nullptr || !_streakLevel || streak == nullptr || streak->GetState() == 0 || streak->GetState() == -1
        || streak->GetEarnedRewardTiers().empty() || events == nullptr || !events->IsEventRunning("Local_Win_Streak")
        || streak->GetStreakCount() <= 0)
        return;
    const int32_t count = streak->GetStreakCount();
    _counter->SetVisible(true);
    _counter->SetScale(1.0f);
    if (auto* text = dynamic_cast<TextLabel*>(_counter->FindDescendant("text_winstreak")))
        text->SetText(Engine::String::FromInt(count), false);
    // A streak of 1 takes index 0 and 3 takes index 2; 4, 7 or more all take index 3, the last
    // image.
    if (auto* image = dynamic_cast<Image*>(_counter->FindDescendant("image_winstreak")))
        image->SetTexture(kStreakImages[std::min(count, 4) - 1], false);
    UIFramework::TransformStepDesc shrink;
    shrink.start = UIFramework::kStepWithPrevious;
    shrink.duration = kStreakShrinkSeconds;
    shrink.easeId = kStreakShrinkCurve;
    shrink.from = 1.0f;
    shrink.to = 0.0f;
    // Only queued here: the counter shrinks from full size to nothing once StartSequence plays the
    // sequence and Update advances it.
    m_sequence->AddStep(new UIFramework::KelvaneScaleSequenceStep(shrink, _counter));
}

void GameBottomHudSection::StartSequence()
{
    // With no step queued the sequence is done at once.
    if (!m_sequence->IsPlaying())
        m_sequence->Play();
}

bool GameBottomHudSection::IsSequencePlaying() const
{
    return m_sequence->IsPlaying();
}

void GameBottomHudSection::SetRainbowIdle(bool _atOnce)
{
    if (PurchaseBoostButtonController* rainbow = GetController(Id::ePowerUp_RainbowBubble))
        rainbow->SetWobbleImmediately(_atOnce);
}

// Besides switching one button, this clears the whole-bar flag that has just stopped being true:
// enabling one boost ends "all disabled", disabling one ends "all enabled". It never sets a flag;
// EnableBoosts and DisableBoosts do that. For an absent button the flags stay as they are.
void GameBottomHudSection::SetEnabled(int32_t _powerUpId, bool _enabled)
{
    PurchaseBoostButtonController* controller = GetController(_powerUpId);
    if (controller == nullptr)
        return;
    controller->SetActive(_enabled);
    (_enabled ? m_allDisabled : m_allEnabled) = false;
}

void GameBottomHudSection::EnableBoosts()
{
    // Does nothing while a lock is held, so the boosts come back only through a call made after
    // the count has dropped to zero.
    if (m_allEnabled || m_lockCount > 0)
        return;
    // Makes the next RefreshForLoadedShot judge the boosts again even if the loaded kind is the
    // same as before.
    m_refreshPending = true;
    for (const int32_t id : {Id::ePowerUp_Fireball, Id::ePowerUp_ColourCrush, Id::ePowerUp_RainbowBubble})
        SetEnabled(id, true);
    const PurchaseBoostButtonController* eagle = GetController(Id::ePowerUp_EagleEye);
    // A used eagle eye stays off, and this call then clears m_allEnabled. That is why both flags
    // are set after the calls and not before them.
    SetEnabled(Id::ePowerUp_EagleEye, eagle != nullptr && !eagle->IsUsed());
    m_allEnabled = true;
    m_allDisabled = false;
}

void GameBottomHudSection::DisableBoosts()
{
    if (m_allDisabled)
        return;
    for (const BoostButton& boost : kBoostButtons)
        SetEnabled(boost.powerUpId, false);
    // Set after the loop, so that further calls return early until some boost is enabled again.
    m_allDisabled = true;
    m_refreshPending = true;
    m_allEnabled = false;
}

void GameBottomHudSection::RefreshForLoadedShot()
{
    const int32_t kind = m_callback->GetLoadedKind();
    // Works only when the loaded kind has changed or a whole-bar switch has overridden the last
    // result, so it can be called often at little cost.
    if (!m_refreshPending && kind == m_lastLoadedKind)
        return;
    m_lastLoadedKind = kind;
    // The result below is usually a mix, so neither whole-bar flag may stay set; a stale one would
    // make the next EnableBoosts or DisableBoosts return without acting.
    m_refreshPending = m_allEnabled = m_allDisabled = false;
    const bool queueLocked = m_callback->HasFreeQueuedBubble();
    const bool ordinary = kind == kOrdinaryKind;
    // An ordinary bubble enables all three shot boosts. With a boost loaded, just its own button
    // stays on, so that a press can take it back, and a free queued bubble turns that off too.
    // Kind 6 with no free bubble queued leaves the fireball on and the rainbow and colour crush
    // off.
    SetEnabled(Id::ePowerUp_Fireball, ((kind == kFireballKind || kind == kSuperFireballKind) && !queueLocked) || ordinary);
    SetEnabled(Id::ePowerUp_RainbowBubble,
               ((kind == kRainbowKind || kind == kSuperRainbowKind) && !queueLocked) || ordinary);
    SetEnabled(Id::ePowerUp_ColourCrush, (kind == kColourCrushKind && !queueLocked) || ordinary);
    const PurchaseBoostButtonController* eagle = GetController(Id::ePowerUp_EagleEye);
    const bool eagleUsed = eagle != nullptr && eagle->IsUsed();
    // The eagle eye does not depend on the loaded kind: it is off once used, while it is free, and
    // during a boss turn.
    SetEnabled(Id::ePowerUp_EagleEye, !(eagleUsed || m_callback->IsTalonarEyeFree()) && !m_callback->IsBossTurn());
}

void GameBottomHudSection::RefreshCounts()
{
    for (const auto& [id, controller] : m_buttons)
        controller->SetCount(ProfileCount(id));
}

void GameBottomHudSection::OnProductPurchased(ProductInfo*)
{
    RefreshCounts();
}

void GameBottomHudSection::OnBoostShotFired(int32_t _kind, bool _free)
{
    // Plain and super versions share one power-up id, so either one draws on the same stock. Other
    // kinds leave the id at 0.
    int32_t id = 0;
    if (_kind == kFireballKind || _kind == kSuperFireballKind)
        id = Id::ePowerUp_Fireball;
    else if (_kind == kRainbowKind || _kind == kSuperRainbowKind)
        id = Id::ePowerUp_RainbowBubble;
    else if (_kind == kColourCrushKind)
        id = Id::ePowerUp_ColourCrush;
    PurchaseBoostButtonController* controller = GetController(id);
    if (controller == nullptr)
        return;
    // The stock is reduced at the shot, not at the click; UseBoost and ActivateBoost consume
    // nothing themselves. A free shot skips the charge but still marks the button as used.
    if (!_free)
        ProfilePowerups().ConsumePowerup(id, true);
    controller->SetCount(ProfileCount(id));
    controller->MarkUsed();
}

// Works once: after MarkUsed a second call returns before spending anything, and EnableBoosts and
// RefreshForLoadedShot keep the button off. The count is read after the consumption, so the button
// shows what is left.
void GameBottomHudSection::UseEagleEye()
{
    PurchaseBoostButtonController* eagle = GetController(Id::ePowerUp_EagleEye);
    if (eagle == nullptr || eagle->IsUsed())
        return;
    if (!m_callback->IsTalonarEyeFree())
        ProfilePowerups().ConsumePowerup(Id::ePowerUp_EagleEye, true);
    eagle->SetCount(ProfileCount(Id::ePowerUp_EagleEye));
    eagle->SetAvailable(false);
    eagle->MarkUsed();
    SetEnabled(Id::ePowerUp_EagleEye, false);
    m_callback->OnTalonarEyeUsed();
}

void GameBottomHudSection::OpenPurchasePopup(int32_t _powerUpId)
{
    InGamePurchaseScreen* popup = Hud::GetInstance().ShowPopup<InGamePurchaseScreen>();
    if (popup == nullptr)
        return;
    popup->SetPurchaseHandler({this, &GameBottomHudSection::OnBoostPurchased});
    popup->SetPowerUpId(_powerUpId);
    // Remembered so that the destructor can detach the handler if the bar goes first.
    m_purchasePopup = popup;
    m_callback->CloseSettingsPanel();
}

void GameBottomHudSection::OnBoostPurchased(const BoostBundle& _bundle, const Engine::String& /*_source*/,
                                            Engine::Node* _item)
{
    // The spend is reported once the boosts are in, with the count they make.
    if (!SpendGoldInLevel("in_game_purchase", _bundle.m_name, _bundle.m_cost, false))
        return;
    // The first pack stands for the bundle in the statistics, the button count, the callback and
    // the analytics, while the loop below grants each pack in it.
    const SingleBoostPack first = _bundle.FirstPack();
    if (m_levelStats != nullptr && first.GetPowerUpId() == Id::ePowerUp_Fireball)
        m_levelStats->AddToStat(kStatFireballsBought, int32_t(first.GetAmount()));
    for (const auto& [id, pack] : _bundle.m_powerups)
        ProfilePowerups().AddPowerup(_bundle.m_name, id, pack.GetAmount(), false);
    const int32_t firstId = first.GetPowerUpId();
    // Read after the packs are added, so the button and the analytics get the total including this
    // purchase.
    const uint32_t count = ProfileCount(firstId);
    if (PurchaseBoostButtonController* controller = GetController(firstId))
        controller->SetCount(count);
    m_callback->OnBoostBought(firstId, _item);
    if (IPlayerAnalyticsCB* analytics = IPlayerAnalyticsCB::Get())
        analytics->CurrencyUse("gold", _bundle.m_name, _bundle.m_cost, count);
}

void GameBottomHudSection::ActivateBoost(int32_t _powerUpId)
{
    // With nothing in stock the call has no effect; the click handlers open the purchase popup in
    // that case.
    if (ProfileCount(_powerUpId) < 1)
        return;
    switch (_powerUpId) {
    case Id::ePowerUp_Fireball: m_callback->UseFireball(false); break;
    case Id::ePowerUp_ColourCrush: m_callback->UseCrusher(false); break;
    case Id::ePowerUp_RainbowBubble: m_callback->UseRainbow(false); break;
    case Id::ePowerUp_EagleEye: m_callback->UseTalonarEye(false, true); break;
    default: break;
    }
}

// One button both sets and takes back a boost, depending on where a bubble of that kind is.
// Loaded, it is swapped back for the replaced bubble, unless it was free, when the press does
// nothing. Queued, it is removed, unless CheckSpawnerBubbles returns true. In neither place, the
// boost is activated from stock, or the popup opens if there is none.
void GameBottomHudSection::UseBoost(int32_t _powerUpId, int32_t _kind)
{
    if (!m_callback->CanUseBoost())
        return;
    PurchaseBoostButtonController* controller = GetController(_powerUpId);
    if (m_callback->GetLoadedKind() == _kind) {
        // Already loaded: it goes back and nothing is spent.
        if (!m_callback->IsLoadedBubbleFree()) {
            m_callback->RestoreReplacedBubble();
            if (controller != nullptr)
                controller->SetCount(ProfileCount(_powerUpId));
        }
        return;
    }
    if (!m_callback->IsKindQueued(_kind)) {
        if (ProfileCount(_powerUpId) < 1)
            OpenPurchasePopup(_powerUpId);
        else
            ActivateBoost(_powerUpId);
        return;
    }
    if (!m_callback->CheckSpawnerBubbles()) {
        m_callback->RemoveQueuedBoost(_kind);
        if (controller != nullptr)
            controller->SetCount(ProfileCount(_powerUpId));
    }
}

void GameBottomHudSection::OnRainbowClicked(const Engine::String&)
{
    // The kind has to match the running event, because UseBoost looks for exactly that kind:
    // during the event it searches for 69, and a plain 9 would not be recognised as the boost to
    // take back.
    UseBoost(Id::ePowerUp_RainbowBubble, IsEventRunning("Super_Rainbow") ? kSuperRainbowKind : kRainbowKind);
}

void GameBottomHudSection::OnFireballClicked(const Engine::String&)
{
    UseBoost(Id::ePowerUp_Fireball, IsEventRunning("Super_Fireball") ? kSuperFireballKind : kFireballKind);
}

void GameBottomHudSection::OnColourCrushClicked(const Engine::String&)
{
    UseBoost(Id::ePowerUp_ColourCrush, kColourCrushKind);
}

void GameBottomHudSection::OnEagleEyeClicked(const Engine::String&)
{
    // The long aim needs no bubble of the bird's: a free launcher is enough.
    if (!m_callback->IsLauncherUnlocked())
        return;
    // Follows the same rule as UseBoost: without stock the popup opens, otherwise the eye is
    // activated.
    if (!m_callback->IsTalonarEyeActive()) {
        if (ProfileCount(Id::ePowerUp_EagleEye) < 1)
            OpenPurchasePopup(Id::ePowerUp_EagleEye);
        else
            ActivateBoost(Id::ePowerUp_EagleEye);
        return;
    }
    // Switching it off; the controller is always there once built from a full layout.
    const PurchaseBoostButtonController* eagle = GetController(Id::ePowerUp_EagleEye);
    // Once the eye has been used, a press can no longer switch it off.
    if (eagle != nullptr && eagle->IsUsed())
        return;
    // The same call that ActivateBoost makes, reached here only while the eye is active, so one
    // callback serves both directions.
    m_callback->UseTalonarEye(false, true);
}

} // namespace Kelvane::Fizzgrove
