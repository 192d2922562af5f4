#pragma once
#include <cstdint>
#include <string>

namespace zcs::core {
class AsyncServiceBase;
}

namespace zcs::ads {

// Requests the tracking URLs of outside parties that an ad declares.
class TrackingEventSender {
public:
    virtual ~TrackingEventSender() = default;
    virtual void track3rdParty(const std::string& _url) = 0;
};

// One plain GET per URL on the ads service's queue, with the ads' user-agent line and nothing that
// names the player (no identity, no cookies). Only http(s) URLs go out; the answer is ignored.
class DefaultTrackingEventSender : public TrackingEventSender {
public:
    explicit DefaultTrackingEventSender(core::AsyncServiceBase* _service) : service(_service) {}
    void track3rdParty(const std::string& _url) override;

private:
    core::AsyncServiceBase* service;
};

} // namespace zcs::ads
