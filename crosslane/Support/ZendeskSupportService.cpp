#include "crosslane/Support/ZendeskSupportService.h"

#include "crosslane/App/AppLifecycleEvents.h"
#include "crosslane/RemoteSettingsService.h"
#include "engine/Core/Time.h"

namespace Kelvane::Crosslane_Legacy {

ZendeskSupportService::ZendeskSupportService(RemoteSettingsService* _settings, IHelpDeskCheckTimeStore& _store)
    : m_settings(_settings)
    , m_store(_store)
{
    m_lastCheckTime = m_store.GetLastHelpDeskCheckTime();
    ReadSettings();
    if (m_settings)
        m_settings->onSettingsChanged.Connect({this, &ZendeskSupportService::OnRemoteSettingsChanged});
    Fizzgrove::AppLifecycleEvents::GetInstance()->onBecameActive->Connect({this, &ZendeskSupportService::CheckForReplies});
}

ZendeskSupportService::~ZendeskSupportService() = default;

void ZendeskSupportService::ReadSettings()
{
    if (!m_settings)
        return;
    const Json::Value& root = m_settings->GetSettings();
    if (!root.isObject() || !root["zendesk"].isObject())
        return;
    const Json::Value& zendesk = root["zendesk"];
    const Json::Value& interval = zendesk["requestIntervalTime"];
    if (interval.isInt())
        m_requestInterval = interval.asInt();
    const Json::Value& enabled = zendesk["isEnabled"];
    if (enabled.isBool())
        m_enabled = enabled.asBool();
}

void ZendeskSupportService::OnRemoteSettingsChanged()
{
    ReadSettings();
    CheckForReplies();
}

void ZendeskSupportService::CheckForReplies()
{
    const uint32_t now = Engine::Time::Now();
    if (!m_enabled || int64_t(m_lastCheckTime) + m_requestInterval >= int64_t(now))
        return;
    m_lastCheckTime = now;
    m_store.SetLastHelpDeskCheckTime(now);
    CheckForUpdatedRequests();
}

} // namespace Kelvane::Crosslane_Legacy
