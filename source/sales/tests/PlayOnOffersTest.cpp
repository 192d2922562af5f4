// The continue offers read from the remote settings and the one chosen for the running level.
#include "source/sales/PlayOnOffers.h"

#include <gtest/gtest.h>
#include <json/json.h>

using namespace Kelvane::Fizzgrove;

namespace {

// The running level as the offers see it.
struct Level : IPlayOnLevelCB {
    int32_t popped = 0;
    int32_t target = 100;
    int32_t losses = 0;
    bool bought = false;
    int32_t videos = 0;
    int32_t GetBubblesPopped() override { return popped; }
    int32_t GetPopTarget() override { return target; }
    int32_t GetLossCount() override { return losses; }
    bool IsOfferBought() override { return bought; }
    void MarkOfferBought() override { bought = true; }
    int32_t GetVideoContinuesToday() override { return videos; }
};

Json::Value Settings(const char* _text)
{
    Json::Value root;
    // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and this
    // function has one to return.
    EXPECT_TRUE(Json::Reader().parse(_text, root)) << _text;
    return root;
}

class PlayOnOffersTest : public testing::Test {
protected:
    // The offers reach the level through this static pointer to a member of the fixture, so
    // TearDown has to clear it before the fixture is destroyed.
    void SetUp() override { PlayOnOffers::s_level = &m_level; }
    void TearDown() override
    {
        PlayOnOffers::s_level = nullptr;
        // Parsing a null value puts the shared instance back to its defaults, so settings of one
        // test do not reach the next.
        PlayOnOffers::GetInstance().ParseRemoteSettings(Json::Value());
    }
    Level m_level;
};

TEST_F(PlayOnOffersTest, WithoutSettingsTheDefaultsApply)
{
    PlayOnOffers& offers = PlayOnOffers::GetInstance();
    offers.ParseRemoteSettings(Json::Value());
    EXPECT_EQ(offers.GetVideoOfferDailyLimit(), 1);
    const auto video = offers.GetBubbleOffer(true);
    EXPECT_FALSE(video->m_costsGold);
    EXPECT_EQ(video->m_adPlacement, PlayOnOffers::kVideoAdType);
    EXPECT_EQ(video->m_bonus, 5);
    // One video reaches the limit of 1, so the same call with true now gives an offer for gold.
    m_level.videos = 1;
    for (const auto& [offer, bonus] : {std::pair{offers.GetBubbleOffer(true), 5}, {offers.GetTimeOffer(false), 20},
                                       {offers.GetInfiniteLevelOffer(), 5}}) {
        EXPECT_TRUE(offer->m_costsGold);
        EXPECT_EQ(offer->m_bonus, bonus);
        EXPECT_EQ(offer->m_boost, 7);
        EXPECT_EQ(offer->m_cost, 12);
    }
}

TEST_F(PlayOnOffersTest, TheChoiceFollowsVideoEarlyBoughtAndLossesInThatOrder)
{
    PlayOnOffers& offers = PlayOnOffers::GetInstance();
    // The five bonuses differ, so the bonus alone tells which offer was chosen.
    offers.ParseRemoteSettings(Settings(R"({"play_on_offers": {
        "bubble_offers": [{"bonus": 5, "cost": 10, "boost": "fireball"}, {"bonus": 6, "cost": 20, "boost": "colourCrush"},
                          {"bonus": 7, "cost": 30, "boost": "eagleEye"}],
        "early_bubble_offer": {"bonus": 3, "cost": 4, "boost": "none"},
        "video_bubble_offer": {"bonus": 9, "cost": 50, "boost": "rainbowBubble"},
        "video_offer_daily_limit": 2}})"));
    // Precedence is video, early, bought, losses. A loss count of 1 is index 1 and gives bonus 6;
    // 9 is past the three offers and gives the last, 7. The early limit is strict: 49 of 100 is
    // early, 50 of 100 is not.
    const struct {
        int32_t videos, popped, target, losses;
        bool bought, allowVideo;
        int32_t bonus;
        const char* why;
    } cases[] = {
        {1, 0, 100, 0, false, true, 9, "a video under the daily limit"},
        {2, 0, 100, 0, false, true, 3, "the limit reached: the early offer below half the target"},
        {0, 49, 100, 0, false, false, 3, "video not allowed; 0.49 of the target"},
        {2, 50, 100, 0, false, true, 5, "0.5 of the target is no longer early"},
        {2, 10, 0, 1, false, true, 6, "no pop target: no early offer and no division by 0"},
        {2, 60, 100, 1, false, true, 6, "the offer at the loss count"},
        {2, 60, 100, 9, false, true, 7, "past the end: the last offer"},
        {2, 60, 100, 0, true, true, 7, "a continue bought on the level: the last offer"},
        {2, 10, 100, 0, true, true, 3, "the early offer comes before the bought rule"},
    };
    for (const auto& each : cases) {
        // Assigned in place, so s_level keeps pointing at it; fresh values keep one row from
        // leaking into the next.
        m_level = Level{};
        m_level.videos = each.videos;
        m_level.popped = each.popped;
        m_level.target = each.target;
        m_level.losses = each.losses;
        m_level.bought = each.bought;
        EXPECT_EQ(offers.GetBubbleOffer(each.allowVideo)->m_bonus, each.bonus) << each.why;
    }
    // The remote video offer stays a free video whatever its "cost" says.
    m_level = Level{};
    // The fresh level has 0 videos against the limit of 2, so this is the video offer, whose
    // configured cost of 50 is expected as 0.
    const auto video = offers.GetBubbleOffer(true);
    EXPECT_FALSE(video->m_costsGold);
    EXPECT_EQ(video->m_cost, 0);
    EXPECT_EQ(video->m_adPlacement, PlayOnOffers::kVideoAdType);
    // Boost names: the two spellings of the rainbow bubble and the crusher, and an unknown one.
    m_level = Level{};
    m_level.videos = 2;
    // All 100 of 100 popped rules out the early offer, 2 videos the video one, and 1 loss picks
    // the second bubble offer, whose colourCrush is 5.
    m_level.popped = 100;
    m_level.losses = 1;
    EXPECT_EQ(offers.GetBubbleOffer(true)->m_boost, 5);
    EXPECT_EQ(PlayOnOffer::BoostFromName("rainbow"), 7);
    EXPECT_EQ(PlayOnOffer::BoostFromName("crusher"), 5);
    EXPECT_EQ(PlayOnOffer::BoostFromName("eagleEye"), 8);
    EXPECT_EQ(PlayOnOffer::BoostFromName("none"), 0);
    // Time offers keep their defaults when the settings give none; marking goes to the level.
    EXPECT_EQ(offers.GetTimeOffer(false)->m_bonus, 20);
    // The flag is false since the level was last replaced, so the true below comes from this call
    // through s_level.
    offers.MarkOfferBoughtOnLevel();
    EXPECT_TRUE(m_level.bought);
}

TEST_F(PlayOnOffersTest, MalformedSettingsKeepTheDefaults)
{
    PlayOnOffers& offers = PlayOnOffers::GetInstance();
    offers.ParseRemoteSettings(Settings(R"({"play_on_offers": {"bubble_offers": [], "time_offers": "many",
        "video_offer_daily_limit": "two", "early_bubble_offer": 4}})"));
    // One video uses up the default limit of 1, and 0 pops of 100 would qualify for an early offer
    // if the 4 had been taken as one.
    m_level.videos = 1;
    m_level.popped = 0;
    EXPECT_EQ(offers.GetVideoOfferDailyLimit(), 1);
    EXPECT_EQ(offers.GetBubbleOffer(true)->m_bonus, 5) << "no early offer from a number";
    EXPECT_EQ(offers.GetTimeOffer(true)->m_bonus, 20);
    // Here the list is not empty, so the entry replaces the default: its text bonus reads as 0 and
    // the cost of 3 is kept. A bad field does not discard the entry.
    offers.ParseRemoteSettings(Settings(R"({"play_on_offers": {"bubble_offers": [{"bonus": "x", "cost": 3}]}})"));
    EXPECT_EQ(offers.GetBubbleOffer(true)->m_bonus, 0);
    EXPECT_EQ(offers.GetBubbleOffer(true)->m_cost, 3);
}

} // namespace
