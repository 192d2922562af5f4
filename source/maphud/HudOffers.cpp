// The HUD's offer, promotion and content buttons, and the challenge tower's strip: each
// shows by what the services above say (through Hud::s_offers) and opens its screen by name.
#include "crosslane/Hivelet/HiveletAdsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Core/Log.h"
#include "engine/Localization/Localization.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/gui/Button.h"
#include "source/gui/Image.h"
#include "source/gui/LayoutMargins.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/maphud/Hud.h"
#include "source/maphud/HudInstallSparkle.h"
#include "source/maphud/NewsHubScreen.h"
#include "source/network/Adverts/AdHelper.h"
#include "source/screens/Loading/LoadingGraphics.h"
#include "source/screens/Loading/SpinnerGraphics.h"

namespace Kelvane::Fizzgrove {

namespace {

// Time between two looks at the downloadable content; the two content buttons can lag behind the
// services by as much.
constexpr int32_t kContentCheckMs = 10000;
constexpr uint32_t kDeviceOfferBadge = 0xAC74D72E;
constexpr float kHudDesignHeight = 1040.0f;
// Where the content button's spinner turns, from the button's centre.
constexpr float kContentSpinnerX = -79.0f;
// The ads service's state of a placement it has nothing to show for.
constexpr int32_t kPlacementEmpty = 4;

// Null when the service manager or the ads service is not there, so callers check before
// connecting.
Crosslane_Legacy::Hivelet::HiveletAdsService* FindAdsService()
{
    auto* services = Crosslane_Legacy::ServiceManager::GetInstance();
    return services != nullptr ? services->GetService<Crosslane_Legacy::Hivelet::HiveletAdsService>() : nullptr;
}

// Also null for a node that is not a button, which the callers treat like a missing one.
Button* AsButton(Engine::Node* _node)
{
    return dynamic_cast<Button*>(_node);
}

// Takes null, so a layout without one of the widgets needs no check at each call.
void ShowNode(Engine::Node* _node, bool _visible)
{
    if (_node != nullptr)
        _node->SetVisible(_visible);
}

// Moves relative to the present position: a second call would shift the node again.
void ShiftX(Engine::Node* _node, float _dx)
{
    if (_node != nullptr && _node->GetTransform() != nullptr)
        _node->SetPositionX(_node->GetTransform()->GetPosition().x + _dx);
}

} // namespace

// Needs a loaded layout. The widgets are found first, then connected and hidden, and placed last;
// UpdateOfferButtons and UpdatePromoButtons show them again when there is something to offer.
void Hud::BindOfferButtons()
{
    m_NewsButton = AsButton(FindInLayout("button_toons"));
    m_CrossPromoButton = AsButton(FindInLayout("button_xpromo"));
    if (m_CrossPromoButton != nullptr && s_offers != nullptr)
        s_offers->DressCrossPromoButton(*m_CrossPromoButton);
    m_DeviceOfferButton = AsButton(FindInLayout("samsung_offer_button"));
    m_ContentButton = AsButton(FindInLayout("dlc_button"));
    m_InstallButton = AsButton(FindInLayout("dlc_install_button"));
    m_TowerStrip = FindInLayout("challenge_tower_HUD");
    m_TowerExit = AsButton(FindInLayout("button_exit_challenge_tower"));
    // Searched below the strip and not in the whole layout, so that a "timer" elsewhere is not
    // picked up.
    m_TowerTimer = m_TowerStrip != nullptr ? dynamic_cast<TextLabel*>(m_TowerStrip->FindDescendant("timer")) : nullptr;
    for (Button* button :
         {m_NewsButton, m_CrossPromoButton, m_DeviceOfferButton, m_ContentButton, m_InstallButton, m_TowerExit}) {
        if (button == nullptr)
            continue;
        button->m_clickSignal.Connect({this, &Hud::OnOfferButtonClicked});
        // No update sets the exit button's own visibility, so hiding it here would keep it hidden.
        if (button != m_TowerExit)
            button->SetVisible(false);
    }
    ShowNode(m_TowerStrip, false);
    // The news feed often gets its content after the map is already in front.
    if (auto* ads = FindAdsService())
        ads->m_AdStateChanged.Connect({this, &Hud::OnAdStateChanged});
    // Once per binding only, since the shifts in it add up.
    PlaceOfferButtons();
    // A developer's button, when a layout has one, never reaches players.
    if (Engine::Node* debug = GetLayout()->FindDescendant("button_debug"))
        debug->RemoveFromParent();
}

// The buttons at the screen's sides keep to its edges on screens wider than the design.
void Hud::PlaceOfferButtons()
{
    // Widgets on the right get the margin added, those on the left taken off: with a margin of 50,
    // x = 200 becomes 250 and x = -200 becomes -250.
    const float margin = LayoutMargins(kHudDesignHeight).x;
    for (const char* right : {"button_storewide_sale", "button_targeted_sale", "samsung_offer_button", "button_xpromo",
                              "BrindleChallenge_hud"})
        ShiftX(FindInLayout(right), margin);
    ShiftX(m_ContentButton, -margin);
    ShiftX(m_InstallButton, -margin);
    ShiftX(m_TowerExit, -margin);
    ShiftX(m_TowerTimer, margin);
    if (Engine::Node* brindle = FindInLayout("BrindleChallenge_hud"))
        brindle->SetVisible(false);
    if (m_ContentButton != nullptr) {
        // The layout's own spinner gives way to the SpinnerGraphics added below.
        ShowNode(m_ContentButton->FindDescendant("dlc_spinner"), false);
        m_ContentSpinner = new SpinnerGraphics();
        m_ContentSpinner->SetPosition(Engine::Vec2(kContentSpinnerX, 0.0f));
        m_ContentButton->AddChild(m_ContentSpinner.Get());
        m_ContentSpinner->Start();
    }
    if (m_InstallButton != nullptr) {
        // The sparks are scattered over the button's own size.
        const Engine::Vec2& size = m_InstallButton->GetSize();
        m_InstallSparkle = new HudInstallSparkle(size.x, size.y);
        m_InstallButton->AddChild(m_InstallSparkle.Get());
    }
}

// Undoes BindOfferButtons and PlaceOfferButtons. The added nodes leave the tree before their
// handles are released, and the signals are disconnected while the button pointers are still set.
void Hud::UnbindOfferButtons()
{
    for (Engine::Node* added : {static_cast<Engine::Node*>(m_ContentSpinner.Get()),
                                static_cast<Engine::Node*>(m_InstallSparkle.Get())}) {
        // A node that has already lost its parent is only released.
        if (added != nullptr && added->GetParent() != nullptr)
            added->RemoveFromParent();
    }
    m_ContentSpinner = nullptr;
    m_InstallSparkle = nullptr;
    for (Button* button :
         {m_NewsButton, m_CrossPromoButton, m_DeviceOfferButton, m_ContentButton, m_InstallButton, m_TowerExit}) {
        if (button != nullptr)
            button->m_clickSignal.Disconnect({this, &Hud::OnOfferButtonClicked});
    }
    if (auto* ads = FindAdsService())
        ads->m_AdStateChanged.Disconnect({this, &Hud::OnAdStateChanged});
    m_NewsButton = m_CrossPromoButton = m_DeviceOfferButton = m_ContentButton = m_InstallButton = m_TowerExit = nullptr;
    m_TowerStrip = nullptr;
    m_TowerTimer = nullptr;
}

// One handler serves all the offer buttons and tells them apart by their names in the layout.
void Hud::OnOfferButtonClicked(const Engine::String& _button)
{
    if (_button == "button_toons") {
        if (s_offers != nullptr)
            s_offers->SendAdsEvent("news_screen_clicked_from_hub");
        // Every opening starts on the news tab.
        if (auto* hub = dynamic_cast<NewsHubScreen*>(ShowScreenByClassName("NewsHubScreen")))
            hub->SetTab(NewsHubScreen::kNewsTab);
    } else if (_button == "button_xpromo") {
        if (s_offers != nullptr) {
            s_offers->ShowCrossPromo();
            s_offers->SendAdsEvent("map_targeted_promo_button_clicked");
        }
    } else if (_button == "samsung_offer_button") {
        ShowScreenByClassName("SamsungOfferScreen");
    } else if (_button == "dlc_install_button") {
        // Hidden at once, because UpdateContentButtons looks only at intervals. m_InstallPressed
        // then keeps both content buttons from coming back.
        m_InstallButton->SetVisible(false);
        m_InstallPressed = true;
        ShowScreenByClassName("InstallingDlcScreen", 1);
    } else if (_button == "button_exit_challenge_tower") {
        // A map still loading behind the overlay is not left half built.
        if (!LoadingGraphics::GetInstance().IsShown())
            ShowScreenByClassName("MapScreen");
    }
}

// Kept apart from the other offers because it runs on events, when the ads state or the screen
// changes, and not on every frame.
void Hud::UpdatePromoButtons()
{
    ShowNode(m_NewsButton, s_offers != nullptr && s_offers->IsNewsAvailable());
}

// A feed gone empty leaves the button to the next section update.
void Hud::OnAdStateChanged(Crosslane_Legacy::Hivelet::AdStateEvent& _event)
{
    if (_event.state != kPlacementEmpty
        && _event.placement == AdHelper::GetPlacementName(AdHelper::eNewsFeedLiveOps).CStr())
        UpdatePromoButtons();
}

// The tower strip is handled on every screen so that it disappears on leaving the tower. The
// offers are touched only on the map with no popup over it; elsewhere they keep their last state.
void Hud::UpdateOfferButtons(uint32_t _frameTime)
{
    UpdateTowerStrip();
    if (m_currentScreenId != kMapScreenId || IsCurrentScreenPopup())
        return;
    ShowNode(m_CrossPromoButton, s_offers != nullptr && s_offers->IsCrossPromoAvailable());
    const bool deviceOffer = s_offers != nullptr && s_offers->IsDeviceOfferAvailable();
    // Set on each frame, so an offer that ends takes its button away on the next one.
    ShowNode(m_DeviceOfferButton, deviceOffer);
    if (deviceOffer) {
        if (TextLabel* flavour = m_DeviceOfferButton->GetTextLabel("flavour_text"))
            flavour->SetText(Engine::Localization::GetText("Special Gift"), false);
        if (TextLabel* time = m_DeviceOfferButton->GetTextLabel("text_time"))
            time->SetText(Engine::Localization::GetText("for Amazon users!"), false);
        // The badge keeps its box in the face, clear of the texts beside it.
        if (auto* badge = dynamic_cast<Image*>(m_DeviceOfferButton->GetWidget("image_badge")))
            badge->SetTexture(kDeviceOfferBadge, false);
    }
    UpdateContentButtons(_frameTime);
}

// Going offline hides both buttons on the same frame, without waiting for the next check.
void Hud::UpdateContentButtons(uint32_t _frameTime)
{
    if (s_offers == nullptr || !s_offers->IsOnline()) {
        ShowNode(m_ContentButton, false);
        ShowNode(m_InstallButton, false);
        return;
    }
    // The countdown runs down even on frames that do not check.
    m_contentCheckCountdownMs -= int32_t(_frameTime);
    // With 10 ms left, a 16 ms frame gives -6 and the check runs; then a full interval starts
    // again. Offline frames return earlier and do not count.
    if (m_contentCheckCountdownMs > 0)
        return;
    m_contentCheckCountdownMs = kContentCheckMs;
    // Pending content is queued before the waiting and installable states are read below.
    s_offers->QueuePendingContent();
    // The mini-event section takes the content buttons' place while it shows.
    const bool waiting = s_offers->IsContentWaiting() && !m_InstallPressed && !IsMiniEventShown();
    const bool installable = s_offers->IsContentInstallable();
    // At most one of the two shows: the install button for installable content, the content button
    // for content still to come. When nothing waits, both are hidden.
    ShowNode(m_InstallButton, installable && waiting);
    ShowNode(m_ContentButton, !installable && waiting);
}

void Hud::UpdateTowerStrip()
{
    const bool onTower = m_currentScreenId == ScreenId::kTowerMap;
    ShowNode(m_TowerStrip, onTower);
    // A strip without a timer label still shows; only its text is skipped.
    if (!onTower || m_TowerTimer == nullptr)
        return;
    // Without the offers the timer shows a time of zero and not an old value.
    const uint32_t secondsLeft = s_offers != nullptr ? s_offers->GetTowerSecondsLeft() : 0;
    m_TowerTimer->SetText(FormatSaleTime(secondsLeft), false);
}

} // namespace Kelvane::Fizzgrove
