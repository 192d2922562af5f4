/*
 * Follows analytics events from the kit's queue through the cloud analytics to the test backend
 * and reads back what arrived. While online, a frame takes one event off the queue, which is sent
 * on if the backend is attached and dropped if not. The cloud side uploads in batches, so the
 * tests log filler behind the event they wait for.
 */
#include "crosslane/Hivelet/HiveletAnalyticsServiceCpp.h"
#include "crosslane/Hivelet/tests/KitFixture.h"
#include "tarnel/modules/util/JSON.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace Kelvane::Crosslane_Legacy;
using namespace Kelvane::Crosslane_Legacy::Hivelet;

namespace {

// The kit's analytics over the cloud analytics of a session, with the platform's
// analytics switched on, and what the backend collected.
class AnalyticsRoadTest : public KitFixture {
protected:
    // The cloud analytics wakes its uploader when this many events have come.
    static constexpr int kWakingBatch = 30;

    void SetUp() override
    {
        KitFixture::SetUp();
        // The backend keeps its events between tests, so they are cleared first; a leftover of the
        // same name could otherwise decide a check.
        const auto cleared = backend().client()->Delete("/_control/analytics/events");
        ASSERT_TRUE(cleared && cleared->status == 204);
        // Analytics is switched on before the player is installed, because the cloud analytics
        // object is made along with a session.
        m_platform->Initialise(config(), true, "Kelvane", "kelvane");
        installNewPlayer();
        m_analytics = new HiveletAnalyticsServiceCpp("");
        ServiceManager::GetInstance()->AddService(m_analytics);
        // No pause between sends, so the queue can move by one event in every online frame.
        m_analytics->SetSendInterval(0);
        m_analytics->SetInstallationId("install-7");
    }
    void TearDown() override
    {
        m_platform->Shutdown();
        KitFixture::TearDown();
    }

    void log(const std::string& _name, const std::vector<std::pair<std::string, std::string>>& _params = {})
    {
        AnalyticsService::Event event(_name, 1);
        for (const auto& [key, value] : _params)
            event.AddParam(key, value);
        m_analytics->LogEvent(event);
    }

    // Enough events after the marker for the uploader to wake at least once a
    // whole batch after it.
    void logFiller()
    {
        // That is 60 events for a batch of 30. Their own name keeps them out of what collected()
        // returns for the marker.
        for (int i = 0; i < 2 * kWakingBatch; ++i)
            log("filler");
    }

    // The collected events of that name, each as its parameter map.
    static std::vector<std::map<std::string, std::string>> collected(const std::string& _name)
    {
        std::vector<std::map<std::string, std::string>> found;
        const auto answer = backend().client()->Get("/_control/analytics/events");
        // A failed request looks like an event that has not arrived, so a poll through framesUntil
        // simply asks again.
        if (!answer || answer->status != 200)
            return found;
        util::JSON body = util::JSON::parse(answer->body);
        for (const util::JSON& event : body["events"].asArray()) {
            if (event["name"].asString() != _name)
                continue;
            std::map<std::string, std::string>& parameters = found.emplace_back();
            // Parameters come as pairs of key and value. For a repeated key the later pair
            // overwrites the earlier, so calm followed by glad reads as glad.
            for (const util::JSON& pair : event["parameters"].asArray())
                parameters[pair.asArray().at(0).asString()] = pair.asArray().at(1).asString();
        }
        return found;
    }

    HiveletAnalyticsServiceCpp* m_analytics = nullptr; // owned by the registry
};

} // namespace

TEST_F(AnalyticsRoadTest, EventsReachTheBackendOneAFrameWhileOnlineAndAttached)
{
    log("road_a", {{"mood", "calm"}, {"mood", "glad"}});
    logFiller();
    m_analytics->AttachBackend();
    const std::size_t queued = m_analytics->GetQueue().size();
    // An unknown connection must hold the queue just as a missing one does: after two frames of
    // each, its size is unchanged.
    for (ConnectionStatus status : {eConnectionNone, eConnectionUnknown}) {
        m_connectivity->live = status;
        ServiceManager::GetInstance()->UpdateAll(16);
        ServiceManager::GetInstance()->UpdateAll(16);
    }
    EXPECT_EQ(m_analytics->GetQueue().size(), queued);

    m_connectivity->live = eConnection2G;
    ServiceManager::GetInstance()->UpdateAll(16);
    EXPECT_EQ(m_analytics->GetQueue().size(), queued - 1);
    ASSERT_TRUE(framesUntil([&] { return !collected("road_a").empty(); }));
    const std::map<std::string, std::string> event = collected("road_a").front();
    EXPECT_EQ(event.at("mood"), "glad");
    // Neither this parameter nor the time was passed to log(); both are added on the way to the
    // backend.
    EXPECT_EQ(event.at("installation_id"), "install-7");
    EXPECT_FALSE(event.at("time").empty());
}

TEST_F(AnalyticsRoadTest, WhileDetachedTheEventsWhoseTurnComesAreDroppedUnsent)
{
    log("road_detached");
    // The queue empties without an attached backend too, and an event dropped this way is not kept
    // for a later AttachBackend.
    ASSERT_TRUE(framesUntil([&] { return m_analytics->GetQueue().empty(); }));
    m_analytics->AttachBackend();
    log("road_attached");
    logFiller();
    // road_attached was logged later than road_detached, so its arrival is awaited before the
    // absence of the earlier event is checked.
    ASSERT_TRUE(framesUntil([&] { return !collected("road_attached").empty(); }));
    EXPECT_TRUE(collected("road_detached").empty());
}
