/*
 * Drives ad requesters against a local backend and checks both sides: the form fields that arrive
 * there, and the states, ads and tracking results that come back. A fetch ends in READY or FAILED,
 * and what it leaves behind, such as a pending passback or a counted direct ad, shows up in the
 * next request. Answers arrive asynchronously, so a test settles or pumps before it checks
 * anything. Cases that depend on environment variables are disabled tests, which the
 * RequesterProcesses tests run in child processes so that the changes do not leak into other
 * tests.
 */
#include "platform/device/Advertising.h"
#include "zcs/ads/tests/AdsCloudFixture.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace zcs::ads {
namespace {

using testing::AdsRequest;
using testing::Fields;
using Strings = std::vector<std::string>;

// Without a display here no requester reads a user agent (WebViewUserAgentTest has one).
class RequesterTest : public testing::AdsCloudFixture {};

// Runs in processes of their own (see RequesterProcesses), with the settings given.
class RequesterChild : public testing::AdsCloudFixture {};

TEST_F(RequesterTest, ADirectAdIsReadyAndItsPassbackGoesWithTheNextFetch)
{
    // A passback that would add fields if it were pasted into the form.
    const std::string passback = "P&ps=false&cad=x y%";
    setFixtures("p", R"([{"type":"image","adId":"A1","category":"direct-ad","passback":"P&ps=false&cad=x y%","rewardable":true},
                         {"type":"image","adId":"A2"}, {"type":"image","adId":"A3"}])");
    auto requester = makeRequester("p");
    requester->fetch(320, 50, false, false, {"c1", "c2"});
    requester->fetch(320, 50, false, false, {});
    EXPECT_EQ(settle(*requester), AdRequester::READY);
    ASSERT_TRUE(waitForRequests(1));
    // Gives a wrongly sent second request time to arrive. Without this wait, the count of one
    // could pass too early.
    pumpFor(std::chrono::milliseconds(100));
    std::vector<AdsRequest> sent = requests();
    ASSERT_EQ(sent.size(), 1u) << "the second fetch while the first was out sent nothing";
    EXPECT_EQ(sent[0].path, "/ads/1.0/ad");
    const Strings names = sent[0].names();
    const Strings expected = {"did", "mn", "sw", "sh"};
    // Only the first four names are compared, so these must lead the form in this order while the
    // later fields are checked by name.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), names.begin()));
    EXPECT_EQ(sent[0].all("sdk"), Strings{"4.7.0"});
    EXPECT_EQ(sent[0].all("ia"), Strings{""});
    EXPECT_EQ(sent[0].all("si"), Strings{"1"});
    EXPECT_EQ(sent[0].all("ctx"), Strings{"p"});
    EXPECT_EQ(sent[0].all("vw"), Strings{"320"});
    EXPECT_EQ(sent[0].all("vh"), Strings{"50"});
    EXPECT_EQ(sent[0].all("cad"), (Strings{"c1", "c2"}));
    EXPECT_TRUE(sent[0].all("pi").empty());
    EXPECT_TRUE(sent[0].all("ps").empty());
    ASSERT_EQ(sent[0].all("cs").size(), 1u) << "the device's parameters were merged";
    EXPECT_NE(sent[0].all("cs")[0].find("\"ppi\""), std::string::npos);

    ASSERT_FALSE(m_states.empty());
    // Refers into m_states, so it is read before the next fetch adds states.
    const AdRequester::AdMap& ad = m_states.back().second;
    EXPECT_EQ(ad.at("adId"), "A1");
    EXPECT_EQ(ad.at("rewardable"), "true") << "non-text members as JSON text";
    EXPECT_EQ(requester->getPendingPassback(), passback);

    requester->fetch(0, 0, true, true, {});
    EXPECT_EQ(settle(*requester), AdRequester::READY);
    requester->fetch(320, 0, false, false, {});
    EXPECT_EQ(settle(*requester), AdRequester::READY);
    ASSERT_TRUE(waitForRequests(3));
    sent = requests();
    // The passback must arrive as one field, with its &, = and % intact. Pasted in unescaped, it
    // would have split into extra ps and cad fields.
    EXPECT_EQ(sent[1].all("pi"), Strings{passback});
    EXPECT_EQ(sent[1].all("ps"), Strings{"true"});
    EXPECT_TRUE(sent[1].all("cad").empty());
    EXPECT_EQ(sent[1].all("si"), Strings{"2"}) << "one direct ad was counted";
    EXPECT_EQ(sent[1].fields.back().first, "ps") << "no view size, no cached ids";
    // The view size is sent as a pair or not at all: 320 x 0 drops the width as well.
    EXPECT_TRUE(sent[2].all("vw").empty()) << "a width without a height";
    EXPECT_TRUE(sent[2].all("vh").empty());
}

TEST_F(RequesterTest, AnAnswerWithoutAnAdFailsWithItsMembersAndDropsThePendingPassback)
{
    setFixtures("p", R"([{"nextAvailableSeconds":30}])");
    auto requester = makeRequester("p");
    requester->setPendingPassback("X");
    requester->fetch(0, 0, false, false, {});
    EXPECT_EQ(settle(*requester), AdRequester::FAILED);
    // The answer's members are handed on even though the fetch failed, so the caller still learns
    // when to try again.
    EXPECT_EQ(m_states.back().second, (AdRequester::AdMap{{"nextAvailableSeconds", "30"}}));
    EXPECT_EQ(requester->getPendingPassback(), "");
    ASSERT_TRUE(waitForRequests(1));
    // The first request of the test above had no pending passback and so no ps at all. Here X is
    // pending and the field is sent, even though its value is false.
    EXPECT_EQ(requests()[0].all("ps"), Strings{"false"}) << "a pending passback sends ps";
}

TEST_F(RequesterTest, BadAnswersFailTheFetchAndTheNextOneWorks)
{
    // Covers text that is not JSON, JSON of the wrong shape, members of the wrong type, a number
    // too large for a double, and an error status with an otherwise usable body.
    const struct {
        int status;
        const char* body;
    } answers[] = {
        {200, "<html>not json</html>"},
        {200, "[1, 2]"},
        {200, R"({"type": 5})"},
        {200, R"({"type": "image", "passback": {"x": 1}})"},
        {200, R"({"type": "image", "nextAvailableSeconds": 1e999})"},
        {503, R"({"type": "image"})"},
    };
    auto requester = makeRequester("p");
    for (const auto& answer : answers) {
        // The loop variable hides the fixture's answer(), hence this->. Each fault is used up by
        // the one fetch that follows it.
        backend().addFault("/ads/1.0/ad", this->answer(answer.status, answer.body));
        requester->fetch(0, 0, false, false, {});
        EXPECT_EQ(settle(*requester), AdRequester::FAILED) << answer.body;
        EXPECT_TRUE(m_states.back().second.empty()) << answer.body;
    }
    EXPECT_EQ(logged("p failed: ").size(), std::size(answers));

    // Numbers out of range count as not sent; the ad stands.
    setFixtures("p", R"([{"type":"image","nextAvailableSeconds":-5,"configCounter":99999999999,"unseenAds":"7"}])");
    // -5 is negative and 99999999999 is above the 32-bit limit of 2147483647, so both members are
    // left out of the ad. The text "7" is kept as it came.
    requester->fetch(0, 0, false, false, {});
    EXPECT_EQ(settle(*requester), AdRequester::READY);
    EXPECT_EQ(m_states.back().second, (AdRequester::AdMap{{"type", "image"}, {"unseenAds", "7"}}));
}

TEST_F(RequesterTest, TrackingEventsSendTheirFieldsAndReadTheUnseenCount)
{
    auto requester = makeRequester("p");
    requester->sendImpressionImage("", 3);
    requester->sendImpressionImage("A", -1);
    // Waiting here keeps the first answer ahead of the change to the backend's count; otherwise it
    // might already report 3 instead of -1.
    ASSERT_TRUE(pumpUntil([&] { return m_tracking.size() == 1; }));
    ASSERT_TRUE(backend().client()->Put("/_control/ads/unseenAds", R"({"unseenAds": 3})", "application/json"));
    // Zero is a real count and is sent as unseenAds, whereas the -1 above means no count and
    // leaves the field out.
    requester->sendImpressionImage("A", 0);
    ASSERT_TRUE(pumpUntil([&] { return m_tracking.size() == 2; }));
    backend().addFault("/ads/1.0/track/link", answer(500, "<html><body>Server error</body></html>"));
    requester->sendClickImage("F");
    ASSERT_TRUE(pumpUntil([&] { return m_tracking.size() == 3; }));
    EXPECT_EQ(m_tracking, (Strings{"track/image ok -1", "track/image ok 3", "track/link ok -1"}))
        << "the empty id sent nothing; an error page is success without a count";

    requester->sendHide("A", 1);
    requester->sendClickImage("L");
    requester->sendImpressionVideo("A", 100);
    requester->sendClickVideo("L", 40);
    requester->sendReady("A", 1200);
    requester->sendShow("A");
    // Three results are already in and six more events were just sent, which makes 9.
    ASSERT_TRUE(pumpUntil([&] { return m_tracking.size() == 9; }));
    const struct {
        const char* path;
        Fields fields;
    } expected[] = {
        {"/ads/1.0/track/image", {{"ctx", "p"}, {"did", ""}, {"adId", "A"}}},
        {"/ads/1.0/track/image", {{"ctx", "p"}, {"did", ""}, {"adId", "A"}, {"unseenAds", "0"}}},
        {"/ads/1.0/track/close", {{"ctx", "p"}, {"did", ""}, {"adId", "A"}, {"dt", "1"}}},
        {"/ads/1.0/track/link", {{"ctx", "p"}, {"did", ""}, {"linkId", "L"}}},
        {"/ads/1.0/track/video", {{"ctx", "p"}, {"did", ""}, {"adId", "A"}, {"percentComplete", "100"}}},
        {"/ads/1.0/track/link", {{"ctx", "p"}, {"did", ""}, {"linkId", "L"}, {"percentComplete", "40"}}},
        {"/ads/1.0/track/ready", {{"ctx", "p"}, {"did", ""}, {"adId", "A"}, {"dt", "1200"}}},
        {"/ads/1.0/track/start", {{"ctx", "p"}, {"did", ""}, {"adId", "A"}}},
    };
    std::vector<AdsRequest> sent = requests();
    // The faulted click never reached the endpoint; the others may arrive in any order.
    auto text = [](const std::string& _path, Fields _fields) {
        std::string line = _path;
        for (const auto& [name, value] : _fields)
            line += " " + name + "=" + (name == "did" ? "" : value);
        return line;
    };
    // Multisets ignore the order of arrival but still count repeats, so an event sent twice would
    // show.
    std::multiset<std::string> want, got;
    for (const auto& item : expected)
        want.insert(text(item.path, item.fields));
    for (const AdsRequest& request : sent) {
        // The last two fields, cs and sdk, are cut off here and checked on their own below.
        Fields front(request.fields.begin(), request.fields.end() - 2);
        got.insert(text(request.path, front));
        EXPECT_EQ(request.fields[1].second.size(), 40u) << "the device identifier";
        EXPECT_EQ(request.fields.end()[-2].first, "cs");
        EXPECT_NE(request.fields.end()[-2].second.find("\"width\""), std::string::npos);
        EXPECT_EQ(request.fields.back(), (std::pair<std::string, std::string>{"sdk", "4.7.0"}));
    }
    EXPECT_EQ(got, want);
}

// Without a display no user agent can be read.
TEST_F(RequesterChild, DISABLED_SendsNoUserAgentWithoutAWebView)
{
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    auto first = makeRequester("p");
    auto second = makeRequester("q");
    EXPECT_EQ(AdRequester::userAgentHeader(), "");
    second->sendShow("A");
    ASSERT_TRUE(waitForRequests(1));
    // The header must be absent altogether; an empty one would give an empty string, not nullopt.
    EXPECT_EQ(requests()[0].userAgent, std::nullopt);
}

// The ad request's device parameters carry what the platform answers.
TEST_F(RequesterChild, DISABLED_SendsThePlatformsAdvertisingIdentifier)
{
    ::setenv("KELVANE_ADVERTISING_ID", std::getenv("ADS_TEST_ID"), 1);
    ::setenv("KELVANE_AD_TRACKING", std::getenv("ADS_TEST_TRACKING"), 1);
    // The settings are in place before the requester exists, so they hold whenever the platform
    // reads them. The ADS_TEST_ variables come from the parent test; without them getenv returns
    // null, which setenv cannot take.
    auto requester = makeRequester("p");
    requester->fetch(0, 0, false, false, {});
    // The outcome does not matter, since only the request that was sent is examined.
    settle(*requester);
    ASSERT_TRUE(waitForRequests(1));
    const util::JSON custom = util::JSON::parse(requests()[0].all("cs").at(0));
    EXPECT_EQ(custom.getString("advertisingId"), std::getenv("ADS_TEST_EXPECTED_ID"));
    EXPECT_EQ(custom.getString("advertisingTracking"), std::getenv("ADS_TEST_EXPECTED_TRACKING"));
}

// Runs one test in a process of its own and blocks until it ends. Returns its exit code, which is
// 0 when the test passed, or -1 when the process could not be started or was ended by a signal.
int runChild(const std::string& _test, const std::vector<std::string>& _variables)
{
    const pid_t child = spawnTestProcess(_test, _variables);
    if (child <= 0)
        return -1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RequesterProcesses, WithoutAWebViewRequestsCarryNoUserAgent)
{
    EXPECT_EQ(runChild("RequesterChild.DISABLED_SendsNoUserAgentWithoutAWebView", {}), 0);
}

TEST(RequesterProcesses, TheAdvertisingIdentifierIsZerosWhileTrackingIsOff)
{
    // The same identifier is set in all three cases, so the zeros can only come from the tracking
    // setting. An empty setting counts as off.
    const std::string id = "6D92078A-8246-4BA4-AE5B-76104861E7DC";
    const struct {
        const char* tracking;
        std::string expected;
        const char* expectedTracking;
    } cases[] = {{"off", Kelvane::Platform::kZeroAdvertisingIdentifier, "false"},
                 {"", Kelvane::Platform::kZeroAdvertisingIdentifier, "false"},
                 {"on", id, "true"}};
    for (const auto& item : cases)
        EXPECT_EQ(runChild("RequesterChild.DISABLED_SendsThePlatformsAdvertisingIdentifier",
                           {"ADS_TEST_ID=" + id, std::string("ADS_TEST_TRACKING=") + item.tracking,
                            "ADS_TEST_EXPECTED_ID=" + item.expected,
                            std::string("ADS_TEST_EXPECTED_TRACKING=") + item.expectedTracking}),
                  0)
            << item.tracking;
}

} // namespace
} // namespace zcs::ads
