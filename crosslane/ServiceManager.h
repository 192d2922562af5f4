#pragma once
#include "crosslane/Service.h"

#include <memory>
#include <utility>
#include <vector>

namespace Kelvane::Crosslane_Legacy {

// The process-wide registry of the kit's services, in registration order. It
// owns what it holds: services live until DestroyInstance deletes them, last
// registered first. Game code looks services up by class at the point of use,
// many times a frame: each class is answered from the registry's list of
// answers once it has been asked for. Main thread only.
class ServiceManager {
public:
    // Creates an empty registry on the first call.
    static ServiceManager* GetInstance();
    // Deletes every service in reverse order of registration, then the registry;
    // a later GetInstance starts an empty one. Does nothing without a registry.
    static void DestroyInstance();

    // Appends the service and takes ownership; a service is registered once.
    void AddService(Service* _service);
    // The first registered service whose class is _class or derives from it;
    // null when none does.
    Service* GetService(const TypeDescriptor* _class) const;
    template <typename T>
    T* GetService() const
    {
        return static_cast<T*>(GetService(T::StaticClass()));
    }
    // update of every service in registration order; a service added meanwhile
    // is updated in the same pass.
    void UpdateAll(float _frameTimeMs);

private:
    ServiceManager() = default;
    ~ServiceManager();

    std::vector<std::unique_ptr<Service>> m_services;
    // Classes already looked up and what they found: a frame's many lookups would each walk
    // every service's class chain. Emptied whenever the services change.
    mutable std::vector<std::pair<const TypeDescriptor*, Service*>> m_found;
};

} // namespace Kelvane::Crosslane_Legacy
