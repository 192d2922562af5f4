#include "platform/services/SystemActions.h"

#include "platform/services/ProcessLauncher.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <cctype>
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
    for (const char c : _text) {
        if (std::iscntrl(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

std::function<void(const std::string&)>& WindowVisibleObserver()
{
    static std::function<void(const std::string&)> s_observer;
    return s_observer;
}

} // namespace

void SetWindowVisibleObserver(std::function<void(const std::string& _windowClass)> _observer)
{
    WindowVisibleObserver() = std::move(_observer);
}

bool HasStoreReview()
{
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

bool OpenUrl(const std::string& _url, std::function<void(int)> _onExit)
{
    if (!IsPrintable(_url)
        || !(HasScheme(_url, "http://") || HasScheme(_url, "https://") || HasScheme(_url, "mailto:"))) {
        std::fprintf(stderr, "ERROR: OpenUrl: only http, https and mailto addresses are opened\n");
        return false;
    }
    return StartProgram({OpenerProgram(), _url}, std::move(_onExit));
}

bool OpenFile(const std::string& _path, std::function<void(int)> _onExit)
{
    struct stat status;
    if (_path.empty() || _path[0] != '/' || !IsPrintable(_path) || stat(_path.c_str(), &status) != 0
        || !S_ISREG(status.st_mode)) {
        std::fprintf(stderr, "ERROR: OpenFile: not a file\n");
        return false;
    }
    return StartProgram({OpenerProgram(), "file://" + PercentEscape(_path, "/")}, std::move(_onExit));
}

bool HasSchemeHandler(const std::string& _scheme)
{
    if (_scheme.empty() || !IsPrintable(_scheme))
        return false;
    GAppInfo* handler = g_app_info_get_default_for_uri_scheme(_scheme.c_str());
    if (handler == nullptr)
        return false;
    g_object_unref(handler);
    return true;
}

} // namespace Kelvane::Platform
