#pragma once
#include <string>

// How the kit's URL image cache names a downloaded file. The form is fixed: files
// already stored are found by it.
namespace Kelvane::Crosslane_Legacy {

// ASCII letters, digits and "!'()*~" stay; every other byte becomes "%" and the
// byte printed with "%2x" as a signed char (" a" below 0x10, "ffffffe2" from 0x80).
std::string UrlEncode(const std::string& _text);
// The 32 lowercase hex digits of the MD5 digest of UrlEncode(_url).
std::string GetUrlCacheKey(const std::string& _url);

} // namespace Kelvane::Crosslane_Legacy
