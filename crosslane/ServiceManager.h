#pragma once
#include "crosslane/Service.h"

#include <memory>
#include <vector>

namespace Kelvane::Crosslane_Legacy {

// The process-wide registry of the kit's services, in registration order. It
// owns what it holds: services live until DestroyInstance deletes them, last
// registered first. Game code looks services up by class at the point of use;
// the look-up is a linear scan, cheap for the few dozen services there are.
// Main thread only.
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
};

} // namespace Kelvane::Crosslane_Legacy
