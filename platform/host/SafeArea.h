#pragma once

#include <string_view>

namespace Kelvane::Host {

// How far in from each edge of the view nothing important should be drawn, in view points.
struct SafeAreaInsets
{
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    friend bool operator==(const SafeAreaInsets&, const SafeAreaInsets&) = default;
};

// "left,top,right,bottom": four numbers from 0 up; false for anything else.
bool ParseSafeAreaInsets(std::string_view _text, SafeAreaInsets& _insets);

// A desktop has no notch: the insets are zero unless the setting KELVANE_SAFE_AREA gives
// them (to try layouts that keep clear of them). A malformed setting is logged and ignored.
SafeAreaInsets SafeAreaFromSetting();

// Never more than the view: opposite insets together stay within its side.
SafeAreaInsets FitSafeAreaInsets(const SafeAreaInsets& _insets, float _width, float _height);

} // namespace Kelvane::Host
