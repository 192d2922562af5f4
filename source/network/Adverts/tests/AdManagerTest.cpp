/*
 * Drives the advert manager one frame at a time, with a clock moved by hand and providers whose
 * state each test sets. A frame advances the clock, ticks it and then updates the manager, which
 * asks a provider for an advert, follows the state it reports or counts down a retry delay. The
 * fixture leaves the manager initialised and unpaused, so a test has to undo one of these to see
 * requests stop. The news feed test needs neither clock nor provider, since it only hands picture
 * bytes to the manager and reads them back.
 */
#include "source/network/Adverts/AdManager.h"

#include "engine/Core/FrameClock.h"
#include "source/network/Adverts/AdHelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <vector>

namespace Kelvane::Engine::Adverts {
namespace {

// A provider whose answers are set by the test: the state it reports, and how
// often it was asked and shown.
class ScriptedProvider : public ThirdPartyExtensionProvider {
public:
    bool SupportsAdType(int32_t _kind) override { return _kind == 1; }
    void RequestAd(int32_t) override { ++requests; }
    void ShowDefault() override {}
    void Show() override { ++shows; }
    int32_t GetState() override { return answer; }

    // Starts as loading, so after the first request the manager keeps waiting until a test changes
    // the answer.
    int32_t answer = kLoading;
    int32_t requests = 0;
    int32_t shows = 0;
};

// Shared by the tests of this fixture and never set back, so time only moves forward from one test
// to the next.
uint64_t s_nowMs = 0;
uint64_t TestClock() { return s_nowMs; }

struct AdManagerTest : ::testing::Test {
    void SetUp() override
    {
        unsetenv(LocalRewardedProvider::kScriptVariable);
        // The test clock goes in before the reset and the tick, so that frame times start from the
        // current s_nowMs, which earlier tests may have moved on.
        SetTickSource(&TestClock);
        ResetFrameClock();
        Tick();
        manager.GetRewardedProvider().SetScript("");
        manager.AddProvider(&provider);
        manager.Initialise(0);
        manager.SetPaused(false);
    }
    // The tick source outlives the fixture, and later tests in the same process would go on
    // reading TestClock.
    void TearDown() override { SetTickSource(nullptr); }
    // One frame of _ms milliseconds.
    void Frame(uint64_t _ms)
    {
        s_nowMs += _ms;
        Tick();
        manager.Update();
    }
    AdManager manager;
    ScriptedProvider provider;
};

TEST_F(AdManagerTest, BacksOffByFailureStreakAndResetsOnLoad)
{
    Frame(16);
    ASSERT_EQ(provider.requests, 1);
    // Delays for the first to the fifth failure in a row. The last value appears twice to show
    // that a longer streak stays at 30000 ms.
    const int32_t expected[] = {1000, 3000, 10000, 30000, 30000};
    for (int32_t delay : expected) {
        provider.answer = Provider::kFailed;
        // This frame only notices the failure and sets the delay. The countdown starts with the
        // next frame, so the full value can still be read here.
        Frame(16);
        EXPECT_EQ(manager.GetRetryDelayMs(), delay);
        const int32_t requests = provider.requests;
        // The frame that uses up the delay does not ask yet. For 1000 ms that is ten frames of 100
        // ms with no request, and the request comes on the frame after them.
        while (manager.GetRetryDelayMs() > 0)
            Frame(100);
        EXPECT_EQ(provider.requests, requests) << "nothing is asked while waiting";
        Frame(16);
        EXPECT_EQ(provider.requests, requests + 1);
    }
    provider.answer = Provider::kLoaded;
    Frame(16);
    EXPECT_EQ(manager.GetReadyProvider(), &provider);
    EXPECT_EQ(manager.GetStats().GetFailureStreak(), 0);
}

TEST_F(AdManagerTest, RetryDelayOfOneGoesNegativeAndRequestsNextFrame)
{
    Frame(16);
    provider.answer = Provider::kFailed;
    Frame(16);
    ASSERT_EQ(manager.GetRetryDelayMs(), 1000);
    // Nine frames of 100 ms and one of 99 ms bring 1000 down to 1. The next 16 ms give 1 - 16 =
    // -15, which is not clamped, so whatever waits on the delay has to test for above zero and not
    // for exactly zero.
    for (int i = 0; i < 9; ++i)
        Frame(100);
    Frame(99);
    ASSERT_EQ(manager.GetRetryDelayMs(), 1);
    s_nowMs += 16;
    Tick();
    // The clock has whole milliseconds; 16.7 truncates like 16.
    manager.Update();
    EXPECT_EQ(manager.GetRetryDelayMs(), -15);
    const int32_t requests = provider.requests;
    Frame(16);
    EXPECT_EQ(provider.requests, requests + 1);
}

TEST_F(AdManagerTest, ShowsTheLoadedAdvertUntilItFinishes)
{
    // The return value does not tell whether an advert came on screen; IsAdAvailable has to be
    // asked for that.
    EXPECT_TRUE(manager.ShowLoadedAd()) << "nothing loaded: true, nothing shown";
    EXPECT_FALSE(manager.IsAdAvailable());
    EXPECT_EQ(provider.shows, 0);

    Frame(16);
    provider.answer = Provider::kLoaded;
    Frame(16);
    ASSERT_TRUE(manager.IsAdAvailable());
    Frame(16);
    EXPECT_EQ(provider.requests, 1) << "one advert is kept loaded at a time";

    ASSERT_TRUE(manager.ShowLoadedAd());
    EXPECT_EQ(provider.shows, 1);
    EXPECT_EQ(manager.GetStats().GetTotalShows(), 1);
    EXPECT_EQ(manager.GetReadyProvider(), &provider) << "loaded until it finishes";
    // Stands in for the end of the advert. The manager lets go of its ready provider on this
    // signal and not when the advert is shown.
    AdManager::GetAdFinishedChannel()->Fire(&provider);
    EXPECT_EQ(manager.GetReadyProvider(), nullptr);
    Frame(16);
    EXPECT_EQ(provider.requests, 2) << "the next frame requests again";
}

TEST_F(AdManagerTest, PausedOffOrUninitialisedRequestsNothing)
{
    manager.SetPaused(true);
    Frame(16);
    manager.SetPaused(false);
    manager.SetAdvertsOff(true);
    Frame(16);
    EXPECT_FALSE(manager.ShowLoadedAd());
    EXPECT_EQ(provider.requests, 0);

    // Set up like the fixture's manager except for Initialise, so the missing call alone explains
    // the refusals.
    AdManager fresh;
    fresh.GetRewardedProvider().SetScript("");
    fresh.AddProvider(&provider);
    fresh.SetPaused(false);
    fresh.Update();
    EXPECT_EQ(provider.requests, 0);
    EXPECT_FALSE(fresh.ShowLoadedAd());
    EXPECT_FALSE(fresh.IsAdAvailable());
}

TEST_F(AdManagerTest, ForcedProviderWinsAndRepeatingItKeepsTheLoadedAdvert)
{
    ScriptedProvider forced;
    manager.AddProvider(&forced);
    // The forced provider was added second, so a request reaching it comes from the forcing and
    // not from the order of adding.
    manager.SetForcedProvider(&forced);
    Frame(16);
    EXPECT_EQ(forced.requests, 1);
    EXPECT_EQ(provider.requests, 0);
    forced.answer = Provider::kLoaded;
    Frame(16);
    // Setting the same provider again leaves the loaded advert in place, while null below drops
    // it.
    manager.SetForcedProvider(&forced);
    EXPECT_EQ(manager.GetReadyProvider(), &forced);
    manager.SetForcedProvider(nullptr);
    EXPECT_EQ(manager.GetReadyProvider(), nullptr);
}

// Asked for an advert like any other, but never read or shown.
class RestApiProvider : public ThirdPartyRestApiProvider {
public:
    bool SupportsAdType(int32_t _kind) override { return _kind == 1; }
    void RequestAd(int32_t) override { ++requests; }
    void ShowDefault() override {}
    void Show() override { ADD_FAILURE() << "shown"; }
    int32_t GetState() override
    {
        // Answers loaded, so that a single read by the manager could make this provider ready;
        // staying pending then shows that the state was not followed.
        ++reads;
        return kLoaded;
    }
    int32_t requests = 0;
    int32_t reads = 0;
};

TEST_F(AdManagerTest, AProviderOverAWebInterfaceIsAskedButNeverFollowed)
{
    RestApiProvider rest;
    EXPECT_TRUE(IsInstanceOf<ThirdPartyProvider>(&rest));
    EXPECT_FALSE(IsInstanceOf<ThirdPartyExtensionProvider>(&rest));
    manager.AddProvider(&rest);
    manager.SetForcedProvider(&rest);
    // The first frame asks. The two after it would read the state or ask again if this provider
    // were treated like an extension provider.
    for (int frame = 0; frame < 3; ++frame)
        Frame(16);
    EXPECT_EQ(rest.requests, 1);
    EXPECT_EQ(rest.reads, 0);
    EXPECT_EQ(manager.GetPendingProvider(), &rest) << "it stays pending";
    EXPECT_EQ(manager.GetReadyProvider(), nullptr);
    EXPECT_EQ(provider.requests, 0);
}

TEST_F(AdManagerTest, SelectorTypesAndProviderLookup)
{
    ScriptedProvider second;
    manager.AddProvider(&second);
    // Replaces the selector 0 chosen in SetUp. With 3, the request after the first provider's
    // failure goes to the second one.
    manager.Initialise(3);
    EXPECT_EQ(manager.GetSelectorType(), 3);
    Frame(16);
    provider.answer = Provider::kFailed;
    Frame(16);
    while (manager.GetRetryDelayMs() > 0)
        Frame(100);
    Frame(16);
    EXPECT_EQ(second.requests, 1) << "round robin asks the providers in turn";
    // Both providers match this type, and the one added first is returned.
    EXPECT_EQ(manager.GetProvider<ThirdPartyExtensionProvider>(), &provider);
    manager.ClearProviders();
    EXPECT_EQ(manager.GetProvider<Provider>(), nullptr);
    // Clearing the providers drops their statistics as well.
    EXPECT_EQ(manager.GetStats().FindStats(&provider), nullptr);
}

TEST(AdManagerNewsFeeds, KeepsOnlyASanePictureOfANewsFeedAndEmptiesTheFeedOtherwise)
{
    using Fizzgrove::AdHelper;
    AdManager manager;
    // Only the opening bytes of a PNG and no picture that could be drawn, yet it is kept: the
    // check does not decode the image.
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
    // One byte over the limit, with the PNG bytes copied to the front, so that size is the only
    // reason to refuse it.
    std::vector<uint8_t> huge(AdManager::kMaxNewsPictureBytes + 1, 0);
    std::copy(png.begin(), png.end(), huge.begin());
    const std::vector<uint8_t> html = {'<', 'h', 't', 'm', 'l', '>'};
    struct Case {
        const char* what;
        int32_t adType;
        const std::vector<uint8_t>* bytes;
        bool kept;
    };
    const Case cases[] = {
        {"a PNG", AdHelper::eNewsFeedLiveOps, &png, true},
        {"over the size limit", AdHelper::eNewsFeedCpl, &huge, false},
        {"no picture", AdHelper::eNewsFeedXp, &html, false},
        {"no news feed", AdHelper::eLevelStartInterstitial, &png, false},
    };
    for (const Case& c : cases) {
        // A good picture first: a bad answer must not leave it behind.
        manager.SetNewsFeedPicture(c.adType, png.data(), png.size());
        const uint32_t before = manager.GetNewsFeedPictureVersion(c.adType);
        EXPECT_EQ(manager.SetNewsFeedPicture(c.adType, c.bytes->data(), c.bytes->size()), c.kept) << c.what;
        // For the interstitial type even the good picture set first is not kept, so the comparison
        // with the same PNG bytes has to fail.
        EXPECT_EQ(manager.GetNewsFeedPicture(c.adType) == *c.bytes, c.kept) << c.what;
        if (c.adType != AdHelper::eLevelStartInterstitial) {
            EXPECT_EQ(manager.GetNewsFeedPicture(c.adType).empty(), !c.kept) << c.what;
            EXPECT_NE(manager.GetNewsFeedPictureVersion(c.adType), before) << c.what << ": its views load again";
        }
    }
}

} // namespace
} // namespace Kelvane::Engine::Adverts
