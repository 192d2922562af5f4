/*
 * Handles the answer to the rating question. Loading the layout connects the two buttons and swaps
 * the layout's banner image for one read from a file. Both answers report how often the prompt was
 * shown and then hand over to the win summary. Accepting also changes the profile, in a fixed
 * order: record the rating, save, open the store page, grant the gold, save again. The link and
 * the reward come from RateAppSettings, the player record from ProgressLogic.
 */
#include "source/game/RateAppScreen.h"

#include "engine/Core/Log.h"
#include "engine/Core/Platform.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "platform/services/SystemActions.h"
#include "source/TQNUsers/ConsentRecords.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/RateAppSettings.h"
#include "source/game/base/GameHelper.h"
#include "source/gui/Button.h"
#include "source/gui/ImageFileIcon.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/maphud/PanelWidget.h"
#include "source/maphud/SummaryScreens.h"
#include "source/network/Analytics/ClientSideAnalytics.h"

#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(RateAppScreen);

namespace {

constexpr uint32_t kRatePulsePauseMs = 1000;
constexpr const char* kBanner = "other/wp/BannerRateMe.webp";
// The banner is a WebP file drawn from placeholder region 3 until it has loaded.
constexpr int32_t kBannerScaleIndex = 3;
constexpr int32_t kPlatformApple = 1;
constexpr int32_t kPlatformGoogle = 0;

// The store page of the platform; empty where there is none.
Engine::String StorePage(int32_t _platform)
{
    const RateAppSettings& settings = RateAppSettings::GetInstance();
    if (_platform == kPlatformApple)
        return settings.urlApple;
    if (_platform == kPlatformGoogle)
        return settings.urlGoogle;
    return Engine::String();
}

} // namespace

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
    // A button missing from the layout is logged and skipped, so the other one is still connected.
    for (const Binding& binding : bindings) {
        auto* button = dynamic_cast<Button*>(FindPanelWidget(*this, binding.dialog, binding.widget));
        if (button == nullptr)
            Engine::LogError((std::string(kLayoutName) + ": no button \"" + binding.widget + "\"").c_str());
        else
            button->m_clickSignal.Connect({this, binding.handler});
    }
    if (auto* rate = FindPanelWidget(*this, "main", "button_rate_us"))
        Hud::AttachSquashPulse(rate, kRatePulsePauseMs);
    Widget* banner = FindPanelWidget(*this, "background", "image_banner");
    if (banner == nullptr || banner->GetParent() == nullptr)
        return;
    // The icon copies the banner's position and size and joins the same parent, so all of these
    // are read before the banner is taken out of the tree at the end.
    auto* icon = new ImageFileIcon("image_banner_file");
    if (const Engine::NodeTransform* transform = banner->GetTransform())
        icon->SetPosition(Engine::Vec2(transform->GetPosition().x, transform->GetPosition().y));
    icon->FitSize(banner->GetSize());
    banner->GetParent()->AddChildFirst(icon);
    icon->SetFile(GameHelper::GetScaledImagePath(kBanner), true, kBannerScaleIndex);
    banner->RemoveFromParent();
}

void RateAppScreen::Rate()
{
    ProgressLogic& progress = ProgressLogic::GetInstance();
    RateAppData& record = progress.GetPlayer()->GetRateAppData();
    ClientSideAnalytics::GetInstance().AppRate("yes", record.shownCount);
    record.SetRated(GameHelper::GetAppVersionText().c_str());
    // Saved before the link opens, because opening a store page usually sends the app to the
    // background, where the system may end it.
    progress.SavePlayer();
    const Engine::String page = StorePage(Engine::Platform::GetPlatform());
    // An empty page opens nothing, but the rating stays recorded and the gold below is still paid.
    if (!page.IsEmpty())
        Platform::OpenUrl(page.CStr());
    // Paid once per profile, whatever the number of ratings.
    TQNPlayer& player = *progress.GetPlayer();
    const int32_t gold = RateAppSettings::GetInstance().gold;
    // The flag is set only when there is gold to pay. A player who rates while the setting is 0
    // keeps the flag unset, and a later rating with gold at 50 still pays 50. Flag and tokens go
    // into the same save.
    if (!player.hasReceivedGoldForRatingApp && gold > 0) {
        player.hasReceivedGoldForRatingApp = true;
        player.AddTokens("rate_app", gold, true);
        progress.SavePlayer();
    }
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
    // It fades in over the level without a slide.
    hud.ShowScreenByName<SummaryScreenWin>(0, 0, false, false, true);
}

} // namespace Kelvane::Fizzgrove
