/*
 * Sets up the ads service of a logged-in player against the local backend, so that tests can
 * compare what the client reports with what the backend received. A test gives a placement its
 * answers with setFixtures(), creates a requester, waits with settle() and reads the received
 * requests back with requests(). Listeners collect state changes and tracking results in members
 * that the requesters of a test share. The configuration and the requesters refer to the service,
 * which decides the order of the teardown.
 */
#pragma once
#include "tarnel/modules/lang/event/EventProcessor.h"
#include "tarnel/modules/util/JSON.h"
#include "zcs/ads/AdRequester.h"
#include "zcs/ads/Config.h"
#include "zcs/core/AsyncServiceBase.h"
#include "zcs/core/tests/CloudServiceFixture.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zcs::ads::testing {

using Fields = std::vector<std::pair<std::string, std::string>>;

// One request the backend's ads service received.
struct AdsRequest {
    std::string path;
    // Kept in the order received, with repeated names as separate entries; all() and names() rely
    // on this.
    Fields fields;
    // Empty when the backend's record has no text for it, which differs from an empty user agent.
    std::optional<std::string> userAgent;

    // The values of the field, in order.
    std::vector<std::string> all(const std::string& _name) const
    {
        std::vector<std::string> values;
        for (const auto& [name, value] : fields)
            if (name == _name)
                values.push_back(value);
        return values;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> names;
        for (const auto& field : fields)
            names.push_back(field.first);
        return names;
    }
};

// The ads service of a logged-in player over the local backend, with its configuration ready.
// The service stops its worker before the configuration and requesters go.
class AdsCloudFixture : public CloudServiceFixture {
protected:
    void SetUp() override
    {
        CloudServiceFixture::SetUp();
        // Clears the ads data left on the backend, so answers and requests of an earlier test do
        // not count in this one.
        ASSERT_TRUE(backend().client()->Delete("/_control/ads"));
        m_service = std::make_unique<core::AsyncServiceBase>("Ads");
        m_session = restoredSession();
    }
    void TearDown() override
    {
        // Callbacks are cut and the worker is stopped first, so nothing runs while the objects go.
        // The service is released after the requesters and the configuration because they were
        // built with a reference to it.
        m_service->disconnectCallbacks();
        m_service->stopWorker();
        m_requesters.clear();
        m_config.reset();
        m_service.reset();
        CloudServiceFixture::TearDown();
    }
    std::shared_ptr<Config> makeConfig()
    {
        m_config = std::make_shared<Config>(m_session, *m_service, nullptr);
        // EXPECT is used because ASSERT needs a function that returns void.
        EXPECT_TRUE(pumpUntil([&] { return m_config->isReady(); }));
        // The game list it asked for is not the test's business.
        EXPECT_TRUE(backend().client()->Delete("/_control/ads/requests"));
        return m_config;
    }
    // A requester whose state changes are written down.
    std::shared_ptr<AdRequester> makeRequester(const std::string& _placement)
    {
        // The configuration is made on first use and then shared by the later requesters.
        if (!m_config)
            makeConfig();
        auto requester = std::make_shared<AdRequester>(_placement, m_config, *m_service);
        m_links.push_back(lang::event::EventProcessor::getDefault().doListen(
            requester->stateChanged,
            [this](const std::string&, AdRequester::State _state, const AdRequester::AdMap& _map) {
                m_states.emplace_back(_state, _map);
            }));
        m_links.push_back(lang::event::EventProcessor::getDefault().doListen(
            requester->trackingHandled, [this](const std::string&, const std::string& _path, bool _success, int32_t _count) {
                // A path "/p" handled successfully with count 1 is written as "/p ok 1".
                m_tracking.push_back(_path + " " + (_success ? "ok" : "failed") + " " + std::to_string(_count));
            }));
        m_requesters.push_back(requester);
        return requester;
    }
    // Waits for the requester to leave REQUESTING; its last state.
    AdRequester::State settle(const AdRequester& _requester)
    {
        // Checks the recorded state as well as the requester's own, because the event may arrive
        // after the state has changed. The record is shared, so with several requesters its last
        // entry can belong to another one.
        EXPECT_TRUE(pumpUntil([&] {
            return _requester.getState() != AdRequester::REQUESTING && !m_states.empty()
                   && m_states.back().first != AdRequester::REQUESTING;
        }));
        return _requester.getState();
    }
    static void setFixtures(const std::string& _placement, const std::string& _answersJson)
    {
        // The answers are inserted as they are, so they must be the text of a JSON array, and the
        // placement must need no escaping. A failed ASSERT here leaves this helper but not the
        // calling test.
        ASSERT_TRUE(backend().controlPost("/_control/ads/fixtures",
                                          R"({"placement":")" + _placement + R"(","answers":)" + _answersJson + "}"));
    }
    static std::vector<AdsRequest> requests()
    {
        std::vector<AdsRequest> list;
        const auto result = backend().client()->Get("/_control/ads/requests");
        // A failed query looks the same as a backend that received nothing.
        if (!result || result->status != 200)
            return list;
        const util::JSON answer = util::JSON::parse(result->body);
        for (const util::JSON& entry : answer["requests"].asArray()) {
            AdsRequest request;
            request.path = entry.getString("path");
            for (const util::JSON& pair : entry["fields"].asArray())
                request.fields.emplace_back(pair.asArray()[0].asString(), pair.asArray()[1].asString());
            if (entry["userAgent"].getType() == util::JSON::String)
                request.userAgent = entry.getString("userAgent");
            list.push_back(request);
        }
        return list;
    }
    static bool waitForRequests(std::size_t _count)
    {
        // Asks the backend anew in every round and accepts more than the count, so a test for
        // surplus requests must compare the list afterwards.
        return pumpUntil([&] { return requests().size() >= _count; });
    }

    std::unique_ptr<core::AsyncServiceBase> m_service;
    std::shared_ptr<zcs::Session> m_session;
    std::shared_ptr<Config> m_config;
    std::vector<std::shared_ptr<AdRequester>> m_requesters;
    std::vector<lang::Ptr<lang::event::Link>> m_links;
    // Changes of all requesters in order of arrival, without the placement's name.
    std::vector<std::pair<AdRequester::State, AdRequester::AdMap>> m_states;
    std::vector<std::string> m_tracking;
};

} // namespace zcs::ads::testing
