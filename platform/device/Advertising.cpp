/*
 * Answers the desktop's advertising and carrier questions from environment variables, read anew at
 * every call, so a changed setting shows at once. An identifier must pass the UUID check, then the
 * tracking switch, and is put in upper case last.
 */
#include "platform/device/Advertising.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace Kelvane::Platform {

namespace {

std::string SettingText(const char* _name)
{
    const char* value = std::getenv(_name);
    return value != nullptr ? value : "";
}

// 8-4-4-4-12 hexadecimal digits.
bool IsUuid(const std::string& _text)
{
    // With the length fixed at 36, the four dash places leave exactly 32 hexadecimal digits; a
    // dash elsewhere fails the digit test.
    if (_text.size() != 36)
        return false;
    for (size_t i = 0; i < _text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? _text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(_text[i])))
            return false;
    }
    return true;
}

} // namespace

bool IsAdvertisingTrackingEnabled() { return SettingText("KELVANE_AD_TRACKING") == "on"; }

std::string GetAdvertisingIdentifier()
{
    std::string identifier = SettingText("KELVANE_ADVERTISING_ID");
    if (identifier.empty())
        return "";
    // Checked before the tracking switch, so a malformed setting gives an empty answer and the
    // message even while tracking is off.
    if (!IsUuid(identifier)) {
        std::fprintf(stderr, "ERROR: KELVANE_ADVERTISING_ID is not a UUID; reporting none\n");
        return "";
    }
    // As a device does: with tracking off its identifier reads as zeros.
    if (!IsAdvertisingTrackingEnabled())
        return kZeroAdvertisingIdentifier;
    std::transform(identifier.begin(), identifier.end(), identifier.begin(),
                   [](unsigned char _c) { return static_cast<char>(std::toupper(_c)); });
    return identifier;
}

std::string GetCarrierName() { return SettingText("KELVANE_CARRIER"); }

} // namespace Kelvane::Platform
