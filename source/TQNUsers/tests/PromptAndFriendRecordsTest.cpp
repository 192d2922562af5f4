// The prompt records (terms, rating, social page) read from old, edited or cloud
// copies, and the invitable-friend records read from the social graph's answers.
#include "source/TQNUsers/tests/ProfileTesting.h"

#include "source/TQNUsers/InvitableFriend.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove {
namespace {

using Testing::Parse;

// Adds one unloaded player to the fixture. As a member of the derived type it is built after the
// world and folders and destroyed before them.
struct PromptRecords : Testing::ProfileFixture {
    std::unique_ptr<TQNPlayer> player = NewPlayer();
};

// A merge takes the larger version, and only from a real number. A missing, null or text value
// leaves the 4 alone, even the text "9", which would be larger if converted.
TEST_F(PromptRecords, TheTermsVersionOnlyGrowsThroughAMerge)
{
    const struct {
        const char* cloud;
        uint32_t expected;
    } cases[] = {
        {R"({"lastTermsAcknowledgement": 2})", 4},
        {R"({})", 4},
        {R"({"lastTermsAcknowledgement": "9"})", 4},
        {R"({"lastTermsAcknowledgement": null})", 4},
        {R"({"lastTermsAcknowledgement": 7})", 7},
    };
    for (const auto& [cloud, expected] : cases) {
        // A new record for each case, so that the 7 accepted in one cannot affect another.
        GDPRSaveData record;
        record.lastTermsAcknowledgement = 4;
        record.Merge(Parse(cloud));
        EXPECT_EQ(record.lastTermsAcknowledgement, expected) << cloud;
    }
}

// Single fields and the version list follow different rules: a field of the wrong type falls back
// to its default, while the list is only ever added to.
TEST_F(PromptRecords, MistypedFieldsReadAsDefaultsAndAListThatIsNoArrayKeepsTheList)
{
    RateAppData rate;
    rate.AddVersionSeen("1.0.0");
    rate.AddVersionSeen("1.1.0");
    // Seen before, so it is not added again and the list keeps the order of first sight.
    rate.AddVersionSeen("1.0.0");
    EXPECT_EQ(rate.versionsSeenSinceRated, (std::vector<Engine::String>{"1.0.0", "1.1.0"}));

    // The text "3" is not read as a count and the number 12 is not read as a version, but true
    // becomes 1. The list is given as plain text and is left as it was.
    rate.ReadJson(Parse(R"({"shownCount": "3", "lastShownAtTimestamp": 1700000000, "lastShownAtLevel": true,
                            "lastRatedOnVersion": 12, "versionsSeenSinceRated": "1.2.0"})"));
    EXPECT_EQ(rate.shownCount, 0u);
    EXPECT_EQ(rate.lastShownAtTimestamp, 1700000000u);
    EXPECT_EQ(rate.lastShownAtLevel, 1u) << "a boolean counts as a number";
    EXPECT_EQ(rate.lastRatedOnVersion, "");
    EXPECT_EQ(rate.versionsSeenSinceRated, (std::vector<Engine::String>{"1.0.0", "1.1.0"}));
    // An array appends what is new, each once.
    rate.ReadJson(Parse(R"({"versionsSeenSinceRated": ["1.1.0", 5, "1.2.0", "1.2.0"]})"));
    EXPECT_EQ(rate.versionsSeenSinceRated, (std::vector<Engine::String>{"1.0.0", "1.1.0", "1.2.0"}));

    SendToFacebookComponent page;
    // Set first, so that the result below shows a mistyped value clearing an earlier like and not
    // just a field that was never set.
    page.SetClickedLike();
    page.ReadJson(Parse(R"({"lastShownTimestamp": 5, "timesShown": -2, "hasClickedLike": 1})"));
    EXPECT_EQ(page.lastShownTimestamp, 5u);
    EXPECT_EQ(page.timesShown, 0u) << "a negative count is clamped";
    EXPECT_FALSE(page.hasClickedLike) << "only a JSON boolean is a like";
}

TEST_F(PromptRecords, AProfileFromBeforeTheRatePromptReadsDefaults)
{
    Testing::FillEverything(*player);
    // Gives the record non-default values in the same player that reads the old copy, so the
    // defaults below prove that a missing record is reset and not left over.
    player->GetRateAppData().SetRated("1.0.0");
    player->GetRateAppData().AddVersionSeen("1.1.0");
    Json::Value old;
    player->Serialise(old);
    old.removeMember("rateAppData");
    player->Deserialise(old);
    const RateAppData& rate = player->GetRateAppData();
    EXPECT_EQ(rate.shownCount, 0u);
    EXPECT_EQ(rate.lastShownAtTimestamp, 0u);
    EXPECT_EQ(rate.lastShownAtLevel, 0u);
    EXPECT_EQ(rate.lastRatedOnVersion, "");
    EXPECT_TRUE(rate.versionsSeenSinceRated.empty());
    EXPECT_EQ(player->GetGDPRSaveData().lastTermsAcknowledgement, 2u) << "the other records still read";
}

// Rating and social page records belong to the device's own profile: a merge ignores the cloud's
// copy even when its counts and times are higher.
TEST_F(PromptRecords, ACloudCopyNeverChangesTheRateOrSocialPageRecords)
{
    RateAppData& rate = player->GetRateAppData();
    rate.RecordShown(1700000000, 12);
    rate.SetRated("1.0.0");
    rate.AddVersionSeen("1.1.0");
    player->GetSendToFacebook().RecordShown();
    const std::string before = Saved(*player);

    Json::Value cloud;
    // Starting from the player's own text makes the cloud copy complete and equal apart from the
    // two records replaced below.
    player->Serialise(cloud);
    cloud["rateAppData"] = Parse(R"({"shownCount": 9, "lastShownAtTimestamp": 1800000000, "lastShownAtLevel": 90,
                                     "lastRatedOnVersion": "2.0.0", "versionsSeenSinceRated": ["2.1.0"]})");
    cloud["SendToFacebookData"] = Parse(R"({"lastShownTimestamp": 1800000000, "timesShown": 7, "hasClickedLike": true})");
    player->MergeCloudCopy(cloud);
    Json::Value after = Parse(Saved(*player));
    Json::Value expected = Parse(before);
    // Only these two records are compared, since a merge may change others.
    EXPECT_EQ(after["rateAppData"], expected["rateAppData"]);
    EXPECT_EQ(after["SendToFacebookData"], expected["SendToFacebookData"]);
}

TEST(InvitableFriends, ReadTheGraphsFriendAndKeepWhatAMissingMemberDoesNotName)
{
    InvitableFriend record;
    record.Deserialise(Parse(R"({"id": "AVk1", "first_name": "Ada", "last_name": "Lind",
                                 "picture": {"data": {"url": "https://graph.example/p/1.jpg"}}})"));
    EXPECT_EQ(record.id, "AVk1");
    EXPECT_EQ(record.firstName, "Ada");
    EXPECT_EQ(record.lastName, "Lind");
    EXPECT_EQ(record.picture.url, "https://graph.example/p/1.jpg");
    EXPECT_FALSE(record.picture.isSilhouette);

    // Without "picture" (or with one that is no object) the picture stays; a
    // missing or mistyped name empties it.
    record.picture.isSilhouette = true;
    record.ReadJson(Parse(R"({"id": "AVk2", "last_name": 4})"));
    EXPECT_EQ(record.picture.url, "https://graph.example/p/1.jpg");
    EXPECT_TRUE(record.picture.isSilhouette);
    EXPECT_EQ(record.id, "AVk2");
    EXPECT_EQ(record.firstName, "");
    EXPECT_EQ(record.lastName, "");
    record.ReadJson(Parse(R"({"picture": null})"));
    EXPECT_EQ(record.picture.url, "https://graph.example/p/1.jpg");

    // A picture without "data" is reset; with "data" it reads its two members.
    record.ReadJson(Parse(R"({"picture": {}})"));
    EXPECT_EQ(record.picture.url, "");
    EXPECT_FALSE(record.picture.isSilhouette);
    // The address is missing from "data" and reads as empty, while the flag is taken from it.
    record.ReadJson(Parse(R"({"picture": {"data": {"is_silhouette": true}}})"));
    EXPECT_EQ(record.picture.url, "");
    EXPECT_TRUE(record.picture.isSilhouette);

    // Deserialise starts from an empty record.
    record.Deserialise(Parse(R"({"first_name": "Bo"})"));
    EXPECT_EQ(record.firstName, "Bo");
    EXPECT_EQ(record.picture.url, "");
    EXPECT_FALSE(record.picture.isSilhouette);
}

} // namespace
} // namespace Kelvane::Fizzgrove
