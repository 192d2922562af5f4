#pragma once
#include "crosslane/Service.h"
#include "crosslane/Support/HelpDeskCheckTimeStore.h"
#include "engine/Signals/SignalListener.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Kelvane::Crosslane_Legacy {

class RemoteSettingsService;

// The help desk: the help centre, writing a support request and reading the replies
// to earlier ones, and the number of the player's requests with replies not seen
// yet, for the settings menu and the HUD badge. Remote settings "zendesk"
// ("requestIntervalTime" seconds, "isEnabled") switch it; the reply check runs on
// becoming active at most once per interval, across restarts. A platform variant
// drives the help-desk component. Main thread only.
class ZendeskSupportService : public Service, public SignalListener {
    KELVANE_SERVICE(ZendeskSupportService, Service)

public:
    // What the game passes when it opens the help centre.
    struct TicketConfiguration {
        std::vector<std::string> tags;
        std::map<int32_t, std::string> customFields;
    };

    static constexpr int64_t kDefaultRequestInterval = 86400;

    // Resets the count and shows the help centre (narrowed to the group when not empty).
    virtual void ShowHelpCenter(const std::string& _groupId, const TicketConfiguration& _configuration) = 0;
    virtual void ShowRequestCreation() = 0;
    // Resets the count and shows the player's requests.
    virtual void ShowRequestList() = 0;
    // Counts the requests with unseen replies onto the count (not reset first).
    virtual void CheckForUpdatedRequests() = 0;

    bool IsEnabled() const { return m_enabled; }
    int32_t GetUpdatedRequestCount() const { return m_updatedRequestCount; }
    void IncrementUpdatedRequestCount() { ++m_updatedRequestCount; }
    void ResetUpdatedRequestCount() { m_updatedRequestCount = 0; }
    int64_t GetRequestInterval() const { return m_requestInterval; }

    // Reads "zendesk" again, then checks for replies.
    void OnRemoteSettingsChanged();
    // Runs the check unless disabled or within the interval of the last one.
    void CheckForReplies();

protected:
    // Connects to the settings' changes (when there is a settings service) and to
    // becoming active; both outlive the service.
    ZendeskSupportService(RemoteSettingsService* _settings, IHelpDeskCheckTimeStore& _store);
    ~ZendeskSupportService() override;

private:
    void ReadSettings();

    int32_t m_updatedRequestCount = 0;
    int64_t m_requestInterval = kDefaultRequestInterval;
    uint64_t m_lastCheckTime = 0;
    bool m_enabled = true;
    RemoteSettingsService* m_settings;
    IHelpDeskCheckTimeStore& m_store;
};

} // namespace Kelvane::Crosslane_Legacy
