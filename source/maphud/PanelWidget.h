#pragma once

namespace Kelvane::Fizzgrove {

class GUIScreen;
class Widget;

// The widget _name of the screen's layout dialog _panel, where the plain screens
// keep their buttons and labels; null before the layout is built, or when the
// layout lacks either.
Widget* FindPanelWidget(const GUIScreen& _screen, const char* _panel, const char* _name);

} // namespace Kelvane::Fizzgrove
