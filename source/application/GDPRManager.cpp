#include "source/application/GDPRManager.h"

#include "engine/Application/Application.h"
#include "engine/Core/Log.h"
#include "engine/IO/FileUtils.h"
#include "source/application/GDPRManagerOstrel.h"
#include "source/application/LandingScreen.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/screens/ConnectionScreens/NoConnectionScreen.h"
#include "source/state/AppToggles.h"
#include "source/state/ConnectionManager.h"
#include "source/state/LocalDataStore.h"
#include "source/state/PlayerActivityLog.h"

#include <json/value.h>

#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

GDPRManager::GDPRManager()
    : m_component(std::make_unique<GDPRManagerOstrel>([this] { RequestWipe(); }))
{
}

GDPRManager::~GDPRManager() = default;

GDPRManager* GDPRManager::Find()
{
    Engine::Application* application = Engine::Application::s_current;
    return application != nullptr ? application->GetComponent<GDPRManager>() : nullptr;
}

void GDPRManager::Update()
{
    if (m_wipeRequested)
        Wipe();
    m_component->RetryDue();
    // The profile is loaded at the end of start-up: the terms are compared with it.
    uint32_t acknowledged = 0;
    if (!GetAcknowledgedTerms(acknowledged))
        return;
    m_component->Start();
    if (m_state == kStateStarting) {
        if (!m_component->IsReady())
            return;
        m_state = kStateReady;
        // Terms accepted in an older version are asked for again.
        if (acknowledged < m_termsVersion && m_component->HasAcceptedTerms())
            m_component->SetConsent(false);
    }
    if (acknowledged == m_termsVersion)
        m_component->SetConsent(true);
    ShowLandingWhenDue();
}

void GDPRManager::ShowLandingWhenDue()
{
    static const char* const kPrivacyFlowScreens[] = {"NoConnectionScreen", "ErasureScreen", "GDPRtosScreen",
                                                      "LandingScreen"};
    // With the switch off the landing screen shows no privacy popup and would only
    // close again: it would come back every frame.
    if (!GetAppToggles().gdpr)
        return;
    Hud& hud = Hud::GetInstance();
    const std::vector<Engine::String> shown = hud.GetShownNames();
    if (shown.empty() || !hud.CanShowScreen())
        return;
    for (const char* name : kPrivacyFlowScreens) {
        if (shown.back() == name)
            return;
    }
    if (IsErasureRequested() || (m_component->IsReady() && !m_component->HasAcceptedTerms()))
        hud.ShowScreen<LandingScreen>();
}

void GDPRManager::ReadSettings(const Json::Value& _settings)
{
    const Json::Value& gdpr = _settings["GDPR"];
    const Json::Value& terms = gdpr.isObject() ? gdpr["refreshGDPRTerms"] : Json::Value::nullSingleton();
    m_termsVersion = terms.isUInt() ? terms.asUInt() : 0;
}

bool GDPRManager::GetAcknowledgedTerms(uint32_t& _version) const
{
    ProgressLogic& progress = ProgressLogic::GetInstance();
    if (!progress.HasPlayer())
        return false;
    _version = progress.GetPlayer()->GetGDPRSaveData().lastTermsAcknowledgement;
    return true;
}

bool GDPRManager::NeedsTermsAcknowledgement() const
{
    uint32_t acknowledged = 0;
    return GetAcknowledgedTerms(acknowledged) && acknowledged < m_termsVersion;
}

bool GDPRManager::IsReady() const
{
    return m_component->IsReady();
}

bool GDPRManager::IsErasureRequested() const
{
    return m_signInState != kNoSignInState && m_component->IsErasureKnown();
}

void GDPRManager::CancelErasure()
{
    if (m_signInState != kNoSignInState)
        m_component->CancelErase();
}

int64_t GDPRManager::GetErasureTime() const
{
    return m_component->GetScheduledErasureTime();
}

void GDPRManager::OpenPrivacyPage()
{
    if (m_state != kStateStarting && m_component->OpenPrivacyPage())
        return;
    Hud::GetInstance().ShowPopup<NoConnectionScreen>(1);
}

bool GDPRManager::HasAcceptedTerms() const
{
    return m_component->HasAcceptedTerms();
}

void GDPRManager::OnSignInStateChanged(int32_t _state)
{
    m_signInState = _state;
    m_component->OnSessionEvent(_state);
}

void GDPRManager::Wipe()
{
    m_wipeRequested = false;
    LogActivity("Privacy: the player's data was erased, wiping the local copy");
    ProgressLogic& progress = ProgressLogic::GetInstance();
    TQNPlayer* player = progress.GetPlayer();
    // The backup goes too, or the next load would bring the erased profile back.
    const std::string file = player->GetSaveFileName().CStr();
    for (const std::string& path : {file, file + ".bak"}) {
        if (Engine::FileUtils::FileExists(path) && !Engine::FileUtils::DeleteFile(path))
            Engine::LogError(("privacy wipe: could not delete " + path).c_str());
    }
    LocalDataStore& store = LocalDataStore::GetInstance();
    store.SetWasSignedInToSocial(false);
    store.Save();
    player->Reset();
    // Out of the social network and back on the device player's session: the erased
    // account is not signed in again. Last, as the switch may replace the profile.
    ConnectionManager::GetInstance().Disconnect(true);
}

} // namespace Kelvane::Fizzgrove
