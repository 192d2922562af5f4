#pragma once
#include "zcs/core/AsyncServiceBase.h"

#include <functional>
#include <memory>

namespace zcs::payment {

// What a request in flight keeps of an object that lives on the host's thread:
// the service that sends it (which outlives the worker running the request's
// callbacks) and a weak reference to the object, so callbacks arriving after the
// object is gone do nothing.
template <class T>
struct HostBound {
    core::AsyncServiceBase* service;
    std::weak_ptr<T> target;

    // Runs the job on the host's thread if the object still lives then.
    void post(std::function<void(T&)> _job) const
    {
        service->postCallback([weak = target, job = std::move(_job)] {
            if (const std::shared_ptr<T> object = weak.lock())
                job(*object);
        });
    }
};

} // namespace zcs::payment
