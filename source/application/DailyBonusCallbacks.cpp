/*
 * Connects the daily bonus engine and the map HUD to the current player, the resource packs and
 * the bonus screens. Install registers one shared instance in two static pointers, one for each
 * side, and Uninstall clears both. A press on the HUD button asks the engine for its content, then
 * shows either the bonus or a download screen, depending on whether that content is ready.
 */
#include "source/application/DailyBonusCallbacks.h"

#include "engine/Application/Application.h"
#include "source/Questbook/DailyBonusEngine.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/base/GameHelper.h"
#include "source/map/ProgressLogic.h"
#include "source/screens/ContentScreens/DownloadContentScreen.h"
#include "source/screens/DailyChallengeScreen/DailyRewardsScreen/DailyBonusScreen.h"

namespace Kelvane::Fizzgrove {

DailyBonusCycle* DailyBonusCallbacks::GetCycle()
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    // Hands out the address of the player's cycle, so changes made through it reach the profile.
    return player != nullptr ? &player->GetDailyBonus() : nullptr;
}

bool DailyBonusCallbacks::IsResourcePackLoaded(int32_t _pack) const
{
    return GameHelper::IsResourcePackLoaded(_pack);
}

void DailyBonusCallbacks::LoadResourcePack(int32_t _pack)
{
    // A pack that is already loaded is not loaded a second time.
    if (!GameHelper::IsResourcePackLoaded(_pack))
        GameHelper::LoadResourcePack(_pack);
}

void DailyBonusCallbacks::UnloadResourcePack(int32_t _pack)
{
    GameHelper::UnloadResourcePack(_pack);
}

namespace {

DailyBonusEngine* FindEngine()
{
    const Engine::Application* application = Engine::Application::s_current;
    return application != nullptr ? application->GetComponent<DailyBonusEngine>() : nullptr;
}

} // namespace

bool DailyBonusCallbacks::HasRewardToClaim()
{
    const DailyBonusEngine* engine = FindEngine();
    return engine != nullptr && engine->IsBonusAvailable();
}

void DailyBonusCallbacks::OnDailyBonusPressed()
{
    DailyBonusEngine* engine = FindEngine();
    if (engine == nullptr)
        return;
    // Enables, installs and mounts the content and, once it is mounted, loads its art.
    engine->RequestDailyRewardsPack();
    Hud& hud = Hud::GetInstance();
    // Readiness is checked after the request, so content that is already in place opens the bonus
    // on the same press.
    if (engine->IsContentReady()) {
        hud.ShowPopup<DailyBonusScreen>(0, false, true, true, false);
        return;
    }
    // It closes itself once the pack is in, so the next press opens the bonus.
    if (auto* download = dynamic_cast<DownloadContentScreen*>(hud.ShowScreenByClassName("DownloadContentScreen")))
        download->SetCloseWhenDone(true);
}

void DailyBonusCallbacks::Install()
{
    // A function-local static lives until the program exits, so the registered pointers stay valid
    // and calling Install again sets the same instance.
    static DailyBonusCallbacks s_instance;
    IDailyBonusEngineCB::s_callbacks = &s_instance;
    Hud::s_dailyBonus = &s_instance;
}

void DailyBonusCallbacks::Uninstall()
{
    IDailyBonusEngineCB::s_callbacks = nullptr;
    Hud::s_dailyBonus = nullptr;
}

} // namespace Kelvane::Fizzgrove
