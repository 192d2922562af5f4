#pragma once

namespace Kelvane::Fizzgrove {

class Dialog;
class SpinnerGraphics;

// The layout's spinner mark in _dialog hidden and a started spinner in its place,
// owned by the dialog; null, logged, when the dialog or the mark is missing.
SpinnerGraphics* StartSpinnerAtMark(Dialog* _dialog, const char* _mark, const char* _layout);

} // namespace Kelvane::Fizzgrove
