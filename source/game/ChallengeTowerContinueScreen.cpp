/*
 * Runs the popup offering to play on after a lost tower level, by power-up or by video. SetUp must
 * come before the layout loads, since the objective picks the texts, the amount and the power-up.
 * Loading fills in the offer, marks the tower's floors and hides the video button when no video
 * can be had. A purchase resumes the level, then counts the shown gold down in UpdateScreen before
 * the popup closes; a finished video resumes it and closes once the window's transitions are over.
 * The flags m_isCountingDown and m_isWatchingVideo keep a continue under way from being declined.
 */
#include "source/game/ChallengeTowerContinueScreen.h"

#include "crosslane/ConnectivityService.h"
#include "crosslane/Hivelet/HiveletAdsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Core/Log.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Localization/Localization.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/Scenegraph/Window.h"
#include "source/Questbook/GameSettings.h"
#include "source/SpecialEvent/ChallengeTowerMapReader.h"
#include "source/SpecialEvent/EventChallengeTowerProperties.h"
#include "source/SpecialEvent/EventService.h"
#include "source/TQNUsers/Powerups.h"
#include "source/TQNUsers/Save/CurrencyComponent.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/audio/AudioManager.h"
#include "source/game/Game.h"
#include "source/game/GameScreen.h"
#include "source/game/IGameControlCB.h"
#include "source/game/base/GameHelper.h"
#include "source/game/effects/ParticleEffectLibrary.h"
#include "source/game/hud/InLevelPurchase.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/ScreenIds.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/model/WorldProgress.h"
#include "source/maphud/Hud.h"
#include "source/network/Adverts/AdHelper.h"
#include "source/network/Adverts/AdManager.h"
#include "source/network/Adverts/ProviderHivelet.h"
#include "source/network/Analytics/ClientSideAnalytics.h"
#include "source/state/RemoteSettingAt.h"

#include <string>

namespace Kelvane::Fizzgrove {

namespace {

constexpr uint32_t kSquashPauseMs = 1000;
constexpr int32_t kPurchaseSound = 163;
constexpr const char* kScreenName = "continue_game_screen";
constexpr uint32_t kSuperRainbowBoost = 0x2BE27012;
constexpr uint32_t kTimedImage = 0x44D34C55;
constexpr uint32_t kFloorNumbers = 0x3679EB1F;
constexpr uint32_t kClearedFloor = 0xF191F033;
constexpr uint32_t kOtherFloor = 0xDD185D18;
constexpr uint32_t kDud = 0xD3F1F15D;
constexpr const char* kTowerEvent = "Challenge_Tower";
constexpr uint32_t kHardOverlay = 0x909920C8;
constexpr float kHardOverlayScale = 0.8f;
// Indexed by floor number minus one, so kFloorCount must not exceed these five names.
const char* const kFloorNodes[] = {"level_node01", "level_node02", "level_node03", "level_node04", "level_node05"};

struct BoostImage {
    int32_t kind;
    uint32_t texture;
};
constexpr BoostImage kBoostImages[] = {{5, 0x9BB1E2FF}, {6, 0x2A5BA01C}, {7, 0x8811099C}, {8, 0xF0E56036}};

struct ObjectiveText {
    int32_t type;
    const char* format;
    uint32_t icon;
};
// Looked up by type, not by position, so the order of the rows is free. The %s takes the target
// minus the progress: type 2 with a target of 10 and a progress of 7 reads "Only 3 Pigs left!".
constexpr ObjectiveText kObjectiveTexts[] = {
    {1, "Only %s rows to clear!", 0x63761928}, {2, "Only %s Pigs left!", 0x6B304873},
    {4, "Only %s left to free!", 0xF6EBB86C},  {5, "Only %s Bubbles left!", 0xA8D2BADF},
    {0, "Only %s left to collect!", 0x54685D42}, {3, "Only %s left to collect!", 0x54685D42},
};

// Gives null for a missing dialog, a missing widget and a widget of another class alike. The
// helpers below accept that null, so a layout may leave out optional widgets.
template <typename T>
T* TowerIn(Dialog* _dialog, const char* _name)
{
    return _dialog != nullptr ? dynamic_cast<T*>(_dialog->FindWidget(_name)) : nullptr;
}

void TowerSetText(Widget* _label, const Engine::String& _text)
{
    if (auto* label = dynamic_cast<TextLabel*>(_label))
        label->SetText(_text, false);
}

// A texture of 0 means "no choice" and leaves the picture the layout came with.
void TowerSetTexture(Widget* _image, uint32_t _texture)
{
    if (auto* image = dynamic_cast<Image*>(_image); image != nullptr && _texture != 0)
        image->SetTexture(_texture, false);
}

void TowerShow(Widget* _widget, bool _visible)
{
    if (_widget != nullptr)
        _widget->SetVisible(_visible);
}

// The shift is relative to the present place, so a second call on the same widget moves it
// further: from 300, a shift of -40 gives 260, then 220. A widget without a transform counts as
// standing at 0.
void TowerShift(Widget* _widget, float _y)
{
    if (_widget == nullptr)
        return;
    const Engine::NodeTransform* transform = _widget->GetTransform();
    _widget->SetPositionY((transform != nullptr ? transform->GetPosition().y : 0.0f) + _y);
}

// A running "Super_Rainbow" event overrides the configured boost kind. A kind not in kBoostImages
// gives 0, which TowerSetTexture ignores.
uint32_t ContinueBoostImage()
{
    const EventService* events = EventService::Find();
    if (events != nullptr && events->IsEventRunning("Super_Rainbow"))
        return kSuperRainbowBoost;
    const int32_t kind = GameHelper::GetContinueBoostKind(0, "");
    for (const BoostImage& image : kBoostImages)
        if (image.kind == kind)
            return image.texture;
    return 0;
}

} // namespace

ChallengeTowerContinueScreen::ChallengeTowerContinueScreen(int32_t /*_layoutType*/)
    : GUIScreen(kLayoutName, uint32_t(ScreenId::kContinue), 0)
{
}

void ChallengeTowerContinueScreen::SetUp(IGameControlCB* _gameControl, int32_t _objectiveType, int32_t _progress,
                                         int32_t _target)
{
    m_gameControl = _gameControl;
    m_objectiveType = _objectiveType;
    m_objectiveProgress = _progress;
    m_objectiveTarget = _target;
}

// The one source for both the amount shown and the amount granted: ShowOffer, SetUpFloors, Resume
// and the purchase event all ask here, so the popup's promise and the level's gain agree. The unit
// is seconds for the timed objective and bubbles for the others.
int32_t ChallengeTowerContinueScreen::GetContinueAmount() const
{
    return m_objectiveType == kTimedObjective ? GameSettings::GetContinueTimeCount()
                                              : GameSettings::GetContinueBubbleCount(0, 0);
}

void ChallengeTowerContinueScreen::OnLayoutLoaded()
{
    auto* options = GetLayout() != nullptr ? dynamic_cast<Dialog*>(GetLayout()->FindWidget("options")) : nullptr;
    m_buyButton = TowerIn<Button>(options, "button_buy_boost");
    m_endButton = TowerIn<Button>(options, "button_end_game");
    // A missing layout or "options" dialog ends here too, because it leaves both buttons null.
    // Past this point GetLayout() and both buttons can be used without a check.
    if (m_buyButton == nullptr || m_endButton == nullptr) {
        Engine::LogError((std::string(kLayoutName) + ": no \"button_buy_boost\" or \"button_end_game\" in \"options\"")
                             .c_str());
        return;
    }
    m_buyButton->m_clickSignal.Connect({this, &ChallengeTowerContinueScreen::OnBuyClicked});
    Hud::AttachSquashPulse(m_buyButton, kSquashPauseMs);
    TowerShow(TowerIn<Widget>(options, "button_meta_end_game"), false);
    // The end button takes the same path as the back action. OnLayoutUnloaded must name the same
    // object and method pair to disconnect it.
    m_endButton->m_clickSignal.Connect({static_cast<Engine::Screen*>(this), &Engine::Screen::OnBack});
    m_countdownTime = 0;
    m_isCountingDown = false;
    // ShowOffer reads m_buyButton for the price label, so the button lookup has to come first.
    // SetUpFloors may then move that button, and the label with it.
    ShowOffer(options);
    SetUpFloors(options);
    // Placed after the floors: without a video the buy button has moved up.
    SetPurchaseBurst(m_shatter,
                     CreateShatterEffect(ParticleEffectLibrary::GetInstance(), PlaceOf(*m_buyButton),
                                         kInLevelPurchaseBurstTexture, true, -1.0f, 1.0f),
                     *GetLayout());
    ClientSideAnalytics::GetInstance().SendEvent("show_screen", {{"screen", kScreenName}, {"old_screen", ""}});
    // Placed again once built: a popup keeps the world place its widgets first had.
    GetLayout()->InvalidateSubtreeTransforms();
}

void ChallengeTowerContinueScreen::ShowOffer(Dialog* _options)
{
    const bool timed = m_objectiveType == kTimedObjective;
    const int32_t amount = GetContinueAmount();
    const ObjectiveText* text = nullptr;
    // An objective type not in the table leaves text null: the layout's icon stays and the message
    // below is set to an empty string.
    for (const ObjectiveText& each : kObjectiveTexts)
        if (each.type == m_objectiveType)
            text = &each;
    if (text != nullptr)
        TowerSetTexture(TowerIn<Widget>(_options, "icon_objective"), text->icon);
    // Only the timed objective replaces the heading and picture; for the others the layout's own
    // stay.
    if (timed) {
        TowerSetText(TowerIn<Widget>(_options, "text_out_of"), Engine::Localization::GetText("OUT OF TIME!"));
        TowerSetTexture(TowerIn<Widget>(_options, "image"), kTimedImage);
    }
    TowerSetTexture(TowerIn<Widget>(_options, "image_boost"), ContinueBoostImage());
    TowerSetText(TowerIn<Widget>(_options, "text_amount"), ("+" + std::to_string(amount)).c_str());
    const Engine::String left = Engine::String::FromInt(m_objectiveTarget - m_objectiveProgress);
    TowerSetText(TowerIn<Widget>(_options, "text_objective_message"),
            text != nullptr ? Engine::Localization::GetText(text->format, left) : Engine::String());
    TowerSetText(TowerIn<Widget>(_options, "text_play_on"),
            Engine::Localization::GetText(timed ? "and %s extra Seconds!" : "and %s extra Bubbles!",
                                          Engine::String::FromInt(amount)));
    // The price is the buy button's own label, so it goes where the button goes.
    TowerSetText(m_buyButton->GetTextLabel("text_cost"),
                 Engine::String::FromInt(GameSettings::GetBoostDefinition(GetPowerUpId()).goldPrice));
}

// Besides marking the floors, this sets m_currentFloor, on which IsVideoContinueAvailable and the
// video count in OnVideoFinished depend. It therefore has to run before either of them.
void ChallengeTowerContinueScreen::SetUpFloors(Dialog* _options)
{
    const GameScreen* screen = dynamic_cast<GameScreen*>(Hud::GetInstance().FindScreen(Hud::kGameScreenId));
    // Without a game screen or a level the floor is 0: no floor is marked as the current one, and
    // no video is offered.
    m_currentFloor = screen != nullptr && screen->GetLevel() != nullptr ? int32_t(screen->GetLevel()->GetNumber()) : 0;
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    const auto* tower = GetCurrentEventAs<EventChallengeTowerProperties>(kTowerEvent);
    const bool hard = tower != nullptr && tower->IsHardMode();
    Scene* layout = GetLayout();
    for (int32_t n = 1; n <= kFloorCount; ++n) {
        auto* floor = dynamic_cast<Dialog*>(layout->FindWidget(kFloorNodes[n - 1]));
        if (floor == nullptr)
            break;
        // The number pictures have consecutive texture ids, so floor 3 uses kFloorNumbers + 2. New
        // number art must keep that run unbroken.
        TowerSetTexture(TowerIn<Widget>(floor, "node_number"), kFloorNumbers + uint32_t(n - 1));
        const bool current = n == m_currentFloor;
        // The current floor is never treated as locked, and without a player no floor is. Three
        // looks follow: the current floor has a cross on the inactive node, a locked one the
        // inactive node alone, and any other a tick on the active node. With floor 3 lost and 4
        // and 5 locked, 1 and 2 are ticked.
        const bool locked = !current && player != nullptr
            && player->GetWorldProgress().IsLevelLocked(kChallengeTowerMapId, uint32_t(n));
        TowerShow(TowerIn<Widget>(floor, "tick"), !current && !locked);
        TowerShow(TowerIn<Widget>(floor, "active_node"), !current && !locked);
        TowerShow(TowerIn<Widget>(floor, "cross"), current);
        TowerShow(TowerIn<Widget>(floor, "inactive_node"), current || locked);
        Widget* shown = TowerIn<Widget>(floor, current || locked ? "inactive_node" : "active_node");
        TowerSetTexture(shown, current || locked ? kOtherFloor : kClearedFloor);
        // In hard mode the overlay becomes a child of whichever node was chosen as visible, so it
        // appears with that node and not on the hidden one.
        if (hard && shown != nullptr) {
            Engine::TextureDrawer* overlay = Engine::TextureDrawer::Create(kHardOverlay, 4.0f, 0, -1, true);
            overlay->SetRect(Engine::TextureDrawer::GetRegionRect(kHardOverlay));
            overlay->SetScale(kHardOverlayScale);
            shown->AddChild(overlay);
        }
    }
    const bool timed = m_objectiveType == kTimedObjective;
    const std::string amount = "+" + std::to_string(GetContinueAmount());
    Dialog* bubbles = dynamic_cast<Dialog*>(layout->FindWidget("two_items_bubbles"));
    Dialog* time = dynamic_cast<Dialog*>(layout->FindWidget("two_items_time"));
    TowerShow(bubbles, !timed);
    TowerShow(time, timed);
    TowerSetText(TowerIn<Widget>(bubbles, "text_amount_bubbles"), amount.c_str());
    TowerSetText(TowerIn<Widget>(time, "text_amount_time"), amount.c_str());
    TowerSetTexture(TowerIn<Widget>(_options, "image_dud"), kDud);
    m_videoButton = TowerIn<Button>(_options, "button_watch_video");
    if (m_videoButton == nullptr)
        return;
    // Connected even when the button is hidden just below, so OnLayoutUnloaded can disconnect it
    // without asking whether a video was on offer.
    m_videoButton->m_clickSignal.Connect({this, &ChallengeTowerContinueScreen::OnVideoClicked});
    // Without a video continue the buy button and the shown amount take the video button's place.
    if (!IsVideoContinueAvailable()) {
        m_videoButton->SetVisible(false);
        TowerShift(m_buyButton, kNoVideoShift);
        TowerShift(timed ? time : bubbles, kNoVideoShift);
        return;
    }
    // The offered video is reported to the ads service as available.
    using Crosslane_Legacy::Hivelet::HiveletAdsService;
    if (auto* ads = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<HiveletAdsService>())
        ads->TrackEvent(AdHelper::GetPlacementName(AdHelper::eChallengeTowerVideo).CStr(),
                        HiveletAdsService::kTrackPlacementAvailable);
}

// Every condition must hold: a running tower event, a player, a known floor, both video limits not
// yet reached, the remote setting on, a floor below the last, and a loaded placement with a
// connection. It is asked when the popup is built and again on the tap, because readiness and
// connection can change in between.
bool ChallengeTowerContinueScreen::IsVideoContinueAvailable() const
{
    const auto* tower = GetCurrentEventAs<EventChallengeTowerProperties>(kTowerEvent);
    const TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    if (tower == nullptr || player == nullptr || m_currentFloor < 1)
        return false;
    const auto floor = uint32_t(m_currentFloor);
    // Reaching a limit already refuses: with a limit of 2 for the floor, the videos counted 0 and
    // 1 are allowed and the third is not. The total limit works the same way across floors.
    if (int64_t(player->GetTowerVideoCount(floor)) >= tower->GetLevelAdLimit(floor)
        || int64_t(player->GetTowerVideoTotal()) >= tower->GetTotalAdLimit())
        return false;
    const Json::Value& enabled = RemoteSettingAt({"adSettings", "interstitialAdEnabled"});
    // The type is tested before the value, so a setting that is not a boolean counts as off.
    if (!enabled.isBool() || !enabled.asBool())
        return false;
    const std::shared_ptr<ChallengeTowerMapReader> reader = tower->GetMapReader();
    // The top floor gets no video continue: with a level count of 5, floors 1 to 4 pass and floor
    // 5 is refused.
    if (reader == nullptr || floor >= reader->GetLevelCount())
        return false;
    const auto* backend = Engine::Adverts::ProviderHivelet::GetInstance();
    const auto* connectivity = Crosslane_Legacy::ServiceManager::GetInstance()
                                   ->GetService<Crosslane_Legacy::ConnectivityService>();
    return backend != nullptr && backend->IsPlacementReady(AdHelper::eChallengeTowerVideo) && connectivity != nullptr
        && connectivity->IsConnected();
}

void ChallengeTowerContinueScreen::WatchVideo()
{
    auto* adverts = Engine::Adverts::AdManager::GetInstance();
    if (m_isCountingDown || m_isWatchingVideo || m_gameControl == nullptr || adverts == nullptr
        || !IsVideoContinueAvailable())
        return;
    AudioManager::GetInstance().StopMusic();
    // The flag takes ShowAd's answer, so an advert that did not start leaves the popup usable and
    // OnVideoFinished has nothing to act on.
    m_isWatchingVideo = adverts->ShowAd(AdHelper::eChallengeTowerVideo);
}

void ChallengeTowerContinueScreen::OnTransitionInDone()
{
    GUIScreen::OnTransitionInDone();
    auto* adverts = Engine::Adverts::AdManager::GetInstance();
    // m_listening pairs this connection with the one Disconnect in OnTransitionOutDone. Connecting
    // twice would call OnVideoFinished twice for each advert.
    if (adverts != nullptr && !m_listening) {
        adverts->AdFinishedSignal.Connect({this, &ChallengeTowerContinueScreen::OnVideoFinished});
        m_listening = true;
    }
}

void ChallengeTowerContinueScreen::OnTransitionOutDone()
{
    if (auto* adverts = Engine::Adverts::AdManager::GetInstance(); adverts != nullptr && m_listening)
        adverts->AdFinishedSignal.Disconnect({this, &ChallengeTowerContinueScreen::OnVideoFinished});
    m_listening = false;
    GUIScreen::OnTransitionOutDone();
}

void ChallengeTowerContinueScreen::OnVideoFinished()
{
    // The signal does not say which advert ended, so only one started by WatchVideo counts.
    // Clearing the flag at once makes a repeated signal grant nothing more.
    if (!m_isWatchingVideo)
        return;
    m_isWatchingVideo = false;
    // A video continue takes no power-up and sends no purchase.
    if (TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer())
        player->AddTowerVideo(uint32_t(m_currentFloor));
    AudioManager::GetInstance().Resume();
    // The level resumes at once, so no later close of the popup can lose the continue.
    Resume(GetPowerUpId());
    Engine::Window* window = Engine::Window::s_instance;
    // The pop is put off while the window is in a transition. m_awaitingTransitions records the
    // connection, so that it can be undone from CloseAfterVideo or from the unloading of the
    // layout.
    if (window != nullptr && window->IsTransitioning()) {
        m_awaitingTransitions = true;
        window->OnTransitionsFinished.Connect({this, &ChallengeTowerContinueScreen::CloseAfterVideo});
        return;
    }
    CloseAfterVideo();
}

void ChallengeTowerContinueScreen::CloseAfterVideo()
{
    // Disconnected before the pop, or the end of a later transition would call this again and pop
    // whatever screen is then on top.
    StopAwaitingTransitions();
    Hud::GetInstance().PopScreen(true);
}

void ChallengeTowerContinueScreen::StopAwaitingTransitions()
{
    if (m_awaitingTransitions && Engine::Window::s_instance != nullptr)
        Engine::Window::s_instance->OnTransitionsFinished.Disconnect(
            {this, &ChallengeTowerContinueScreen::CloseAfterVideo});
    m_awaitingTransitions = false;
}

// Uses m_gameControl unchecked: BuyContinue tests it first, and WatchVideo does so before
// m_isWatchingVideo can become true.
void ChallengeTowerContinueScreen::Resume(int32_t _powerUpId)
{
    const int32_t amount = GetContinueAmount();
    if (m_objectiveType == kTimedObjective)
        m_gameControl->ContinueWithTime(amount, _powerUpId);
    else
        m_gameControl->ContinueWithShots(amount, _powerUpId, false);
}

void ChallengeTowerContinueScreen::BuyContinue()
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    if (m_isCountingDown || player == nullptr || m_gameControl == nullptr)
        return;
    const int32_t id = GetPowerUpId();
    Powerups& powerups = player->GetPowerups();
    // A power-up already owned is used without a new purchase. With none, one is bought if the
    // gold suffices, otherwise the gold shop opens.
    if (powerups.GetPowerupCount(id) == 0) {
        if (player->CanAffordPowerup(id)) {
            AudioManager::GetInstance().PlaySound(kPurchaseSound);
            player->BuyPowerup(id);
        } else {
            Hud::GetInstance().ShowPurchaseGold(kScreenName);
        }
        // The count is read again instead of trusting the purchase: if there is still no power-up,
        // nothing is granted and the popup stays open for another try.
        if (powerups.GetPowerupCount(id) == 0)
            return;
    }
    const int32_t amount = GetContinueAmount();
    Resume(id);
    ClientSideAnalytics::GetInstance().SendEvent(
        "purchase_moves", {{"type", id == kBubblesPowerUp ? "bubbles" : "time"}, {"num_moves_bought", std::to_string(amount)}});
    powerups.ConsumePowerup(id, true);
    // The shown gold runs down from the price to the balance, spent or not.
    CurrencyComponent& gold = player->GetGoldCurrency();
    // With 40 gold left and a price of 10, the display starts at 50 and UpdateScreen steps it down
    // to 40. Only the shown figure is raised, not the balance.
    gold.SetDisplayed(gold.Get() + GameSettings::GetBoostDefinition(id).goldPrice);
    // From here the continue is granted and the popup only waits for the countdown: the flag turns
    // away a second purchase, a video and the back action, and both buttons go inactive.
    m_isCountingDown = true;
    m_countdownTime = 0;
    PlayPurchaseBurst(m_shatter.Get(), m_buyButton);
    m_buyButton->SetActive(false);
    m_endButton->SetActive(false);
}

void ChallengeTowerContinueScreen::UpdateScreen(uint32_t _frameTime)
{
    // StepShownGold runs only during a countdown. The flag is cleared before the pop, so a further
    // frame cannot pop a second screen.
    if (m_isCountingDown && StepShownGold(m_countdownTime, _frameTime)) {
        m_isCountingDown = false;
        Hud::GetInstance().PopScreen(true);
    }
}

void ChallengeTowerContinueScreen::OnBack(const Engine::String&)
{
    // During the countdown the level has already resumed, and during a video it is about to, so
    // going back must not report the continue as declined.
    if (m_isCountingDown || m_isWatchingVideo || m_gameControl == nullptr)
        return;
    m_gameControl->OnContinueDeclined();
    ClientSideAnalytics::GetInstance().SendEvent("play_on_closed_by_user", {});
    Hud::GetInstance().PopScreen(true);
}

void ChallengeTowerContinueScreen::OnLayoutUnloaded()
{
    // Each button is checked by itself, since the layout may have loaded with some of them
    // missing. The pointers are cleared afterwards because the widgets belong to the layout being
    // unloaded.
    if (m_buyButton != nullptr)
        m_buyButton->m_clickSignal.Disconnect({this, &ChallengeTowerContinueScreen::OnBuyClicked});
    if (m_endButton != nullptr)
        m_endButton->m_clickSignal.Disconnect({static_cast<Engine::Screen*>(this), &Engine::Screen::OnBack});
    if (m_videoButton != nullptr)
        m_videoButton->m_clickSignal.Disconnect({this, &ChallengeTowerContinueScreen::OnVideoClicked});
    m_buyButton = nullptr;
    m_endButton = nullptr;
    m_videoButton = nullptr;
    m_isCountingDown = false;
    if (m_shatter && m_shatter->GetParent() != nullptr)
        m_shatter->RemoveFromParent();
    m_shatter = Engine::SharedPtr<Engine::ParticleEffectSet>();
    // If the popup goes while a finished video still waits for transitions, the window must not
    // keep a callback into this screen.
    StopAwaitingTransitions();
    ClientSideAnalytics::GetInstance().SendEvent("close_screen", {{"screen", kScreenName}});
}

} // namespace Kelvane::Fizzgrove
