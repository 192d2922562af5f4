#pragma once
#include "tarnel/modules/lang/Analytics.h"
#include "zcs/core/tests/CloudTestSupport.h"

#include <mutex>
#include <string>
#include <vector>

// What the tests of the cloud services share: a clean backend per test, sessions
// of newly registered players and the analytics events and log lines since the
// test began.
class CloudServiceFixture : public testing::Test, public lang::analytics::Listener {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend().clearFaults());
        ASSERT_TRUE(backend().resetRequestCounts());
        ASSERT_TRUE(backend().setAccessTokenLifetime(3600));
        m_firstRecord = environment().log().records().size();
        lang::analytics::addListener(this);
    }
    void TearDown() override { lang::analytics::removeListener(this); }

    static CloudTestEnvironment& environment() { return CloudTestEnvironment::get(); }
    static testsupport::LocalBackendServer& backend() { return environment().backend(); }

    // A session of a new player, holding its tokens; or one with none.
    static std::shared_ptr<zcs::Session> restoredSession(const zcs::IdentitySessionParameters& _parameters)
    {
        auto session = std::make_shared<zcs::Session>(_parameters);
        const std::optional<std::string> refreshToken = backend().registerPlayer(_parameters.clientId);
        if (!refreshToken) {
            ADD_FAILURE() << "the backend registered no player";
            return session;
        }
        bool done = false;
        session->restore(*refreshToken, [&] { done = true; }, [&](zcs::Session::ErrorCode _code) {
            ADD_FAILURE() << "restore failed with " << _code;
            done = true;
        });
        EXPECT_TRUE(pumpUntil([&] { return done; }));
        return session;
    }
    static std::shared_ptr<zcs::Session> restoredSession() { return restoredSession(environment().parameters()); }
    static std::shared_ptr<zcs::Session> sessionWithoutTokens()
    {
        return std::make_shared<zcs::Session>(environment().parameters());
    }

    static backend::Fault answer(int _status, const std::string& _body)
    {
        backend::Fault fault;
        fault.status = _status;
        fault.body = _body;
        return fault;
    }

    void onEvent(const lang::analytics::Event& _event) override
    {
        std::lock_guard lock(m_eventsMutex);
        m_events.push_back(_event);
    }
    std::vector<lang::analytics::Event> events()
    {
        std::lock_guard lock(m_eventsMutex);
        return m_events;
    }

    // The log records since the test began.
    auto recordsSinceStart() const
    {
        auto records = environment().log().records();
        records.erase(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(m_firstRecord));
        return records;
    }

    // The messages logged since the test began that contain the text.
    std::vector<std::string> logged(const std::string& _containing) const
    {
        std::vector<std::string> found;
        for (const auto& record : recordsSinceStart()) {
            if (record.message.find(_containing) != std::string::npos)
                found.push_back(record.message);
        }
        return found;
    }

private:
    std::size_t m_firstRecord = 0;
    std::mutex m_eventsMutex;
    std::vector<lang::analytics::Event> m_events;
};
