#pragma once
#include "crosslane/ConnectivityService.h"
#include "crosslane/Hivelet/HiveletPlatformCpp.h"
#include "crosslane/Hivelet/ServiceConfig.h"
#include "crosslane/Hivelet/SessionServiceCpp.h"
#include "crosslane/ServiceManager.h"
#include "tarnel/modules/util/RegistryAccessor.h"
#include "zcs/core/CloudSettings.h"
#include "zcs/core/tests/CloudServiceFixture.h"

#include <chrono>
#include <memory>
#include <thread>

// The link as the test sets it: the platform's reachability is not what these
// tests are about.
class SettableConnectivity : public Kelvane::Crosslane_Legacy::ConnectivityService {
public:
    Kelvane::Crosslane_Legacy::ConnectionStatus GetStatus() override { return live; }
    void Refresh() override { SetStatus(live); }

    Kelvane::Crosslane_Legacy::ConnectionStatus live = Kelvane::Crosslane_Legacy::eConnectionWiFi;
};

// The kit as the application starts it: a registry holding the connectivity and
// cloud platform services, the platform initialised, frames pumped through the
// registry, and sessions over the shared local backend.
class KitFixture : public CloudServiceFixture {
protected:
    static constexpr const char* kLegacyToken = "ZumelIdentityRefreshToken";

    using ServiceManager = Kelvane::Crosslane_Legacy::ServiceManager;

    void SetUp() override
    {
        CloudServiceFixture::SetUp();
        forgetStoredIdentities();
        m_connectivity = new SettableConnectivity;
        m_connectivity->Refresh();
        ServiceManager::GetInstance()->AddService(m_connectivity);
        m_platform = new Kelvane::Crosslane_Legacy::Hivelet::HiveletPlatformCpp;
        ServiceManager::GetInstance()->AddService(m_platform);
        m_platform->Initialise(config(), false, "Kelvane", "kelvane");
    }
    void TearDown() override
    {
        // The cloud platform's identity outlives the registry: the next test starts without one.
        m_platform->Shutdown();
        ServiceManager::DestroyInstance();
        CloudServiceFixture::TearDown();
    }

    // No stored session and no legacy identity: a first start.
    static void forgetStoredIdentities()
    {
        {
            util::RegistryAccessor accessor;
            util::RegistryAccessor::getRegistry().erase("IdentitySession");
        }
        zcs::core::CloudSettings::remove(kLegacyToken);
    }

    static Kelvane::Crosslane_Legacy::Hivelet::ServiceConfig config()
    {
        const zcs::IdentitySessionParameters parameters = environment().parameters();
        Kelvane::Crosslane_Legacy::Hivelet::ServiceConfig config;
        config.serverUrl = parameters.serverUrl;
        config.clientId = parameters.clientId;
        config.clientSecret = parameters.clientSecret;
        config.clientVersion = parameters.clientVersion;
        config.distributionChannel = parameters.distributionChannel;
        config.build = parameters.buildId;
        return config;
    }

    // Frames through the registry, and nothing else, until the condition holds
    // (a generous deadline: a passing test returns as soon as it holds).
    template <class Condition>
    static bool framesUntil(Condition _condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!_condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            ServiceManager::GetInstance()->UpdateAll(16);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // A session service of a newly registered player, installed as the identity.
    std::shared_ptr<Kelvane::Crosslane_Legacy::Hivelet::SessionServiceCpp> installNewPlayer()
    {
        auto session = std::make_shared<Kelvane::Crosslane_Legacy::Hivelet::SessionServiceCpp>(restoredSession());
        m_platform->SetSession(session);
        return session;
    }

    SettableConnectivity* m_connectivity = nullptr;                          // owned by the registry
    Kelvane::Crosslane_Legacy::Hivelet::HiveletPlatformCpp* m_platform = nullptr; // owned by the registry
};
