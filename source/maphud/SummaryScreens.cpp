#include "source/maphud/SummaryScreens.h"

#include "engine/Application/DeviceServices.h"
#include "engine/Core/Log.h"
#include "source/gui/TextLabel.h"
#include "source/maphud/PanelWidget.h"

#include <string>

namespace Kelvane::Fizzgrove {

void SummaryScreen::SetResult(int32_t _score, int32_t _stars)
{
    m_score = _score;
    m_stars = _stars;
    if (IsLayoutBound())
        ShowResult();
}

void SummaryScreen::ShowResult()
{
    const std::pair<const char*, int32_t> labels[] = {{"text_score", m_score}, {"text_stars", m_stars}};
    for (const auto& [name, value] : labels) {
        auto* label = dynamic_cast<TextLabel*>(FindPanelWidget(*this, kPanelName, name));
        if (label == nullptr)
            Engine::LogError((std::string(m_layoutName) + ": no label \"" + name + "\"").c_str());
        else
            label->SetText(Engine::String::FromInt(value), false);
    }
}

void SummaryScreenWin::UpdateScreen(uint32_t _frameTime)
{
    SummaryScreen::UpdateScreen(_frameTime);
    if (!m_requestStoreReview || (s_canShowScreen != nullptr && !s_canShowScreen()))
        return;
    m_requestStoreReview = false;
    Engine::DisplayRateApp();
}

} // namespace Kelvane::Fizzgrove
