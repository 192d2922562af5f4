/*
 * Small helpers shared by the ad code for reading numbers and addresses out of ad fields and for
 * turning sizes into pixels. Bad input yields 0, false or a clamped value, not an exception.
 */
#include "zcs/ads/ViewUtils.h"

#include "zcs/core/Platform.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace zcs::ads {

const char* const kCommandScheme = "zumel://";
const char* const kContentCacheFolder = "zumelAdsCache";
const char* const kSdkVersion = "4.7.0";

int32_t parseInt(const std::string& _text)
{
    if (_text.empty())
        return 0;
    // strtoll sets errno only on failure, so an older error must be cleared first.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(_text.c_str(), &end, 10);
    // Comparing end with the full length rejects trailing text: "12px" gives 0, not 12.
    if (errno != 0 || end != _text.c_str() + _text.size() || value < INT32_MIN || value > INT32_MAX)
        return 0;
    return static_cast<int32_t>(value);
}

bool startsWith(const std::string& _text, const std::string& _prefix)
{
    return _text.compare(0, _prefix.size(), _prefix) == 0;
}

bool isWebAddress(const std::string& _url)
{
    std::string scheme = _url.substr(0, 8);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char _c) { return static_cast<char>(std::tolower(_c)); });
    return startsWith(scheme, "http://") || startsWith(scheme, "https://");
}

float deviceScale()
{
    // For example, 320 dpi gives a scale of 2.
    return static_cast<float>(Platform::getScreenDpi()) * 0.00625f;
}

int32_t roundToPixels(float _value)
{
    // Sizes come from the game and from served ads: a cast of a value out of range is undefined.
    if (std::isnan(_value))
        return 0;
    // Halves round upwards: 2.5 becomes 3 and -2.5 becomes -2. Double holds both 32-bit limits
    // exactly, which float does not.
    const double rounded = std::floor(double(_value) + 0.5);
    return int32_t(std::clamp(rounded, double(INT32_MIN), double(INT32_MAX)));
}

} // namespace zcs::ads
