#pragma once
// What a player would see wrong on a screen, found in its widget tree and in the game's log:
// pictures not loaded, texts out of their place, widgets off the screen, buttons that show
// nothing, a close that does not close.
#include "source/gui/Button.h"
#include "source/gui/GUIScreen.h"
#include "source/gui/TextLabel.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove::Testing {

// The game's canvas, which the sweep's screen shows one to one.
constexpr int kCanvasWidth = 640;
constexpr int kCanvasHeight = 1040;

// The game's log (stderr) from Start to Stop, one capture at a time. A fatal stop in between
// still shows what was logged, its own line last: the capture is copied back to the log before
// the process ends.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::string Stop();

private:
    bool m_capturing = false;
};

// The error lines of _log that tell of a picture, animation or effect that is not loaded, one a
// line; empty when there is none.
std::string MissingPictures(const std::string& _log);

// One line for each fault of the visible widgets under _root (a screen or a layout): a label whose
// text runs out of its button or picture, overlaps or comes closer than a few pixels to a button
// or picture it is not on, stands off the middle of the one button it is on, or comes closer to
// another label than a few pixels side by side, or leaves the text frame of the skeleton slot it is
// in; a label that crosses by any pixel the edge of the tile (its parent or sibling picture) most
// of it stands on, or the outline of a nine-slice tile, or overlaps the pictures a character
// draws; a label or button not wholly on the canvas, a picture (a file's too) not on
// it at all; a button with neither a text nor a picture, unless _touchAreas names it (a
// deliberately bare area that takes taps); more than one corner close (a close or back
// button without words).
std::vector<std::string> LayoutFaults(Engine::Node& _root, const std::vector<std::string>& _touchAreas = {});

// One line for each visible text under _root that a player should never read: an internal id
// ("0001", "dlc_sale_summer", "0x5A0C0001"), a price in money without its currency ("49.99"),
// a sign-in reward ("incentive_amount") that is not the one amount the sign-in grants, or a close
// drawn as the letter "X" on a button face rather than the round X button.
std::vector<std::string> TextFaults(Engine::Node& _root);

// One line for each visible label, button or picture under _root (a page shown on a popup) that
// is not wholly on _panel, the popup's panel picture; and one when the panel is not wholly on the
// canvas.
std::vector<std::string> OutsideFaults(Engine::Node& _root, Widget& _panel);

// One line for each picture under _root larger than an icon with no text, button or picture on
// it: a frame left showing while what it frames is hidden. _bars are pictures that stay on
// purpose when nothing is on them.
std::vector<std::string> EmptyFrames(Engine::Node& _root, const std::vector<const Engine::Node*>& _bars = {});
// The same for the pictures _isFrame takes, whatever else they are.
std::vector<std::string> EmptyFramesOf(Engine::Node& _root, const std::function<bool(Widget&)>& _isFrame);

// One line for each visible button of _front (a screen) whose face lies over a visible button of
// a screen or layout drawn behind it: two buttons in one place, only one of which takes the tap.
std::vector<std::string> CoveredButtons(Engine::Node& _front);

// One line for each visible character under _root drawn less than _minHeight canvas pixels
// tall: a bird scaled down to a speck.
std::vector<std::string> SmallCharacters(Engine::Node& _root, float _minHeight);

// One line for each visible label under _behind (a screen) that lies under a picture or a
// button's face of _front (a layout drawn over it): a text a player cannot read.
std::vector<std::string> CoveredTexts(Engine::Node& _behind, Engine::Node& _front);

// A line when the drawn glyphs of _label come within _radius of _centre (canvas pixels): a
// text written across a round thing no widget draws (a bubble); empty otherwise.
std::string TextAcrossDisc(TextLabel& _label, const Engine::Vec2& _centre, float _radius);

// Whether a picture of _ownWidth x _ownHeight drawn at _width x _height (all above zero) keeps
// its shape, near enough for a player.
bool KeepsShape(float _width, float _height, float _ownWidth, float _ownHeight);
// One line for each visible picture read from a file under _root (a layout's picture, a
// downloaded one) drawn out of its own width over height: squashed or stretched.
std::vector<std::string> StretchedFiles(Engine::Node& _root);

// Taps _button as a finger would, once the window and the button take input (running _frame
// until they do); names the node that took the tap ("nothing" when none did, "never takes a
// tap" when the button never became ready).
std::string Tap(Button& _button, const std::function<void()>& _frame);

// Taps _screen's close or back button as a finger would (or presses Back where it has none)
// and runs _frame until _closed holds; the fault when it never does, else empty.
std::string Close(GUIScreen& _screen, const std::function<void()>& _frame, const std::function<bool()>& _closed);

} // namespace Kelvane::Fizzgrove::Testing
