#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Kelvane::HelpDesk {

// Our stand-in for a help-desk SDK. The player's support requests live on the
// help-desk server (the local backend's "/helpdesk/1/..." routes), which knows the
// device by an anonymous identity made here on first use; the device keeps that
// identity, the ids of its requests and the number of comments the player has
// seen on each in "helpdesk_requests.json" of the data folder, rewritten whole and
// crash-safe. The help centre, the new-request form and the request list are
// pages the server serves, for a web view to show.
//
// Transfers run on threads of their own; their completions are posted to the
// main run loop and dropped once the desk is gone. Custom field values may hold
// secrets (an access token): they are sent, never logged. Main thread only.
class HelpDesk {
public:
    static constexpr const char* kStoreFileName = "helpdesk_requests.json";

    struct Settings {
        std::string applicationId;
        std::string accountUrl; // the server, "http(s)://host[:port]"
        std::string clientId;
        std::string dataFolder; // an existing folder; ends with "/"
    };
    // What a new request carries besides the player's text.
    struct NewRequestFields {
        std::string subject;
        std::vector<std::string> tags;
        std::map<int32_t, std::string> customFields;
    };
    struct RequestStatus {
        std::string id;
        int32_t commentCount = 0;
    };
    using FetchCompletion = std::function<void(bool _ok, const std::vector<RequestStatus>& _requests)>;
    using CreateCompletion = std::function<void(bool _ok, const std::string& _id)>;

    // Reads the device's store; an unreadable one is logged and starts empty.
    explicit HelpDesk(Settings _settings);
    // Waits for the transfers still running; their completions are not called.
    ~HelpDesk();
    HelpDesk(const HelpDesk&) = delete;
    HelpDesk& operator=(const HelpDesk&) = delete;

    // The ids of the requests made on this device, oldest first.
    std::vector<std::string> GetStoredRequestIds() const;
    // The comments the player has seen on the request; nothing when none are known.
    std::optional<int32_t> GetSeenCommentCount(const std::string& _id) const;
    // The player has read the request up to _count comments.
    void MarkSeen(const std::string& _id, int32_t _count);

    void SetNewRequestFields(NewRequestFields _fields) { m_fields = std::move(_fields); }
    // Posts a request with the fields set and the text; the new id is kept with
    // its first comment (the text) seen.
    void CreateRequest(const std::string& _text, CreateCompletion _completion);
    // The server's comment counts of the requests of this device's identity.
    void FetchRequests(const std::vector<std::string>& _ids, FetchCompletion _completion);

    // The server's pages; the group narrows the help centre when not empty.
    std::string GetHelpCenterUrl(const std::string& _groupId) const;
    std::string GetNewRequestUrl() const;
    std::string GetRequestListUrl() const;

private:
    struct Transfer;
    struct Stored {
        std::string id;
        std::optional<int32_t> seen;
    };

    void Load();
    void Save() const;
    // Runs the transfer on a thread; _done gets (HTTP status or 0, body) on the main thread.
    void Run(std::string _method, std::string _path, std::string _body,
             std::function<void(long _status, const std::string& _body)> _done);

    Settings m_settings;
    std::string m_identity;
    std::vector<Stored> m_requests;
    NewRequestFields m_fields;
    std::shared_ptr<bool> m_alive;
    std::vector<std::unique_ptr<Transfer>> m_transfers;
};

} // namespace Kelvane::HelpDesk
