/*
 * Answers the tutorial logic's questions about which popup the map may open, reading the device
 * offer, the cached game and title screens, and the sale popup check. It holds no state of its
 * own: each answer is looked up when asked, and a source that is not there gives false or 0.
 * Pending offers and level quits are cleared as they are reported, so each is acted on once.
 */
#include "source/application/MapPopupHost.h"

#include "engine/Core/Platform.h"
#include "source/SamsungOffer/SamsungOffer.h"
#include "source/game/GameScreen.h"
#include "source/game/MapDescriptionLevelDetails.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/screens/PurchaseScreen/SalePopups.h"
#include "source/screens/SignInScreen/SignInScreen.h"

#include <utility>

namespace Kelvane::Fizzgrove {

namespace {

GameScreen* CachedGameScreen()
{
    return dynamic_cast<GameScreen*>(Hud::GetInstance().FindCachedScreen("GameScreen"));
}

} // namespace

bool MapPopupHost::IsDeviceOfferAvailable()
{
    const SamsungOffer* offer = SamsungOffer::Find();
    return offer != nullptr
        && offer->IsOfferAvailable(Engine::Platform::GetDeviceModel(), ProgressLogic::GetInstance().GetPlayer());
}

bool MapPopupHost::TakeDeviceOfferPending()
{
    SamsungOffer* offer = SamsungOffer::Find();
    // Reads and clears the flag in one step: a second call returns false until the flag is set
    // again.
    return offer != nullptr && std::exchange(offer->m_showOnMap, false);
}

bool MapPopupHost::TakeLevelQuit()
{
    GameScreen* game = CachedGameScreen();
    if (game == nullptr || !game->IsQuitRequested())
        return false;
    // LevelRun::EndLevel reads this same request to tell a quit from a loss, so clearing it early
    // would change that result.
    game->SetQuitRequested(false);
    return true;
}

int32_t MapPopupHost::GetLastLevelResult()
{
    const GameScreen* game = CachedGameScreen();
    return game != nullptr ? game->GetLevelResult() : 0;
}

bool MapPopupHost::TakeSignInPageShown()
{
    auto* title = dynamic_cast<SignInScreen*>(Hud::GetInstance().FindCachedScreen("SignInScreen"));
    return title != nullptr && title->TakeNewsPending();
}

bool MapPopupHost::GetGoldScore(const MapDescriptionLevel& _level, uint32_t& _score)
{
    MapDescriptionLevelDetails details;
    if (!GameScreen::LoadLevelDetails(_level, details))
        return false;
    // A negative gold score becomes 0 before the cast; -1 would otherwise turn into 4294967295. On
    // failure _score is left untouched.
    _score = uint32_t(std::max(details.goldScore, 0));
    return true;
}

int32_t MapPopupHost::CheckSalePopup()
{
    // The namespace must be spelled out: the bare name would find this method and recurse without
    // end.
    return Fizzgrove::CheckSalePopup();
}

void MapPopupHost::Install()
{
    // Built on the first call and kept until the process exits, so the tutorial logic's pointer
    // stays valid.
    static MapPopupHost s_instance;
    ProgressLogic::GetInstance().GetTutorialLogic().SetHost(&s_instance);
    Hud::s_onSocialRequest = [] { ProgressLogic::GetInstance().GetTutorialLogic().SetSkipNewsCheck(true); };
}

void MapPopupHost::Uninstall()
{
    ProgressLogic::GetInstance().GetTutorialLogic().SetHost(nullptr);
    Hud::s_onSocialRequest = nullptr;
}

} // namespace Kelvane::Fizzgrove
