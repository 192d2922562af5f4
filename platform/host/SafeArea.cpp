/*
 * Reads safe area insets from an environment setting and trims insets to a view's size. The
 * setting goes through a strict parser that writes its result only when the whole text is good, so
 * a bad setting yields zero insets and an error line. Trimming is a separate step, because it
 * needs the size of the view.
 */
#include "platform/host/SafeArea.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace Kelvane::Host {

namespace {

// Keeps the near edge and gives the far one what is left.
void Fit(float& _near, float& _far, float _side)
{
    // With a side of 100, insets 30 and 80 become 30 and 70; a near inset of 120 takes all 100 and
    // leaves 0.
    _near = std::fmin(_near, _side);
    _far = std::fmin(_far, _side - _near);
}

} // namespace

bool ParseSafeAreaInsets(std::string_view _text, SafeAreaInsets& _insets)
{
    float values[4];
    const char* at = _text.data();
    const char* end = _text.data() + _text.size();
    for (int i = 0; i < 4; ++i)
    {
        if (i > 0)
        {
            if (at == end || *at != ',')
                return false;
            ++at;
        }
        const auto [stop, error] = std::from_chars(at, end, values[i]);
        // from_chars also accepts "inf" and "nan", hence the finite check.
        if (error != std::errc() || !std::isfinite(values[i]) || values[i] < 0.0f)
            return false;
        at = stop;
    }
    if (at != end)
        return false;
    _insets = SafeAreaInsets{values[0], values[1], values[2], values[3]};
    return true;
}

SafeAreaInsets SafeAreaFromSetting()
{
    SafeAreaInsets insets;
    const char* setting = std::getenv("KELVANE_SAFE_AREA");
    if (setting == nullptr || setting[0] == '\0')
        return insets;
    if (!ParseSafeAreaInsets(setting, insets))
        std::fprintf(stderr, "ERROR: KELVANE_SAFE_AREA '%s' is not left,top,right,bottom in points; no insets\n",
                     setting);
    return insets;
}

SafeAreaInsets FitSafeAreaInsets(const SafeAreaInsets& _insets, float _width, float _height)
{
    SafeAreaInsets fitted = _insets;
    // A negative size counts as 0; otherwise it would make the near inset negative.
    Fit(fitted.left, fitted.right, std::fmax(_width, 0.0f));
    Fit(fitted.top, fitted.bottom, std::fmax(_height, 0.0f));
    return fitted;
}

} // namespace Kelvane::Host
