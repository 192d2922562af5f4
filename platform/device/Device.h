#pragma once
#include <cstdint>
#include <string>

// What the engine asks the device, answered on Linux from the host window, the
// environment and the XDG folders. Each answer may be overridden by a setting
// (an environment variable), so tests and players can choose it.
namespace Kelvane::Platform {

// The main screen in points, with its native scale (0 when the screen reports none).
struct ScreenBounds {
    float width;
    float height;
    float scale;
};

// What the host window reported through SetMainScreen; before that the setting
// KELVANE_SCREEN ("WIDTHxHEIGHT" or "WIDTHxHEIGHT@SCALE", in points); else 640 x 960 at 1.
ScreenBounds GetMainScreen();
// The host window tells its size here when it opens or changes.
void SetMainScreen(const ScreenBounds& _bounds);

// KELVANE_DEVICE_MODEL, else the machine name from uname.
std::string GetDeviceModel();

// The user's language as a tag like "en", "pt-BR" or "zh-Hans-CN", from the first
// of LC_ALL, LC_MESSAGES and LANG that is set; "en" for the C and POSIX locales.
// KELVANE_LANGUAGE overrides it with a tag, or with "none" for a user who names
// no language at all (the answer is then empty).
std::string GetPreferredLanguage();

// The folder for the player's documents: KELVANE_DOCUMENTS_DIR, else
// $XDG_DATA_HOME/kelvane, else $HOME/.local/share/kelvane. Created when missing.
std::string GetDocumentsFolder();
// The folder for caches: KELVANE_CACHES_DIR, else $XDG_CACHE_HOME/kelvane,
// else $HOME/.cache/kelvane. Created when missing.
std::string GetCachesFolder();

// The running program's file; empty when the system does not tell.
std::string GetExecutablePath();
// The read-only bundle of the game's assets: the folder "bundle" beside the
// program, ending with "/".
std::string GetBundleFolder();

// Milliseconds of the monotonic clock.
uint64_t GetMonotonicMs();

} // namespace Kelvane::Platform
