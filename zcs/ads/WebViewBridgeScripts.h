#pragma once
#include <string>

namespace zcs::ads {

// The scripts an ad page's web view runs. The bridges come from the bundle's "ads" folder
// ("zumel_bridge.js", "mraid.js"); a missing file gives an empty script, logged.

// Defines the page's one road to the native side, __kelvaneCommand(text), which posts "js-call:"
// and the text (URI-encoded for the trip, so the receiver sees the text exactly) with the page
// bridge's token, and reports every tap on the page as _tapCommand.
std::string transportScript(const std::string& _token, const std::string& _tapCommand, const std::string& _closeCommand);
std::string publisherBridgeScript();
std::string mraidContainerScript();
std::string scrollableScript(bool _scrollable);
std::string scaleScript(double _scale);
// Draws (or with _shown false removes) the close button in the page's top layer, in points;
// an invisible one still takes taps. A tap on it sends the close command, not the tap command.
std::string closeButtonScript(bool _shown, bool _invisible, double _x, double _y, double _size, double _fadeSeconds);

} // namespace zcs::ads
