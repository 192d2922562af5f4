#include "source/screens/InfiniteLevel/InfiniteLevelCompleteScreen.h"

#include "engine/Application/Application.h"
#include "engine/Core/Random.h"
#include "source/game/effects/FireworkEffect.h"
#include "source/gui/Button.h"
#include "source/gui/Scene.h"
#include "source/infinite_level/InfiniteLevelManager.h"
#include "source/maphud/Hud.h"
#include "source/maphud/PanelWidget.h"
#include "source/screens/InfiniteLevel/InfiniteLevelReviewScreen.h"

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(InfiniteLevelCompleteScreen);

namespace {

// The design canvas the fireworks are scattered over.
constexpr int32_t kFireworkAreaWidth = 640;
constexpr int32_t kFireworkAreaHeight = 960;

// Whether the ended week's reward claim still waits for the service's answer.
bool ClaimPending()
{
    Engine::Application* application = Engine::Application::s_current;
    auto* endless = application != nullptr ? application->GetComponent<InfiniteLevelManager>() : nullptr;
    return endless != nullptr && endless->GetLeaderboard().HasPendingRequests();
}

} // namespace

InfiniteLevelCompleteScreen::InfiniteLevelCompleteScreen() : GUIScreen(kLayoutName, ScreenId::kModeInfo, 0) {}

InfiniteLevelCompleteScreen::~InfiniteLevelCompleteScreen() = default;

void InfiniteLevelCompleteScreen::OnLayoutLoaded()
{
    Scene* root = GetLayout();
    m_fireworksLayer = root != nullptr ? root->FindWidget("fireworks_layer") : nullptr;
    m_okButton = dynamic_cast<Button*>(FindPanelWidget(*this, "main", "button_okay"));
    if (m_okButton != nullptr) {
        m_okButton->m_clickSignal.Disconnect({this, &InfiniteLevelCompleteScreen::OnOkClicked});
        m_okButton->m_clickSignal.Connect({this, &InfiniteLevelCompleteScreen::OnOkClicked});
        Hud::AttachSquashPulse(m_okButton, kOkPulsePauseMs);
    }
    // The celebration stands where the end picture was.
    if (Widget* picture = FindPanelWidget(*this, "infinite_level", "image_meta_end"))
        picture->SetVisible(false);
    StartFirework();
}

void InfiniteLevelCompleteScreen::OnLayoutUnloaded()
{
    m_fireworks.clear();
    m_fireworksLayer = nullptr;
    m_okButton = nullptr;
}

void InfiniteLevelCompleteScreen::StartFirework()
{
    if (m_fireworksLayer == nullptr)
        return;
    const float e = float(Engine::RandomRange(0, 9)) * 0.1f;
    const Engine::Vec2 at(float(Engine::RandomRange(0, kFireworkAreaWidth - 1)), float(Engine::RandomRange(0, kFireworkAreaHeight - 1)));
    m_fireworks.push_back(std::make_unique<FireworkEffect>(m_fireworksLayer, at, kFireworkTexture, 5 + int32_t(5.0f * e),
                                                           400 + int32_t(200.0f * e), 0, 10.0f + 15.0f * e, 1.0f + e));
}

void InfiniteLevelCompleteScreen::UpdateScreen(uint32_t _frameTime)
{
    for (auto& firework : m_fireworks)
        firework->Update(_frameTime);
    std::erase_if(m_fireworks, [](const std::unique_ptr<FireworkEffect>& _firework) { return !_firework->IsActive(); });
    if (m_fireworks.size() < kFireworksKept)
        StartFirework();
}

void InfiniteLevelCompleteScreen::GainFocus()
{
    GUIScreen::GainFocus();
    if (m_okButton != nullptr)
        m_okButton->SetTouchEnabled(true);
}

void InfiniteLevelCompleteScreen::OnOkPressed()
{
    if (ClaimPending())
        Hud::GetInstance().PopScreen();
    else
        Hud::GetInstance().ShowPopup<InfiniteLevelReviewScreen>();
}

bool InfiniteLevelCompleteScreen::HandleBack()
{
    OnOkPressed();
    return true;
}

} // namespace Kelvane::Fizzgrove
