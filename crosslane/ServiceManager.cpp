#include "crosslane/ServiceManager.h"

#include "engine/Core/Assert.h"

namespace Kelvane::Crosslane_Legacy {

namespace {

ServiceManager* s_instance = nullptr;

} // namespace

ServiceManager* ServiceManager::GetInstance()
{
    if (s_instance == nullptr)
        s_instance = new ServiceManager();
    return s_instance;
}

void ServiceManager::DestroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

ServiceManager::~ServiceManager()
{
    // Each service leaves the list before it is deleted, so that while it is
    // destroyed the registry still finds the services registered before it.
    while (!m_services.empty()) {
        std::unique_ptr<Service> last = std::move(m_services.back());
        m_services.pop_back();
        m_found.clear();
        last.reset();
    }
}

void ServiceManager::AddService(Service* _service)
{
    KELVANE_ASSERT(_service != nullptr, "Crosslane/ServiceManager");
    m_services.emplace_back(_service);
    m_found.clear();
}

Service* ServiceManager::GetService(const TypeDescriptor* _class) const
{
    for (const auto& [asked, found] : m_found) {
        if (asked == _class)
            return found;
    }
    Service* found = nullptr;
    for (const std::unique_ptr<Service>& service : m_services) {
        if (service->GetClass()->IsA(_class)) {
            found = service.get();
            break;
        }
    }
    m_found.emplace_back(_class, found);
    return found;
}

void ServiceManager::UpdateAll(float _frameTimeMs)
{
    // By index: an update may register a service and grow the list.
    for (std::size_t i = 0; i < m_services.size(); ++i)
        m_services[i]->update(_frameTimeMs);
}

} // namespace Kelvane::Crosslane_Legacy
