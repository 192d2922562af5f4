#include "source/game/RateAppScreen.h"

#include "engine/Core/Log.h"
#include "source/TQNUsers/ConsentRecords.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/base/GameHelper.h"
#include "source/gui/Button.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/maphud/PanelWidget.h"
#include "source/maphud/SummaryScreens.h"
#include "source/network/Analytics/ClientSideAnalytics.h"

#include <string>

namespace Kelvane::Fizzgrove {

void RateAppScreen::OnLayoutLoaded()
{
    using Handler = void (RateAppScreen::*)(const Engine::String&);
    struct Binding {
        const char* dialog;
        const char* widget;
        Handler handler;
    };
    const Binding bindings[] = {{"main", "button_rate_us", &RateAppScreen::OnRateButton},
                                {"background", "button_back", &RateAppScreen::OnBackButton}};
    for (const Binding& binding : bindings) {
        auto* button = dynamic_cast<Button*>(FindPanelWidget(*this, binding.dialog, binding.widget));
        if (button == nullptr)
            Engine::LogError((std::string(kLayoutName) + ": no button \"" + binding.widget + "\"").c_str());
        else
            button->m_clickSignal.Connect({this, binding.handler});
    }
}

void RateAppScreen::Rate()
{
    ProgressLogic& progress = ProgressLogic::GetInstance();
    RateAppData& record = progress.GetPlayer()->GetRateAppData();
    ClientSideAnalytics::GetInstance().AppRate("yes", record.shownCount);
    // There is no store page to open here: the answer is kept so the prompt waits for later versions.
    record.SetRated(GameHelper::GetAppVersionText().c_str());
    progress.SavePlayer();
    ShowSummary();
}

void RateAppScreen::OnBackPressed()
{
    const RateAppData& record = ProgressLogic::GetInstance().GetPlayer()->GetRateAppData();
    ClientSideAnalytics::GetInstance().AppRate("later", record.shownCount);
    ShowSummary();
}

void RateAppScreen::ShowSummary()
{
    Hud& hud = Hud::GetInstance();
    // The summary takes this popup's place: closing it first would start a transition
    // during which the router refuses the summary.
    hud.ShowScreenByName<SummaryScreenWin>(0);
}

} // namespace Kelvane::Fizzgrove
