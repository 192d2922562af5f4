/*
 * Hands addresses and mails to the desktop's opener and answers whether another application is
 * installed. A mail travels from Launcher through EmailerSender to the opener, and the opener's
 * exit code comes back through the shared State to the delegate as a result code. The installed
 * check builds a probe address, cuts the scheme back out of it, and looks in the environment
 * setting before asking the desktop.
 */
#include "tarnel/modules/pf/Launcher.h"

#include "platform/services/SystemActions.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace pf {

namespace {

constexpr const char kProbeEnd[] = "://open";

// A letter, then letters, digits, '+', '-' or '.'.
bool isScheme(const std::string& _text)
{
    if (_text.empty() || !std::isalpha(static_cast<unsigned char>(_text[0])))
        return false;
    for (const char c : _text) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

// The schemes the setting KELVANE_INSTALLED_APPS lists (separated by commas or blanks): the
// games a desktop without them is to count as installed.
bool listedAsInstalled(const std::string& _scheme)
{
    const char* setting = std::getenv("KELVANE_INSTALLED_APPS");
    if (setting == nullptr)
        return false;
    const std::string list = setting;
    std::size_t start = 0;
    // Walks the list piece by piece: "abc, def" gives "abc", an empty piece between comma and
    // blank, then "def". The empty piece does no harm because isAppInstalled rejects an empty
    // scheme first. Matching is case-sensitive.
    while (start < list.size()) {
        const std::size_t end = std::min(list.find_first_of(", \t", start), list.size());
        if (list.compare(start, end - start, _scheme) == 0 && end - start == _scheme.size())
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

EmailerSender::EmailerSender() : m_state(std::make_shared<State>()) {}

EmailerSender::~EmailerSender()
{
    // An exit call that already holds the state can outlast the sender; clearing the pointer keeps
    // it from reaching the delegate.
    m_state->delegate = nullptr;
}

// The delegate is not owned: clear it with null before it dies. It is read when a result arrives,
// so a delegate set while a mail is pending hears that mail's result.
void EmailerSender::setDelegate(LauncherDelegate* _delegate)
{
    m_state->delegate = _delegate;
}

std::string EmailerSender::mailtoUrl(const std::string& _recipient, const std::string& _subject,
                                     const std::string& _body)
{
    return "mailto:" + Kelvane::Platform::PercentEscape(_recipient, "@") + "?subject=" + Kelvane::Platform::PercentEscape(_subject)
           + "&body=" + Kelvane::Platform::PercentEscape(_body);
}

void EmailerSender::sendEmail(const std::string& _recipient, const std::string& _subject, const std::string& _body)
{
    if (!Kelvane::Platform::HasSchemeHandler("mailto"))
        return;
    // Holds the state weakly, so a pending exit call does nothing once the sender is gone.
    auto finish = [state = std::weak_ptr<State>(m_state)](int32_t _result, bool _error) {
        if (const std::shared_ptr<State> alive = state.lock())
            alive->report(_result, _error);
    };
    const bool started = Kelvane::Platform::OpenUrl(mailtoUrl(_recipient, _subject, _body),
                                                    [finish](int _exit) { finish(_exit == 0 ? Sent : Failed, false); });
    if (!started)
        finish(Failed, true);
}

void EmailerSender::mailComposeControllerDidFinish(int32_t _result, bool _error)
{
    m_state->report(_result, _error);
}

void EmailerSender::State::report(int32_t _result, bool _error) const
{
    // An error wins over the result. Exit code 0 becomes Sent and reports 1, exit code 3 becomes
    // Failed and reports 2, and an opener that did not start reports 0.
    if (delegate != nullptr)
        delegate->onMailResult(_error ? 0 : _result == Sent ? 1 : 2);
}

Launcher::Launcher() : m_emailer(std::make_unique<EmailerSender>()) {}

Launcher::~Launcher() = default;

void Launcher::openURL(const std::string& _url)
{
    Kelvane::Platform::OpenUrl(_url);
}

std::string Launcher::probeUrl(const std::string& _scheme, const std::string& _suffix)
{
    std::string text = _scheme;
    if (!_suffix.empty())
        text += "-" + _suffix;
    return text + kProbeEnd;
}

bool Launcher::isAppInstalled(const std::string& _scheme, const std::string& _suffix)
{
    const std::string probe = probeUrl(_scheme, _suffix);
    const std::string scheme = probe.substr(0, probe.size() - (sizeof kProbeEnd - 1));
    return isScheme(scheme) && (listedAsInstalled(scheme) || Kelvane::Platform::HasSchemeHandler(scheme));
}

void Launcher::sendEmail(const std::string& _recipient, const std::string& _subject, const std::string& _body)
{
    m_emailer->sendEmail(_recipient, _subject, _body);
}

void Launcher::setMailDelegate(LauncherDelegate* _delegate)
{
    m_emailer->setDelegate(_delegate);
}

} // namespace pf
