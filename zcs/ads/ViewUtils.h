#pragma once
#include <cstdint>
#include <string>

namespace zcs::ads {

// The in-app command scheme of ad links and the folder of the ads' shared content cache.
extern const char* const kCommandScheme;      // "zumel://"
extern const char* const kContentCacheFolder; // "zumelAdsCache"
// The ads client's version, sent to the backend and handed to the networks.
extern const char* const kSdkVersion; // "4.7.0"

// Base-10 value of the whole text; 0 when characters remain after the number or it does not fit
// in 32 signed bits. Every number an ad's field map carries goes through here.
int32_t parseInt(const std::string& _text);
// An empty prefix always matches.
bool startsWith(const std::string& _text, const std::string& _prefix);
// An http or https address, the scheme in any case.
bool isWebAddress(const std::string& _url);
// The screen's scale: its points-per-inch figure (scale x 160, whole) x 0.00625.
float deviceScale();
// floor(value + 0.5) as pixels; 0 for a value that is not a number, the nearest end of the 32-bit
// range for one beyond it.
int32_t roundToPixels(float _value);

} // namespace zcs::ads
