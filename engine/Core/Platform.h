#pragma once
#include "engine/Core/String.h"

#include <cstdint>

namespace Kelvane::Engine {

// The drawable screen in pixels, one process-wide 32-bit cell (width in the low
// half); 0 x 0 until set.
//
// Reads the main screen (points times its native scale, 1 when it has none).
// With _orientationFlags (the game's) marking a portrait game (bit 0 set, bits 1
// and 2 clear), a screen wider than tall is reported turned upright.
void InitScreenSize(int32_t _orientationFlags);
// Stores both as 16-bit values.
void SetScreenSize(uint32_t _width, uint32_t _height);
// The GL layer's start-up: its lasting effect is storing the size.
void ComputeDisplayMetrics(uint32_t _width, uint32_t _height);
uint16_t GetScreenWidth();
uint16_t GetScreenHeight();
uint32_t GetScreenSize();

// Wall-clock seconds since 1970, times 1000: millisecond units, one-second resolution.
uint64_t GetTimeMs();

namespace Platform {

// The hardware model code.
String GetDeviceModel();
// 1 on this platform; game code branches on it for platform-specific texts and settings.
int32_t GetPlatform();
// The first preferred language, for example "en" or "pt-BR".
String GetPreferredLanguageCode();
// Index into the localisation's language list: the first of "en" 0, "fr" 3,
// "it" 6, "de" 5, "es" 7, "ja" 11, "pt" 4, "tr" 8, "ru" 2, "ko" 1, "zh" (9 with
// "Hans", else 10) contained in the preferred language; 0 when none is.
int32_t GetDeviceLanguage();
// The substring tests of GetDeviceLanguage on a given language tag.
int32_t LanguageIndexOf(const String& _languageCode);

} // namespace Platform

} // namespace Kelvane::Engine
