#pragma once

#include "platform/services/PercentEncoding.h"

#include <functional>
#include <string>

namespace Kelvane::Platform {

// The class name of the window the store shows a review request in.
constexpr const char* kStoreReviewWindowClass = "SKStoreReviewPresentationWindow";

// The system's notice that a window became visible, with the window's class name;
// one observer (a new one replaces it), null for none.
void SetWindowVisibleObserver(std::function<void(const std::string& _windowClass)> _observer);

// Whether the system offers the store's own review prompt: the setting KELVANE_STORE_REVIEW
// ("0" for a system without one), else yes, answered by RequestStoreReview below.
bool HasStoreReview();
// Asks the store for a review of the app. There is no store here: the request is
// logged, and the review window it would show is reported visible.
void RequestStoreReview();

// Hears each address or file the opener could not open (it could not start, or it ended with
// an error: no browser, no application for the file), on the main run loop; one observer (a
// new one replaces it), null for none. The game tells the player so.
void SetOpenFailedObserver(std::function<void()> _observer);

// The desktop's opener: the setting KELVANE_OPENER, else "xdg-open".
std::string OpenerProgram();

// Hands an address to the desktop's opener. Only http, https and mailto addresses without control
// characters are accepted; anything else is refused with a log line. The exit call hears the
// opener's exit code on the main run loop. False when refused or the opener could not start.
bool OpenUrl(const std::string& _url, std::function<void(int)> _onExit = {});

// Hands an address that carries a secret (a token in its query) to the opener without putting it
// on a command line, where other users and the opener's messages would show it: the opener gets
// a page readable by the user only, in the user's runtime folder (XDG_RUNTIME_DIR, else the
// temporary folder), that sends the browser on to the address; the page is removed
// kPrivatePageSeconds later. Accepts what OpenUrl accepts; false as OpenUrl, or when the page
// cannot be written.
constexpr double kPrivatePageSeconds = 60.0;
bool OpenUrlPrivately(const std::string& _url, std::function<void(int)> _onExit = {});

// Hands an existing file, by its absolute path, to the opener as a file address; false when the
// path names no file or the opener could not start.
bool OpenFile(const std::string& _path, std::function<void(int)> _onExit = {});

// Whether the desktop knows an application for addresses of the scheme.
bool HasSchemeHandler(const std::string& _scheme);

} // namespace Kelvane::Platform
