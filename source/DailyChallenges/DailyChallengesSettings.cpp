/*
 * Turns the remote "daily_challenges" block and the level reached into one feature state, and
 * loads or unloads the resource pack to match. Initialise and each settings signal run
 * ReadSettings, which stores the block's values, enables the content pack and ends in UpdateState.
 * UpdateState works only from those stored values, the content's readiness, the clock and the
 * level reached, so other code can call it again without a new reading. The two theme queries at
 * the end combine the stored state with what is loaded at that moment.
 */
#include "source/DailyChallenges/DailyChallengesSettings.h"

#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Application/Application.h"
#include "engine/Core/Time.h"
#include "source/DailyChallenges/DailyChallengesContent.h"
#include "source/state/RemoteSettingAt.h"

#include <json/value.h>

namespace Kelvane::Fizzgrove {

namespace {

Crosslane_Legacy::RemoteSettingsService* FindDailyChallengeSettingsSource()
{
    return Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::RemoteSettingsService>();
}

// An unsigned member; the default when it is missing, of another type or negative.
uint32_t ReadUnsigned(const Json::Value& _block, const char* _key, uint32_t _default)
{
    const Json::Value& value = _block[_key];
    // jsoncpp counts null as convertible to unsigned, so without isIntegral a missing
    // "daily_skips_allowed" would read as 0 instead of its default 1. 3.0 reads as 3, while 2.5,
    // "3" and -5 give the default.
    return value.isIntegral() && value.isConvertibleTo(Json::uintValue) ? value.asUInt() : _default;
}

} // namespace

DailyChallengesSettings* DailyChallengesSettings::Find()
{
    Engine::Application* application = Engine::Application::s_current;
    return application != nullptr ? application->GetComponent<DailyChallengesSettings>() : nullptr;
}

uint32_t (*DailyChallengesSettings::s_levelReached)() = nullptr;

DailyChallengesSettings::~DailyChallengesSettings()
{
    StopListening();
}

void DailyChallengesSettings::Initialise()
{
    // The flag keeps a repeated Initialise from connecting twice. Without a service it stays
    // false, so a later call can still connect.
    if (Crosslane_Legacy::RemoteSettingsService* settings = FindDailyChallengeSettingsSource(); !m_listening && settings) {
        settings->onSettingsChanged.Connect({this, &DailyChallengesSettings::ReadSettings});
        m_listening = true;
    }
    ReadSettings();
}

void DailyChallengesSettings::Shutdown()
{
    // Listening ends first, so no settings signal can start a new reading once the pack is
    // released.
    StopListening();
    if (m_summerTreats && DailyChallengesContent::IsResourcePackLoaded())
        DailyChallengesContent::UnloadResourcePack();
}

void DailyChallengesSettings::StopListening()
{
    // Disconnect names the same object and method pair that Initialise connected. The flag is
    // cleared even when the service is already gone, so the destructor may call this again after
    // Shutdown.
    if (Crosslane_Legacy::RemoteSettingsService* settings = FindDailyChallengeSettingsSource(); m_listening && settings)
        settings->onSettingsChanged.Disconnect({this, &DailyChallengesSettings::ReadSettings});
    m_listening = false;
}

void DailyChallengesSettings::ReadSettings()
{
    ReadSettings(RemoteSettingAt({}));
}

void DailyChallengesSettings::ReadSettings(const Json::Value& _settings)
{
    // jsoncpp accepts a string key on objects and null only, so both levels are checked before
    // they are indexed. Anything else becomes null, and each member below then takes its default.
    const Json::Value& block = _settings.isObject() ? _settings["daily_challenges"] : Json::Value::nullSingleton();
    const Json::Value& values = block.isObject() ? block : Json::Value::nullSingleton();
    m_block = values;
    m_active = values["active"].isBool() && values["active"].asBool();
    m_dailySkipsAllowed = ReadUnsigned(values, "daily_skips_allowed", 1);
    m_dailySkipGoldPrice = ReadUnsigned(values, "daily_skips_gold_price", 0);
    m_levelUnlock = ReadUnsigned(values, "level_unlock", 0);
    m_specialChallengesEndTime = ReadUnsigned(values, "special_challenges_end_time", 0);
    m_summerTreats = values["challenge_type"].isString() && values["challenge_type"].asString() == "summer_treats";
    // A period without an end time, or with one already past, falls back to the normal challenges,
    // so an end time of 0 never shows the theme.
    if (m_summerTreats && GetSpecialSecondsLeft() == 0)
        m_summerTreats = false;
    // Comes before UpdateState, which reports waiting for content until the pack is ready.
    DailyChallengesContent::EnableContentPack();
    UpdateState();
}

bool DailyChallengesSettings::UpdateState()
{
    int32_t state = eState_Off;
    if (!m_active) {
        // Before the profile is loaded no level counts as reached; loading it updates the state.
        const uint32_t reached = s_levelReached != nullptr ? s_levelReached() : 0;
        // Missing content outranks the level lock. After it, with level_unlock 20, level 19 is
        // locked and level 20 is open; with 0 no level is locked.
        if (!DailyChallengesContent::IsContentPackReady())
            state = eState_WaitingForContent;
        else if (reached < m_levelUnlock)
            state = m_summerTreats ? eState_SpecialLocked : eState_Locked;
        else
            state = m_summerTreats && GetSpecialSecondsLeft() != 0 ? eState_SpecialOpen : eState_Open;
    }
    if (state == m_state)
        return false;
    // Stored before either signal, so a listener that asks for the state gets the new one.
    m_state = state;
    if (state == eState_SpecialOpen || state == eState_SpecialLocked) {
        // The pack is requested before listeners hear of the special state, and on the way out it
        // is unloaded only after they have been told.
        DailyChallengesContent::LoadResourcePack();
        m_stateChanged.Emit();
    } else if (DailyChallengesContent::IsResourcePackLoaded()) {
        m_stateChanged.Emit();
        DailyChallengesContent::UnloadResourcePack();
        m_summerTreats = false;
    }
    return true;
}

uint32_t DailyChallengesSettings::GetSpecialSecondsLeft() const
{
    // One reading of the clock serves both the test and the subtraction, so the unsigned
    // difference can't wrap. An end of 1000 gives 60 at 940 and 0 from 1000 on.
    const uint32_t now = Engine::Time::Now();
    return m_specialChallengesEndTime > now ? m_specialChallengesEndTime - now : 0;
}

int32_t DailyChallengesSettings::IsSpecialChallengeShown() const
{
    if (m_state != eState_SpecialOpen && m_state != eState_SpecialLocked)
        return 0;
    return DailyChallengesContent::IsContentPackReady() ? GetChallengeKind() : 0;
}

bool DailyChallengesSettings::IsSummerTreatsThemeShown() const
{
    if (m_state != eState_SpecialOpen && m_state != eState_SpecialLocked)
        return false;
    return DailyChallengesContent::IsContentPackReady() && DailyChallengesContent::IsResourcePackLoaded() && m_summerTreats;
}

} // namespace Kelvane::Fizzgrove
