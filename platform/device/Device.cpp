/*
 * Answers the engine's questions about screen, model, language, folders and clock from the
 * environment and the system. Nearly every answer is worked out anew at each call, with a KELVANE_
 * setting tried first where there is one. Two things persist for the life of the process: the
 * screen given to SetMainScreen, which from then on outranks the setting, and the machine name
 * from uname.
 */
#include "platform/device/Device.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace Kelvane::Platform {

namespace {

bool s_hasWindowScreen = false;
ScreenBounds s_windowScreen = {0.0f, 0.0f, 0.0f};

// A variable set to nothing counts as unset, so callers test one null pointer and then fall back.
const char* Setting(const char* _name)
{
    const char* value = std::getenv(_name);
    return value != nullptr && *value != 0 ? value : nullptr;
}

// Creates the folder and its missing parents; the answer is the path even when
// that fails, so the file layer reports the failure where it writes.
void MakeFolders(const std::string& _path)
{
    // The search starts at 1 to pass over the root of an absolute path: "/a/b" makes "/a", then
    // "/a/b". Without a further slash the substring is the whole path, and the loop ends after
    // making it.
    for (size_t slash = _path.find('/', 1); ; slash = _path.find('/', slash + 1)) {
        const std::string part = _path.substr(0, slash);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            std::fprintf(stderr, "ERROR: cannot create folder %s: %s\n", part.c_str(), std::strerror(errno));
        if (slash == std::string::npos)
            break;
    }
}

// A folder named by the setting is used as given; only the XDG and HOME choices get "/kelvane"
// added.
std::string Folder(const char* _setting, const char* _xdgHome, const char* _homeFallback)
{
    std::string path;
    if (const char* chosen = Setting(_setting)) {
        path = chosen;
    } else if (const char* xdg = Setting(_xdgHome); xdg != nullptr && xdg[0] == '/') {
        path = std::string(xdg) + "/kelvane";
    } else {
        const char* home = Setting("HOME");
        path = std::string(home != nullptr ? home : "/tmp") + _homeFallback + "/kelvane";
    }
    // Callers get a path without a trailing slash, except for the root itself.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    MakeFolders(path);
    return path;
}

} // namespace

ScreenBounds GetMainScreen()
{
    if (s_hasWindowScreen)
        return s_windowScreen;
    ScreenBounds bounds = {640.0f, 960.0f, 1.0f};
    if (const char* setting = Setting("KELVANE_SCREEN")) {
        float width = 0, height = 0, scale = 1;
        const int read = std::sscanf(setting, "%fx%f@%f", &width, &height, &scale);
        // Two numbers are enough: "320x480" leaves the scale at 1. The comparisons also turn down
        // infinity and NaN, which sscanf can read as numbers.
        if (read >= 2 && width > 0 && height > 0 && width < 65536 && height < 65536 && scale > 0 && scale < 16)
            bounds = {width, height, scale};
        else
            std::fprintf(stderr, "ERROR: KELVANE_SCREEN \"%s\" is not WIDTHxHEIGHT[@SCALE]; using 640x960\n", setting);
    }
    return bounds;
}

void SetMainScreen(const ScreenBounds& _bounds)
{
    s_windowScreen = _bounds;
    s_hasWindowScreen = true;
}

std::string GetDeviceModel()
{
    // Read before the kept machine name, so the setting can still change between calls.
    if (const char* setting = Setting("KELVANE_DEVICE_MODEL"))
        return setting;
    // The machine does not change while the game runs, and screens ask every frame.
    static const std::string s_machine = [] {
        utsname names;
        return std::string(::uname(&names) == 0 ? names.machine : "unknown");
    }();
    return s_machine;
}

std::string GetPreferredLanguage()
{
    // The word "none" is needed for an empty answer because Setting treats an empty variable as
    // unset.
    if (const char* chosen = Setting("KELVANE_LANGUAGE"))
        return std::strcmp(chosen, "none") == 0 ? "" : chosen;
    const char* locale = Setting("LC_ALL");
    if (locale == nullptr)
        locale = Setting("LC_MESSAGES");
    if (locale == nullptr)
        locale = Setting("LANG");
    if (locale == nullptr || std::strcmp(locale, "C") == 0 || std::strncmp(locale, "C.", 2) == 0 ||
        std::strcmp(locale, "POSIX") == 0)
        return "en";

    // language[_TERRITORY][.codeset][@modifier] -> language[-TERRITORY]
    const std::string text = locale;
    // For "de_AT@euro" the name ends at 5, giving "de_AT"; the underscore at 2 splits it, and the
    // answer is "de-AT". Without a codeset or modifier the whole text is the name.
    const size_t end = text.find_first_of(".@");
    const std::string name = text.substr(0, end);
    const size_t underscore = name.find('_');
    const std::string language = name.substr(0, underscore);
    const std::string territory = underscore == std::string::npos ? "" : name.substr(underscore + 1);
    if (language.empty())
        return "en";
    if (language == "zh") {
        // Chinese names its script: the mainland and Singapore write simplified characters.
        const bool simplified = territory.empty() || territory == "CN" || territory == "SG";
        // "zh_TW" becomes "zh-Hant-TW", and "zh" alone becomes "zh-Hans".
        return std::string("zh-") + (simplified ? "Hans" : "Hant") + (territory.empty() ? "" : "-" + territory);
    }
    return territory.empty() ? language : language + "-" + territory;
}

std::string GetDocumentsFolder() { return Folder("KELVANE_DOCUMENTS_DIR", "XDG_DATA_HOME", "/.local/share"); }

std::string GetCachesFolder() { return Folder("KELVANE_CACHES_DIR", "XDG_CACHE_HOME", "/.cache"); }

std::string GetExecutablePath()
{
    char path[4096];
    // readlink writes no ending zero, so the string is built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    return length > 0 ? std::string(path, size_t(length)) : std::string();
}

std::string GetBundleFolder()
{
    const std::string program = GetExecutablePath();
    const size_t slash = program.rfind('/');
    // An unknown program path holds no slash, and the bundle is then looked for in the working
    // directory, "./bundle/".
    return (slash == std::string::npos ? std::string(".") : program.substr(0, slash)) + "/bundle/";
}

uint64_t GetMonotonicMs()
{
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // The clock's starting point is arbitrary, so only differences between two readings mean
    // something.
    return uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000;
}

} // namespace Kelvane::Platform
