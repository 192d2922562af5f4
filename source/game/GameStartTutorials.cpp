#include "engine/Scenegraph/Window.h"
#include "source/SpecialEvent/EventService.h"
#include "source/TQNUsers/Powerups.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/Game.h"
#include "source/game/base/GameHelper.h"
#include "source/map/model/WorldDataModel.h"
#include "source/state/RemoteSettingAt.h"
#include "source/tutorials/Tutorials.h"

#include <json/value.h>

// The tutorials a level may show as it starts: the level's own, then those of the
// power-ups that become available with it.

namespace Kelvane::Fizzgrove {

namespace {

constexpr int32_t kEndlessTutorial = 62;
// What to collect while the collection event runs: its summer look and its regular one.
constexpr int32_t kSummerCollectTutorial = 65;
constexpr int32_t kCollectTutorial = 41;
constexpr int32_t kSuperFireball = 12;
constexpr int32_t kSuperRainbow = 13;
// Tried in this order before the level's other start tutorials, then the super power-ups.
constexpr int32_t kBoostTutorialOrder[] = {7, 6, 5, 8};

struct PowerUpTutorial {
    int32_t powerUpId;
    // The remote settings' key, "game" -> "powerup_tutorials" -> name: how many are given.
    const char* name;
    int32_t tutorialId;
    int32_t unlockLevel;
    // The event that brings it, for the super power-ups.
    const char* eventType;
};

constexpr PowerUpTutorial kPowerUpTutorials[] = {
    {5, "third_boost", 32, 24, nullptr},
    {6, "fireball", 14, 20, nullptr},
    {7, "rainbow", 13, 10, nullptr},
    {8, "eagleEye", 52, 15, nullptr},
    {kSuperFireball, "super_fireball", 60, 21, "Super_Fireball"},
    {kSuperRainbow, "super_rainbow", 64, 21, "Super_Rainbow"},
};

const PowerUpTutorial* FindPowerUpTutorial(int32_t _powerUpId)
{
    for (const PowerUpTutorial& tutorial : kPowerUpTutorials) {
        if (tutorial.powerUpId == _powerUpId)
            return &tutorial;
    }
    return nullptr;
}

// The remote gift of the power-up's tutorial; 0 when absent or not a number.
int32_t RemoteTutorialGift(const char* _name)
{
    const Json::Value& gift = RemoteSettingAt({"game", "powerup_tutorials", _name});
    return gift.isInt() ? gift.asInt() : 0;
}

} // namespace

void Game::CheckStartTutorials()
{
    const int32_t levelTutorial = m_levelDetails.tutorialNum;
    if (levelTutorial != 0 && !HasSeenTutorial(levelTutorial)) {
        CloseSettingsPanel();
        ShowTutorial(levelTutorial);
        m_powerUpTutorialShown = true;
        return;
    }
    for (int32_t powerUp : kBoostTutorialOrder) {
        if (ShowPowerUpTutorial(powerUp)) {
            m_powerUpTutorialShown = true;
            return;
        }
    }
    if (m_levelMode == kModeEndless && !m_player->IsOneTimeTutorialSeen(kEndlessTutorial)) {
        ShowTutorial(kEndlessTutorial);
        m_player->MarkOneTimeTutorialSeen(kEndlessTutorial);
        m_powerUpTutorialShown = true;
        return;
    }
    if (m_powerUpTutorialShown) {
        m_startTutorialsChecked = true;
        return;
    }
    if (ShowEventThemeTutorial()) {
        m_powerUpTutorialShown = true;
        return;
    }
    if (ShowPowerUpTutorial(kSuperFireball) || ShowPowerUpTutorial(kSuperRainbow))
        m_powerUpTutorialShown = true;
    else
        m_startTutorialsChecked = true;
}

bool Game::ShowEventThemeTutorial()
{
    // The collection event's items are on this level: its theme's tutorial says what to collect.
    if (!GameHelper::IsCandyActive())
        return false;
    const EventService* events = EventService::Find();
    const Engine::SharedPtr<EventProperties> event = events != nullptr ? events->GetCurrentEvent() : nullptr;
    if (!event)
        return false;
    const Engine::String& theme = event->GetEventTheme();
    const int32_t tutorial = theme == EventProperties::kThemeSummer ? kSummerCollectTutorial
        : theme == EventProperties::kThemeRegular                   ? kCollectTutorial
                                                                    : 0;
    if (tutorial == 0 || m_player->IsOneTimeTutorialSeen(tutorial))
        return false;
    CloseSettingsPanel();
    ShowTutorial(tutorial);
    m_player->MarkOneTimeTutorialSeen(tutorial);
    if (Engine::Window::s_instance != nullptr)
        Engine::Window::s_instance->SetInputEnabled(true);
    return true;
}

bool Game::ShowPowerUpTutorial(int32_t _powerUpId)
{
    const PowerUpTutorial* tutorial = FindPowerUpTutorial(_powerUpId);
    if (tutorial == nullptr)
        return false;
    const bool seen = m_player->IsOneTimeTutorialSeen(tutorial->tutorialId);

    if (tutorial->eventType != nullptr && !seen) {
        EventService* events = EventService::Find();
        const Engine::SharedPtr<EventProperties> event = events != nullptr ? events->GetCurrentEvent() : nullptr;
        if (!event || !(event->GetEventType() == tutorial->eventType) || m_levelReached < event->GetLevelUnlocked())
            return false;
        CloseSettingsPanel();
        ShowTutorial(tutorial->tutorialId);
        m_player->MarkOneTimeTutorialSeen(tutorial->tutorialId);
        return true;
    }

    if (int32_t(m_level->GetNumber()) != tutorial->unlockLevel || seen)
        return false;
    const int32_t gift = RemoteTutorialGift(tutorial->name);
    CloseSettingsPanel();
    ShowTutorial(tutorial->tutorialId);
    m_player->MarkOneTimeTutorialSeen(tutorial->tutorialId);
    if (gift > 0) {
        m_player->GetPowerups().AddPowerup("tutorial", _powerUpId, uint32_t(gift), true);
        PushTutorialGift(uint32_t(_powerUpId));
    }
    return true;
}

} // namespace Kelvane::Fizzgrove
