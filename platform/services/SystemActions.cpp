/*
 * Hands web addresses and files to the desktop's opener program, and answers a store review
 * request by logging it and reporting a window. Addresses and paths are checked first; what passes
 * goes through StartOpener, which tells one process-wide observer of a failed start or a nonzero
 * exit. A secret address travels inside a temporary page instead of on the command line. A main
 * run loop timer removes that page, so OpenUrlPrivately must be called on the main thread.
 */
#include "platform/services/SystemActions.h"

#include "platform/services/ProcessLauncher.h"
#include "platform/services/RunLoop.h"

#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Kelvane::Platform {

namespace {

bool HasScheme(const std::string& _url, const char* _scheme)
{
    std::size_t i = 0;
    for (; _scheme[i] != '\0'; ++i) {
        if (i >= _url.size() || std::tolower(static_cast<unsigned char>(_url[i])) != _scheme[i])
            return false;
    }
    return _url.size() > i;
}

// Control characters would let an address forge log lines or confuse the opener.
bool IsPrintable(const std::string& _text)
{
    // The cast is needed because iscntrl is undefined for the negative values a plain char can
    // hold. A zero byte inside the text is refused too, so c_str() later gives the whole text.
    for (const char c : _text) {
        if (std::iscntrl(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

// Covers text and attribute values in double quotes, which is how the page in OpenUrlPrivately
// uses it; a single quote stays as it is.
std::string HtmlEscape(const std::string& _text)
{
    std::string escaped;
    for (const char c : _text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '"': escaped += "&quot;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::function<void()>& OpenFailedObserver()
{
    static std::function<void()> s_observer;
    return s_observer;
}

void ReportOpenFailed()
{
    if (OpenFailedObserver())
        OpenFailedObserver()();
}

// Starts the opener on _target; a start or an exit that failed is reported, then the caller's
// exit call hears the code.
bool StartOpener(const std::string& _target, std::function<void(int)> _onExit)
{
    const bool started = StartProgram({OpenerProgram(), _target}, [onExit = std::move(_onExit)](int _code) {
        if (_code != 0)
            ReportOpenFailed();
        if (onExit)
            onExit(_code);
    });
    if (!started)
        ReportOpenFailed();
    return started;
}

std::function<void(const std::string&)>& WindowVisibleObserver()
{
    static std::function<void(const std::string&)> s_observer;
    return s_observer;
}

} // namespace

void SetOpenFailedObserver(std::function<void()> _observer)
{
    OpenFailedObserver() = std::move(_observer);
}

void SetWindowVisibleObserver(std::function<void(const std::string& _windowClass)> _observer)
{
    WindowVisibleObserver() = std::move(_observer);
}

bool HasStoreReview()
{
    // Only exactly "0" turns the prompt off; "false" or "00" leaves it on.
    const char* setting = std::getenv("KELVANE_STORE_REVIEW");
    return setting == nullptr || std::string(setting) != "0";
}

void RequestStoreReview()
{
    std::printf("store: a review is requested\n");
    if (WindowVisibleObserver())
        WindowVisibleObserver()(kStoreReviewWindowClass);
}

std::string OpenerProgram()
{
    const char* setting = std::getenv("KELVANE_OPENER");
    return setting != nullptr && setting[0] != '\0' ? setting : "xdg-open";
}

static bool IsOpenableUrl(const std::string& _url)
{
    if (IsPrintable(_url)
        && (HasScheme(_url, "http://") || HasScheme(_url, "https://") || HasScheme(_url, "mailto:")))
        return true;
    // The refused address is left out of the log line, as it may carry a token.
    std::fprintf(stderr, "ERROR: OpenUrl: only http, https and mailto addresses are opened\n");
    return false;
}

bool OpenUrl(const std::string& _url, std::function<void(int)> _onExit)
{
    if (!IsOpenableUrl(_url))
        return false;
    return StartOpener(_url, std::move(_onExit));
}

bool OpenUrlPrivately(const std::string& _url, std::function<void(int)> _onExit)
{
    if (!IsOpenableUrl(_url))
        return false;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = runtime != nullptr && runtime[0] == '/' ? runtime : P_tmpdir;
    // mkstemps replaces the six X in place, so path then holds the real name; the 5 passed to it
    // is the length of ".html".
    std::string path = folder + "/kelvane-page-XXXXXX.html";
    // Made by mkstemps for the user alone.
    const int descriptor = mkstemps(path.data(), 5);
    if (descriptor < 0) {
        std::fprintf(stderr, "ERROR: OpenUrl: cannot write a page in %s: %s\n", folder.c_str(), std::strerror(errno));
        return false;
    }
    const std::string address = HtmlEscape(_url);
    const std::string page = "<!DOCTYPE html>\n<meta charset=\"utf-8\">\n<meta name=\"referrer\" content=\"no-referrer\">\n"
                             "<meta http-equiv=\"refresh\" content=\"0;url="
                             + address + "\">\n<title>Opening the page</title>\n<a href=\"" + address
                             + "\">Open the page</a>\n";
    // A short write counts as a failure, since a cut page could hold a cut address.
    const bool written = write(descriptor, page.data(), page.size()) == ssize_t(page.size());
    close(descriptor);
    // On failure the page goes at once. An opener that starts but later exits with an error leaves
    // it to the timer below.
    if (!written || !StartOpener("file://" + PercentEscape(path, "/"), std::move(_onExit))) {
        unlink(path.c_str());
        return false;
    }
    // The browser has read it by then; it holds a secret, so it does not stay.
    RunLoop::Main().AddTimer(kPrivatePageSeconds, false, [path] { unlink(path.c_str()); });
    return true;
}

bool OpenFile(const std::string& _path, std::function<void(int)> _onExit)
{
    struct stat status;
    // stat follows symbolic links, so a link to a regular file passes while a folder is refused.
    if (_path.empty() || _path[0] != '/' || !IsPrintable(_path) || stat(_path.c_str(), &status) != 0
        || !S_ISREG(status.st_mode)) {
        std::fprintf(stderr, "ERROR: OpenFile: not a file\n");
        return false;
    }
    return StartOpener("file://" + PercentEscape(_path, "/"), std::move(_onExit));
}

bool HasSchemeHandler(const std::string& _scheme)
{
    if (_scheme.empty() || !IsPrintable(_scheme))
        return false;
    // GIO hands over a reference the caller owns, so it must be released even though only its
    // existence matters.
    GAppInfo* handler = g_app_info_get_default_for_uri_scheme(_scheme.c_str());
    if (handler == nullptr)
        return false;
    g_object_unref(handler);
    return true;
}

} // namespace Kelvane::Platform
