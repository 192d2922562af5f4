/*
 * Checks the screen size, device language, device model and clock queries against fixed inputs.
 * The inputs go in through process-wide state, either the simulated main screen or environment
 * variables, so each one has to be set before the query that reads it, and the variables are unset
 * again afterwards.
 */
#include "engine/Core/Platform.h"
#include "platform/device/Device.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Kelvane::Engine;

TEST(ScreenSize, PointsTimesScaleTurnedUprightForAPortraitGame)
{
    struct Case {
        float width, height, scale;
        int32_t flags;
        uint16_t pixelsWide, pixelsHigh;
    };
    // Bit 0 set with bit 1 clear asks for an upright result: 667x375 at scale 2 gives 1334x750,
    // which is swapped to 750x1334. In the last row the scale is applied before the fraction is
    // dropped: 320.7 * 1.5 = 481.05 gives 481.
    const Case cases[] = {
        {375, 667, 2, 9, 750, 1334},
        {667, 375, 2, 9, 750, 1334}, // landscape-shaped screen, portrait game
        {667, 375, 2, 3, 1334, 750}, // bit 1 set: not the portrait rule
        {667, 375, 2, 8, 1334, 750}, // bit 0 clear
        {320, 480, 0, 9, 320, 480},  // no native scale counts as 1
        {320.7f, 480.9f, 1.5f, 9, 481, 721},
    };
    for (const Case& c : cases) {
        Kelvane::Platform::SetMainScreen({c.width, c.height, c.scale});
        InitScreenSize(c.flags);
        EXPECT_EQ(GetScreenWidth(), c.pixelsWide);
        EXPECT_EQ(GetScreenHeight(), c.pixelsHigh);
    }
}

TEST(ScreenSize, PackedWidthLowHeightHigh)
{
    SetScreenSize(750, 1334);
    EXPECT_EQ(GetScreenSize(), 750u | 1334u << 16);
    ComputeDisplayMetrics(640, 960);
    EXPECT_EQ(GetScreenWidth(), 640);
    EXPECT_EQ(GetScreenHeight(), 960);
    SetScreenSize(70000, 5); // kept to 16 bits
    // 70000 - 65536 leaves 4464; the excess must not spill into the height half of the packed
    // value.
    EXPECT_EQ(GetScreenWidth(), 70000 & 0xFFFF);
}

TEST(DeviceLanguage, SubstringTestsInOrder)
{
    struct Case {
        const char* code;
        int32_t index;
    };
    const Case cases[] = {
        {"en", 0},  {"en-GB", 0}, {"pt-BR", 4}, {"zh-Hans-CN", 9}, {"zh-Hant", 10}, {"zh-Hant-TW", 10},
        {"de-AT", 5}, {"nl", 0},  {"fr", 3},    {"it", 6},         {"es-MX", 7},   {"ja-JP", 11},
        {"tr", 8},  {"ru", 2},    {"ko-KR", 1}, {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Platform::LanguageIndexOf(String(c.code)), c.index) << c.code;

    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::setenv("LANG", "de_AT.UTF-8", 1);
    // The locale's encoding suffix is cut off and its underscore becomes a hyphen.
    EXPECT_EQ(Platform::GetPreferredLanguageCode(), "de-AT");
    EXPECT_EQ(Platform::GetDeviceLanguage(), 5);
    ::unsetenv("LANG");
}

TEST(DeviceQueries, ModelPlatformAndWallClock)
{
    ::setenv("KELVANE_DEVICE_MODEL", "iPad2,5", 1);
    EXPECT_EQ(Platform::GetDeviceModel(), "iPad2,5");
    ::unsetenv("KELVANE_DEVICE_MODEL");
    EXPECT_FALSE(Platform::GetDeviceModel().IsEmpty());
    EXPECT_EQ(Platform::GetPlatform(), 1);
    const uint64_t now = GetTimeMs();
    // The time is in milliseconds but moves in whole seconds.
    EXPECT_EQ(now % 1000, 0u);
    EXPECT_GT(now, 1500000000000ull);
}
