#pragma once
#include "tarnel/modules/lang/Object.h"

#include <cstdint>
#include <memory>
#include <string>

namespace pf {

// Hears how a mail ended: 0 failed with an error, 1 sent, 2 not sent.
class LauncherDelegate {
public:
    virtual ~LauncherDelegate() = default;
    virtual void onMailResult(int32_t _code) = 0;
};

// The mail composer: the desktop's mail program, reached through a mailto address handed to the
// opener. The opener's exit is the composer's finish: 0 counts as sent, another code as failed
// to send, an opener that could not start as an error.
class EmailerSender {
public:
    // The composer's results.
    enum ComposeResult : int32_t { Cancelled = 0, Saved = 1, Sent = 2, Failed = 3 };

    EmailerSender();
    ~EmailerSender();

    void setDelegate(LauncherDelegate* _delegate);
    // Nothing happens, and nothing is reported, when the desktop has no mail program.
    void sendEmail(const std::string& _recipient, const std::string& _subject, const std::string& _body);
    // The composer finished.
    void mailComposeControllerDidFinish(int32_t _result, bool _error);

    // "mailto:" with the recipient, subject and body escaped, so none can add header fields.
    static std::string mailtoUrl(const std::string& _recipient, const std::string& _subject, const std::string& _body);

private:
    // Shared with the opener's pending exit call, which outlives a sender that goes first.
    struct State {
        LauncherDelegate* delegate = nullptr;
        void report(int32_t _result, bool _error) const;
    };
    std::shared_ptr<State> m_state;
};

// Opens addresses outside the game and asks which other applications are installed.
class Launcher : public lang::Object {
public:
    Launcher();
    ~Launcher() override;

    // Outcome not reported; only http, https and mailto addresses open.
    void openURL(const std::string& _url);
    // Whether an application takes the probe address (the scheme, "-" and the suffix when there
    // is one, then "://open"): the desktop has a handler for its scheme, or the setting
    // KELVANE_INSTALLED_APPS lists the scheme; false for a scheme that cannot form an address.
    bool isAppInstalled(const std::string& _scheme, const std::string& _suffix);
    static std::string probeUrl(const std::string& _scheme, const std::string& _suffix);

    // The mail composer of this launcher and who hears its results.
    void sendEmail(const std::string& _recipient, const std::string& _subject, const std::string& _body);
    void setMailDelegate(LauncherDelegate* _delegate);

private:
    std::unique_ptr<EmailerSender> m_emailer;
};

} // namespace pf
