#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Kelvane::Social {

// Our stand-in for the social network's SDK: the login manager with read
// permissions, the access token (kept in the data folder, so it survives a
// restart), the game-request and app-invite dialogs, and the application hooks
// the SDK hears. Answers arrive later, from the main run loop, as the SDK's do;
// everything is main-thread only.
//
// Logins are answered from a login script, one answer a line, used in order:
//
//     # token, its permissions (comma-separated, "*" for the ones asked for),
//     # seconds until it expires (default 60 days)
//     success tok-ann user_friends,user_birthday 3600
//     cancel
//     error the network is down
//
// Without a script, and with KELVANE_SOCIAL_TOKEN naming a token, a small
// dialog of ours asks the player (in a window; headless it stays open unless
// KELVANE_ALERT_ANSWERS answers it); without either a login fails at once. A
// script that has run out fails every later login.
//
// Dialogs take their outcomes from a dialog script, one a line:
//
//     results {"request":"1001","to":["2001"]}
//     send
//     cancel
//     error no network
//
// "send" (also the outcome when there is no script or it has run out) answers
// the results the network would: the request's id and its recipients. Every
// dialog shown is recorded with its outcome: in memory (GetSentDialogs) and as a
// JSON line in "social_dialogs.jsonl" of the data folder.
//
// A malformed script line is reported with the file and line number and
// answers as an error.

struct Settings {
    // Where "social_token.json" and "social_dialogs.jsonl" are kept; empty: the
    // player's documents folder.
    std::string dataFolder;
    // Empty: the files the settings KELVANE_SOCIAL_LOGIN and KELVANE_SOCIAL_DIALOGS
    // name, when they name one.
    std::string loginScript;
    std::string dialogScript;
};

// Replaces the settings; the scripts are read afresh and the current token is
// read again from the new folder on next use.
void Configure(const Settings& _settings);

// A token of the network: its text, the permissions it grants and when it
// expires (seconds since 1970).
struct AccessToken {
    std::string token;
    std::vector<std::string> permissions;
    std::int64_t expires = 0;
    // The application it was given to.
    std::string appId;

    bool HasPermission(const std::string& _permission) const;
    bool IsExpired() const;

    // The token of the device, read from the data folder on first use; none
    // when there is none, or when the kept file is corrupt or another
    // application's (logged).
    static const std::optional<AccessToken>& Current();
    // Replaces it and keeps it (0600, crash-safe); none forgets it and its file.
    static void SetCurrent(const std::optional<AccessToken>& _token);
    // Asks the network to renew the current token: later, true when it is
    // still valid, false when there is none or it has expired.
    static void RefreshCurrent(std::function<void(bool _renewed)> _completion);
};

struct LoginResult {
    enum Outcome { Success, Cancelled, Failed };
    Outcome outcome = Failed;
    // Success: the permissions granted and those asked for but not granted.
    std::vector<std::string> granted;
    std::vector<std::string> declined;
    // Failed: what went wrong.
    std::string error;
};

class LoginManager {
public:
    // Asks the player for the permissions; the answer arrives later. On success
    // the current token becomes the one given (and is kept).
    void LogInWithReadPermissions(const std::vector<std::string>& _permissions,
                                  std::function<void(const LoginResult&)> _completion);
    // Forgets the current token and its file.
    void LogOut();
};

// The application's events the SDK hears.
class ApplicationDelegate {
public:
    static ApplicationDelegate& Shared();
    // The app's own id: addresses of its social scheme ("fb" + the id) are the SDK's.
    // A kept token of another application then counts as none.
    void SetAppId(const std::string& _appId);
    const std::string& GetAppId() const { return m_appId; }
    // Reads the kept token, so it is current from the first frame.
    void DidFinishLaunching();
    // True for an address of the app's social scheme, which the SDK takes.
    bool OpenUrl(const std::string& _url, const std::string& _sourceApplication);

private:
    std::string m_appId;
};

} // namespace Kelvane::Social
