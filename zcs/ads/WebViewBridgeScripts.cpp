/*
 * Builds the JavaScript that an ad page runs, as plain strings for the caller to inject. The
 * transport script defines the command and close functions; the close button calls the latter when
 * tapped, so the transport has to be in the page by then. The two bridge scripts are read from the
 * bundle, while the others are assembled from their arguments.
 */
#include "zcs/ads/WebViewBridgeScripts.h"

#include "tarnel/modules/io/StorageRoots.h"
#include "tarnel/modules/lang/Log.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace zcs::ads {

namespace {

const char kScriptsTag[] = "Ads/WebViewScripts";
constexpr double kPadCloseSize = 60.0;

std::string bundleScript(const char* _name)
{
    std::string path = io::getBundlePath();
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += std::string("ads/") + _name;
    std::ifstream file(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file that did not open has its fail bit set without end-of-file and returns here; one that
    // opened but is empty goes on to the check below.
    if (!file.good() && !file.eof()) {
        TARNEL_LOG(kScriptsTag, lang::log::Error, "Cannot read the script %s", path.c_str());
        return std::string();
    }
    if (text.empty())
        TARNEL_LOG(kScriptsTag, lang::log::Error, "No script %s", path.c_str());
    return text;
}

std::string number(double _value)
{
    char text[32];
    // %g drops trailing zeros and keeps six significant digits, so 60.0 is written as 60 and a
    // third as 0.333333.
    std::snprintf(text, sizeof(text), "%g", _value);
    return text;
}

} // namespace

// The arguments are placed unescaped inside single-quoted JavaScript strings, so they must not
// contain a single quote, a backslash or a line break.
std::string transportScript(const std::string& _token, const std::string& _tapCommand, const std::string& _closeCommand)
{
    // The token stays inside the closure; the page and its bridge get only the function.
    return "(function () {\n"
           "  var token = '" + _token + "';\n"
           "  var handler = window.webkit.messageHandlers." "kelvane" ";\n"
           "  window.__kelvaneCommand = function (text) {\n"
           "    handler.postMessage(token + 'js-call:' + encodeURIComponent(String(text)));\n"
           "  };\n"
           "  window.__kelvaneClose = function () { window.__kelvaneCommand('" + _closeCommand + "'); };\n"
           "  document.addEventListener('click', function () { window.__kelvaneCommand('" + _tapCommand + "'); });\n"
           "})();\n";
}

std::string publisherBridgeScript()
{
    // Read once per process; an empty result from a failed read is kept as well and not tried
    // again.
    static const std::string script = bundleScript("zumel_bridge.js");
    return script;
}

std::string mraidContainerScript()
{
    static const std::string script = bundleScript("mraid.js");
    return script;
}

std::string scrollableScript(bool _scrollable)
{
    // The empty value removes the inline setting, which hands scrolling back to the page's own
    // styles.
    return std::string("document.documentElement.style.overflow = '") + (_scrollable ? "" : "hidden") + "';";
}

std::string scaleScript(double _scale)
{
    // The origin at 0 0 keeps the page's top-left corner in place while it scales; the default
    // origin is the centre.
    return "document.documentElement.style.transformOrigin = '0 0';"
           "document.documentElement.style.transform = 'scale(" + number(_scale) + ")';";
}

std::string closeButtonScript(bool _shown, bool _invisible, double _x, double _y, double _size, double _fadeSeconds)
{
    if (!_shown)
        return "(function () { var b = document.getElementById('kelvane-close'); if (b) b.remove(); })();";
    // Image insets (top, left, bottom, right) of the close graphic inside the button.
    const bool pad = _size >= kPadCloseSize;
    // The insets leave a round graphic: at size 60 it is 60 - 7 - 17 = 36 wide and 60 - 23 - 1 =
    // 36 high, at size 50 it is 50 - 15 - 11 = 24 each way.
    const double top = pad ? 23 : 15;
    const double left = pad ? 7 : 15;
    const double bottom = pad ? 1 : 11;
    const double right = pad ? 17 : 11;
    const std::string graphic =
        _invisible ? std::string("''")
                   : "'<div style=\"position:absolute;left:" + number(left) + "px;top:" + number(top)
                         + "px;right:" + number(right) + "px;bottom:" + number(bottom)
                         + "px;border-radius:50%;background:rgba(0,0,0,0.6);border:2px solid #fff;color:#fff;"
                           "font:bold 16px sans-serif;display:flex;align-items:center;justify-content:center\">"
                           "&#x2715;</div>'";
    // Running this again reuses the element found by its id, so the button moves or resizes
    // without a second one or another click handler. A new button starts at opacity 0, and
    // getBoundingClientRect forces a layout with that value; without it the browser could merge
    // both opacity changes and skip the fade. stopPropagation keeps the click from the transport's
    // document listener, which would also send the tap command.
    return "(function () {\n"
           "  var b = document.getElementById('kelvane-close');\n"
           "  if (!b) {\n"
           "    b = document.createElement('div');\n"
           "    b.id = 'kelvane-close';\n"
           "    b.addEventListener('click', function (e) { e.stopPropagation(); window.__kelvaneClose(); });\n"
           "    b.style.opacity = '0';\n"
           "    (document.body || document.documentElement).appendChild(b);\n"
           "  }\n"
           "  b.style.position = 'fixed'; b.style.zIndex = '2147483647'; b.style.cursor = 'pointer';\n"
           "  b.style.left = '" + number(_x) + "px'; b.style.top = '" + number(_y) + "px';\n"
           "  b.style.width = b.style.height = '" + number(_size) + "px';\n"
           "  b.innerHTML = " + graphic + ";\n"
           "  b.style.transition = 'opacity " + number(_fadeSeconds) + "s';\n"
           "  b.getBoundingClientRect();\n"
           "  b.style.opacity = '1';\n"
           "})();";
}

} // namespace zcs::ads
