#include "source/application/GDPRManager.h"

#include "engine/Application/Application.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/ProgressLogic.h"

#include <json/value.h>

namespace Kelvane::Fizzgrove {

GDPRManager* GDPRManager::Find()
{
    Engine::Application* application = Engine::Application::s_current;
    return application != nullptr ? application->GetComponent<GDPRManager>() : nullptr;
}

void GDPRManager::Update()
{
    if (m_state == kStateStarting && IsReady())
        m_state = kStateReady;
}

void GDPRManager::ReadSettings(const Json::Value& _settings)
{
    const Json::Value& gdpr = _settings["GDPR"];
    const Json::Value& terms = gdpr.isObject() ? gdpr["refreshGDPRTerms"] : Json::Value::nullSingleton();
    m_termsVersion = terms.isUInt() ? terms.asUInt() : 0;
}

bool GDPRManager::NeedsTermsAcknowledgement() const
{
    ProgressLogic& progress = ProgressLogic::GetInstance();
    return progress.HasPlayer() && progress.GetPlayer()->GetGDPRSaveData().lastTermsAcknowledgement < m_termsVersion;
}

} // namespace Kelvane::Fizzgrove
