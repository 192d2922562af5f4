#pragma once
#include "tarnel/modules/lang/Object.h"

#include <cstdint>
#include <memory>
#include <string>

namespace pf {

// What the device is, asked afresh on every call; no call throws.
class DeviceInfo : public lang::Object {
public:
    DeviceInfo();
    ~DeviceInfo() override;

    // The kernel's name ("Linux").
    std::string getSystemName();
    // The kernel's release text.
    std::string getSystemVersion();
    // The machine's hardware name ("x86_64"); empty when it cannot be read.
    std::string getDeviceModel();
    // The maker named by the firmware, or "Unknown".
    std::string getManufacturer();
    // The screen scale times 160, truncated.
    int32_t getScreenDpi();

    // The host window knows the scale; 1 until it says otherwise.
    static void setScreenScale(double _scale);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace pf
