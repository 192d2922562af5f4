/*
 * Answers questions about the device: screen size, clock and language. InitScreenSize and
 * ComputeDisplayMetrics both store through SetScreenSize, and the getters unpack the same cell, so
 * the last call wins. The language functions map a language tag to an index.
 */
#include "engine/Core/Platform.h"
#include "engine/Core/Time.h"

#include "platform/device/Device.h"


namespace Kelvane::Engine {

namespace {
uint32_t s_screenSize = 0; // width in the low half
} // namespace

void InitScreenSize(int32_t _orientationFlags)
{
    const Kelvane::Platform::ScreenBounds screen = Kelvane::Platform::GetMainScreen();
    float width = screen.width;
    float height = screen.height;
    const float scale = screen.scale > 0.0f ? screen.scale : 1.0f;
    const bool portraitGame = (_orientationFlags & 7) == 1;
    // The swap precedes scaling: 812 x 375 points at scale 3 are stored as 1125 x 2436.
    if (portraitGame && width > height) {
        const float swap = width;
        width = height;
        height = swap;
    }
    SetScreenSize(static_cast<uint32_t>(width * scale), static_cast<uint32_t>(height * scale));
}

// The masks keep a large width out of the height's half; 70000 would be stored as 4464.
void SetScreenSize(uint32_t _width, uint32_t _height) { s_screenSize = (_width & 0xFFFF) | (_height & 0xFFFF) << 16; }

void ComputeDisplayMetrics(uint32_t _width, uint32_t _height) { SetScreenSize(_width, _height); }

uint16_t GetScreenWidth() { return static_cast<uint16_t>(s_screenSize); }

uint16_t GetScreenHeight() { return static_cast<uint16_t>(s_screenSize >> 16); }

uint32_t GetScreenSize() { return s_screenSize; }

// Widened before multiplying, since present-day seconds times 1000 exceed 32 bits.
uint64_t GetTimeMs() { return static_cast<uint64_t>(uint32_t(Time::Now())) * 1000; }

namespace Platform {

// The full qualification matters: plain Platform would find this nested namespace, and the call
// would reach this function again.
String GetDeviceModel() { return String(Kelvane::Platform::GetDeviceModel().c_str()); }

int32_t GetPlatform() { return 1; }

String GetPreferredLanguageCode() { return String(Kelvane::Platform::GetPreferredLanguage().c_str()); }

int32_t GetDeviceLanguage() { return LanguageIndexOf(GetPreferredLanguageCode()); }

int32_t LanguageIndexOf(const String& _code)
{
    static constexpr struct {
        const char* m_code;
        int32_t m_index;
    } kLanguages[] = {{"en", 0}, {"fr", 3}, {"it", 6}, {"de", 5}, {"es", 7}, {"ja", 11},
                      {"pt", 4}, {"tr", 8}, {"ru", 2}, {"ko", 1}};
    // Table order decides, not the position within the tag.
    for (const auto& language : kLanguages) {
        if (_code.Contains(language.m_code))
            return language.m_index;
    }
    // "zh-Hans-CN" gives 9 and "zh-TW" gives 10.
    if (_code.Contains("zh"))
        return _code.Contains("Hans") ? 9 : 10;
    return 0;
}

} // namespace Platform

} // namespace Kelvane::Engine
