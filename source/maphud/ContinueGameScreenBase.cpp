#include "source/maphud/ContinueGameScreenBase.h"

#include "engine/Core/Log.h"
#include "source/gui/ScreenIds.h"
#include "source/gui/Button.h"
#include "source/maphud/PanelWidget.h"

#include <string>

namespace Kelvane::Fizzgrove {

ContinueGameScreenBase::ContinueGameScreenBase(int32_t /*_variant*/)
    : GUIScreen(kLayoutName, ScreenId::kContinueOffer, 0), m_offer(new ContinueOffer())
{
}

void ContinueGameScreenBase::OnLayoutLoaded()
{
    using Handler = void (ContinueGameScreenBase::*)(const Engine::String&);
    struct Binding {
        const char* widget;
        Handler handler;
    };
    const Binding bindings[] = {{"button_close", &ContinueGameScreenBase::OnCloseButton},
                                {"button_buy", &ContinueGameScreenBase::OnBuyButton},
                                {"button_watch_ad", &ContinueGameScreenBase::OnWatchAdvertButton}};
    for (const Binding& binding : bindings) {
        auto* button = dynamic_cast<Button*>(FindPanelWidget(*this, kPanelName, binding.widget));
        if (button == nullptr)
            Engine::LogError((std::string(kLayoutName) + ": no button \"" + binding.widget + "\"").c_str());
        else
            button->m_clickSignal.Connect({this, binding.handler});
    }
}

} // namespace Kelvane::Fizzgrove
