/*
 * Tests the ServiceManager registry: lookup by type, the descriptors behind it, update order and
 * destruction order. Small local services supply the shapes that matter, such as a chain of
 * derived classes, a Service base at an offset and a probe that logs what happens to it. Tests
 * pass raw pointers from new to AddService, and DestroyInstance deletes them. The registry is a
 * single shared instance, so every test has to leave it empty for the next.
 */
#include "crosslane/ConnectivityServiceIOS.h"
#include "crosslane/HttpRequestService.h"
#include "crosslane/ServiceManager.h"
#include "engine/IO/tests/TempFolders.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Kelvane::Crosslane_Legacy {
namespace {

// Game-side services shaped like the content-pack managers: a base with two
// registered implementations, the later one deriving from the earlier.
class DLCManagerBase : public Service {
    // The macro is given the class and its parent. That parent link is what lets a lookup for a
    // base find a derived service.
    KELVANE_SERVICE(DLCManagerBase, Service)
};

class DLCManager : public DLCManagerBase {
    KELVANE_SERVICE(DLCManager, DLCManagerBase)

public:
    explicit DLCManager(std::string _packList) : m_packList(std::move(_packList)) {}
    // Tells the instances apart: a lookup for DLCManager must return the one with "dlc.dat", not
    // the derived one with "dlc_map.dat".
    std::string m_packList;
};

class MapDLCManager : public DLCManager {
    KELVANE_SERVICE(MapDLCManager, DLCManager)

public:
    MapDLCManager() : DLCManager("dlc_map.dat") {}
};

class NeverRegistered : public Service {
    KELVANE_SERVICE(NeverRegistered, Service)
};

// Records its updates and its destruction, and can look for another service
// while it is destroyed.
class Probe : public Service {
    KELVANE_SERVICE(Probe, Service)

public:
    Probe(std::string _name, std::vector<std::string>& _log) : m_name(std::move(_name)), m_log(_log) {}
    // Asks the registry for other services in the middle of its teardown and logs which ones still
    // answer. "~last http probe" means that both the HTTP service and another Probe were found;
    // the dying probe itself must no longer be.
    ~Probe() override
    {
        const Service* http = ServiceManager::GetInstance()->GetService<HttpRequestService>();
        const Service* probe = ServiceManager::GetInstance()->GetService<Probe>();
        m_log.push_back("~" + m_name + (http ? " http" : "") + (probe ? " probe" : ""));
    }
    void update(float _frameTimeMs) override
    {
        // The cast drops the fraction, so 16.0f logs as "first 16" rather than with six decimals.
        m_log.push_back(m_name + " " + std::to_string(int(_frameTimeMs)));
        if (m_onUpdate)
            m_onUpdate();
    }

    std::string m_name;
    // A reference, so the log must outlive the probe. A log local to a test body is gone before
    // TearDown runs, which is why such tests destroy the registry themselves.
    std::vector<std::string>& m_log;
    // Runs inside the service's own update, letting a test change the registry during a pass.
    // Empty by default, and calling an empty std::function would throw.
    std::function<void()> m_onUpdate;
};

// A game service whose Service part sits after another base.
struct OtherBase {
    virtual ~OtherBase() = default;
    // Read through a looked-up pointer to show that the pointer was adjusted back to the start of
    // the object.
    int m_value = 7;
};

class OffsetService : public OtherBase, public Service {
    KELVANE_SERVICE(OffsetService, Service)
};

class ServiceManagerTest : public ::testing::Test {
protected:
    // Also runs when a test stops early at a failed ASSERT, so leftover services cannot answer
    // lookups in the next test.
    void TearDown() override { ServiceManager::DestroyInstance(); }

    Engine::Testing::TempFolders m_folders;
};

TEST_F(ServiceManagerTest, FirstRegisteredImplementationAnswers)
{
    ServiceManager& registry = *ServiceManager::GetInstance();
    EXPECT_EQ(registry.GetService(Service::StaticClass()), nullptr);

    auto* http = new HttpRequestService(20);
    auto* connectivity = new ConnectivityServiceIOS();
    auto* packs = new DLCManager("dlc.dat");
    auto* mapPacks = new MapDLCManager();
    auto* offset = new OffsetService();
    // Converting to Service* here shifts the address of offset past OtherBase; the registry sees
    // only the shifted pointer.
    for (Service* service : std::initializer_list<Service*>{http, connectivity, packs, mapPacks, offset})
        registry.AddService(service);

    // Every service is a Service, so the first one added answers. The lookup for MapDLCManager
    // below instead passes over packs, which is only its base class, and reaches mapPacks.
    EXPECT_EQ(registry.GetService(Service::StaticClass()), http);
    EXPECT_EQ(registry.GetService<HttpRequestService>(), http);
    EXPECT_EQ(registry.GetService<ConnectivityService>(), connectivity);
    EXPECT_EQ(registry.GetService<ConnectivityServiceIOS>(), connectivity);
    EXPECT_EQ(registry.GetService<DLCManagerBase>(), packs);
    EXPECT_EQ(registry.GetService<DLCManager>()->m_packList, "dlc.dat");
    EXPECT_EQ(registry.GetService<MapDLCManager>(), mapPacks);
    EXPECT_EQ(registry.GetService<NeverRegistered>(), nullptr);
    // The registry hands out the Service part; the caller's conversion finds the whole object.
    EXPECT_EQ(registry.GetService<OffsetService>(), offset);
    EXPECT_EQ(registry.GetService<OffsetService>()->m_value, 7);
}

TEST_F(ServiceManagerTest, DescriptorsWalkTheirParents)
{
    const TypeDescriptor* service = Service::StaticClass();
    const TypeDescriptor* connectivity = ConnectivityService::StaticClass();
    const TypeDescriptor* connectivityIOS = ConnectivityServiceIOS::StaticClass();
    const TypeDescriptor* http = HttpRequestService::StaticClass();
    struct Case {
        const TypeDescriptor* descriptor;
        const TypeDescriptor* asked;
        bool isA;
    };
    // IsA climbs from the descriptor to its parents, never down or sideways: connectivityIOS is a
    // service, service is not a connectivity, and http and connectivity merely share a parent.
    const Case cases[] = {
        {service, service, true},           {connectivityIOS, connectivityIOS, true},
        {service, connectivity, false},     {service, http, false},
        {connectivityIOS, service, true},   {http, service, true},
        {connectivityIOS, connectivity, true}, {connectivity, connectivityIOS, false},
        {http, connectivity, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.descriptor->IsA(c.asked), c.isA) << c.descriptor->name << " / " << c.asked->name;

    EXPECT_STREQ(connectivityIOS->name, "ConnectivityServiceIOS");
    EXPECT_EQ(connectivityIOS->parent, connectivity);
    EXPECT_STREQ(http->name, "HttpRequestService");
    EXPECT_EQ(service->parent, nullptr);
    ConnectivityServiceIOS object;
    // Called through the base reference, GetClass must still report the class of the actual
    // object.
    EXPECT_EQ(static_cast<const Service&>(object).GetClass(), connectivityIOS);
}

TEST_F(ServiceManagerTest, DestroysLastRegisteredFirstOnce)
{
    std::vector<std::string> log;
    ServiceManager* registry = ServiceManager::GetInstance();
    registry->AddService(new Probe("first", log));
    registry->AddService(new HttpRequestService(20));
    registry->AddService(new Probe("last", log));

    // Deletes in reverse order: last, the HTTP service, then first. The registry pointer is
    // dangling from here on.
    ServiceManager::DestroyInstance();
    // While "last" goes, everything before it is still there; "first" goes with nothing else left.
    EXPECT_EQ(log, (std::vector<std::string>{"~last http probe", "~first"}));
    // A second call finds nothing to destroy, so the log stays at two entries, and the next
    // GetInstance starts with an empty registry.
    ServiceManager::DestroyInstance();
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(ServiceManager::GetInstance()->GetService(Service::StaticClass()), nullptr);
}

TEST_F(ServiceManagerTest, UpdatesInOrderAndReachesServicesAddedDuringThePass)
{
    std::vector<std::string> log;
    ServiceManager* registry = ServiceManager::GetInstance();
    auto* first = new Probe("first", log);
    registry->AddService(first);
    registry->AddService(new Probe("second", log));
    bool added = false;
    first->m_onUpdate = [&] {
        // std::exchange sets the flag and returns its old value, so only the first call adds a
        // probe. The list grows while UpdateAll walks it, and the new entry is expected in the
        // same pass.
        if (!std::exchange(added, true))
            registry->AddService(new Probe("added", log));
    };

    registry->UpdateAll(16.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"first 16", "second 16", "added 16"}));
    ServiceManager::DestroyInstance(); // before the log goes
}

} // namespace
} // namespace Kelvane::Crosslane_Legacy
