/*
 * Drives the selectors with stub providers and a real statistics object, with no adverts involved.
 * Each test reports shows, failures and loads by hand, then checks which provider comes next. The
 * steps within a test build on each other, since counts, cool-downs and turns carry over from one
 * selection to the next.
 */
#include "engine/Adverts/Provider.h"
#include "engine/Adverts/ProviderStatsSystem.h"
#include "engine/Adverts/ThirdPartyAdSelectors.h"

#include <gtest/gtest.h>

#include <memory>

namespace Kelvane::Engine::Adverts {
namespace {

// A provider with chosen weight and priority. It sets the protected fields directly, as the base
// class offers only getters for them.
class WeightedProvider : public ThirdPartyExtensionProvider {
public:
    WeightedProvider(int32_t _weight, int32_t _priority)
    {
        m_weight = _weight;
        m_priority = _priority;
    }
    bool SupportsAdType(int32_t) override { return true; }
    void RequestAd(int32_t) override {}
    void ShowDefault() override {}
    void Show() override {}
    int32_t GetState() override { return kIdle; }
};

// Owns the providers and hands out raw pointers in the order of the list, so an index in a test
// matches a position in the braces. Passing false for the records leaves the statistics empty,
// which the weighted selector treats as exclusion.
struct Fixture {
    explicit Fixture(std::initializer_list<std::pair<int32_t, int32_t>> _weightsAndPriorities, bool _records = true)
    {
        for (auto [weight, priority] : _weightsAndPriorities) {
            owned.push_back(std::make_unique<WeightedProvider>(weight, priority));
            providers.push_back(owned.back().get());
            if (_records)
                stats.AddProvider(owned.back().get());
        }
    }
    std::vector<std::unique_ptr<WeightedProvider>> owned;
    std::vector<Provider*> providers;
    ProviderStatsSystem stats;
};

TEST(ThirdPartyAdSelectors, WeightedFollowsSharesOfShows)
{
    Fixture f({{3, 0}, {1, 0}});
    ThirdPartyAdSelectorWeighted selector;
    selector.SetProviders(f.providers, &f.stats);
    EXPECT_EQ(selector.SelectProvider(), f.providers[0]) << "no shows yet: the heaviest";
    // Three shows out of three put the first provider over its 0.75 share.
    for (int i = 0; i < 3; ++i)
        f.stats.OnShown(f.providers[0]);
    EXPECT_EQ(selector.SelectProvider(), f.providers[1]) << "0.75 - 1 against 0.25 - 0";
    f.stats.OnShown(f.providers[1]);
    EXPECT_EQ(selector.SelectProvider(), f.providers[0]) << "0.75 - 0.75 ties 0.25 - 0.25: the earlier wins";

    f.stats.OnFailed(f.providers[0]);
    EXPECT_EQ(selector.SelectProvider(), f.providers[1]) << "the last failed provider sits out";
    // The load sets the streak to 0, so the first provider is included again although it is still
    // the last failed. Both scores are 0 and the earlier one wins.
    f.stats.OnLoaded(f.providers[1]);
    EXPECT_EQ(selector.SelectProvider(), f.providers[0]) << "a load ends the streak";
}

TEST(ThirdPartyAdSelectors, WeightedEdgeCases)
{
    ThirdPartyAdSelectorWeighted selector;
    EXPECT_EQ(selector.SelectProvider(), nullptr);

    Fixture zero({{0, 0}, {0, 0}});
    selector.SetProviders(zero.providers, &zero.stats);
    // One show is needed to reach the scoring branch, where 0 / 0 gives shares that are not
    // numbers.
    zero.stats.OnShown(zero.providers[1]);
    EXPECT_EQ(selector.SelectProvider(), zero.providers[0]) << "no weights: the first, never null";

    Fixture unrecorded({{1, 0}, {1, 0}});
    // No shows are reported here, so this goes through the choice by weight and finds both entries
    // excluded.
    ProviderStatsSystem partial;
    partial.AddProvider(unrecorded.providers[0]);
    partial.OnFailed(unrecorded.providers[0]);
    selector.SetProviders(unrecorded.providers, &partial);
    EXPECT_EQ(selector.SelectProvider(), nullptr) << "failed last, and the other has no record";

    // Has no record either, but a single entry is returned before exclusion is looked at.
    Fixture single({{0, 0}}, false);
    selector.SetProviders(single.providers, &single.stats);
    EXPECT_EQ(selector.SelectProvider(), single.providers[0]) << "one provider serves whatever its record";
}

TEST(ThirdPartyAdSelectors, PriorityCoolsDownTheFailedProvider)
{
    Fixture f({{0, 1}, {0, 5}});
    ThirdPartyAdSelectorPriority selector;
    selector.SetProviders(f.providers, &f.stats);
    EXPECT_EQ(selector.SelectProvider(), f.providers[1]) << "highest priority first";

    f.stats.OnFailed(f.providers[1]);
    // This selection is what starts the 30000 ms for the failed provider.
    EXPECT_EQ(selector.SelectProvider(), f.providers[0]);
    // The streak has to end before time passes, or the next selection would start the cool-down
    // again.
    f.stats.OnLoaded(f.providers[0]);
    selector.Update(29999.9f);
    EXPECT_EQ(selector.SelectProvider(), f.providers[0]) << "1 ms of the cool-down is left";
    selector.Update(1.0f);
    EXPECT_EQ(selector.SelectProvider(), f.providers[1]) << "cooled down after 30000 ms";

    f.stats.OnFailed(f.providers[1]);
    EXPECT_EQ(selector.SelectProvider(), f.providers[0]);
    // Now both are marked: the provider of priority 5 from the selection before, and this one by
    // the next. The sorted list starts with priority 5, so that one is released.
    f.stats.OnFailed(f.providers[0]);
    EXPECT_EQ(selector.SelectProvider(), f.providers[1]) << "all cooling down: the first entry, cleared";
}

TEST(ThirdPartyAdSelectors, RoundRobinTakesTurnsAndRestarts)
{
    Fixture f({{0, 0}, {0, 0}, {0, 0}});
    ThirdPartyAdSelectorRoundRobin selector;
    EXPECT_EQ(selector.SelectProvider(), nullptr);
    selector.SetProviders(f.providers, &f.stats);
    for (Provider* expected : {f.providers[0], f.providers[1], f.providers[2], f.providers[0], f.providers[1]})
        EXPECT_EQ(selector.SelectProvider(), expected);
    // After five picks the third provider would be next; setting the list again returns to the
    // first.
    selector.SetProviders(f.providers, &f.stats);
    EXPECT_EQ(selector.SelectProvider(), f.providers[0]);
}

} // namespace
} // namespace Kelvane::Engine::Adverts
