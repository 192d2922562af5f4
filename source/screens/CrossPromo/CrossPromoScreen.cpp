#include "source/screens/CrossPromo/CrossPromoScreen.h"

#include "crosslane/Hivelet/HiveletAdsService.h"
#include "crosslane/ServiceManager.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/maphud/Hud.h"
#include "source/network/Adverts/AdHelper.h"
#include "source/network/Adverts/ProviderHivelet.h"
#include "source/screens/ContentScreens/SpinnerMark.h"
#include "source/screens/Loading/SpinnerGraphics.h"

namespace Kelvane::Fizzgrove {

namespace {

using Crosslane_Legacy::Hivelet::HiveletAdsService;

constexpr int32_t kPlacementHidden = 0;
constexpr int32_t kPlacementShown = 1;
constexpr int32_t kPlacementUnknown = 4;

HiveletAdsService* FindAds()
{
    auto* services = Crosslane_Legacy::ServiceManager::GetInstance();
    return services != nullptr ? services->GetService<HiveletAdsService>() : nullptr;
}

int32_t PlacementState()
{
    HiveletAdsService* ads = FindAds();
    return ads != nullptr ? ads->GetState(CrossPromoScreen::kPlacement) : kPlacementUnknown;
}

} // namespace

KELVANE_REGISTER_CLASS(CrossPromoScreen);

CrossPromoScreen::CrossPromoScreen()
    : GUIScreen(kLayoutName, uint32_t(kScreenId), 0)
{
}

void CrossPromoScreen::OnLayoutLoaded()
{
    Scene* root = GetLayout();
    auto* popup = root != nullptr ? dynamic_cast<Dialog*>(root->FindWidget("PopUp")) : nullptr;
    if (popup == nullptr)
        return;
    // The placement draws where the picture stands in the layout.
    if (Widget* picture = popup->FindWidget("news_image"))
        picture->SetVisible(false);
    m_spinner = StartSpinnerAtMark(popup, "connectionSpinner", kLayoutName);
    m_backButton = dynamic_cast<Button*>(popup->FindWidget("back_button"));
    if (m_backButton != nullptr)
        m_backButton->m_clickSignal.Connect({static_cast<Engine::Screen*>(this), &Engine::Screen::OnBack});
    AddIntroAnimators("PopUp");
    auto* provider = Engine::Adverts::ProviderHivelet::GetInstance();
    if (provider != nullptr && provider->IsPlacementReady(AdHelper::ePortfolioPromo)) {
        if (HiveletAdsService* ads = FindAds())
            ads->Show(kPlacement);
    }
}

void CrossPromoScreen::OnLayoutUnloaded()
{
    if (m_backButton != nullptr)
        m_backButton->m_clickSignal.Disconnect({static_cast<Engine::Screen*>(this), &Engine::Screen::OnBack});
    m_backButton = nullptr;
    m_spinner = nullptr;
    m_state = eState_New;
}

void CrossPromoScreen::OnTransitionInDone()
{
    GUIScreen::OnTransitionInDone();
    if (HiveletAdsService* ads = FindAds())
        ads->TrackEvent(AdHelper::GetPlacementName(AdHelper::ePuzzleMapPromo).CStr(), 0);
    if (m_state != eState_Waiting) {
        m_state = eState_Waiting;
        if (m_spinner != nullptr)
            m_spinner->Start();
    }
}

void CrossPromoScreen::SetState(int32_t _state)
{
    if (_state == m_state)
        return;
    m_state = _state;
    if (_state == eState_Waiting && m_spinner != nullptr)
        m_spinner->Start();
    else if (_state == eState_Shown && m_spinner != nullptr)
        m_spinner->Stop();
    else if (_state == eState_Closing) {
        Hud::GetInstance().PopScreen(true);
        if (HiveletAdsService* ads = FindAds())
            ads->Hide(kPlacement);
    }
}

void CrossPromoScreen::UpdateScreen(uint32_t /*_frameTime*/)
{
    const int32_t placement = PlacementState();
    if (m_state == eState_Shown && placement == kPlacementHidden)
        SetState(eState_Closing);
    else if (m_state == eState_Waiting && placement == kPlacementShown)
        SetState(eState_Shown);
}

void CrossPromoScreen::OnBack(const Engine::String& /*_source*/)
{
    SetState(eState_Closing);
}

} // namespace Kelvane::Fizzgrove
