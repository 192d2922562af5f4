#pragma once
#include "tarnel/modules/lang/Object.h"

#include <memory>
#include <string>

namespace pf {

// The persistent identifier of the device: SHA-1 of its hardware address, or of
// its vendor identifier when the platform hides the address. The vendor
// identifier is cached in the keychain and the registry. Never throws.
class DeviceID : public lang::Object {
public:
    DeviceID();
    ~DeviceID() override;

    // 40 upper-case hexadecimal digits.
    std::string getDeviceId();
    // The identifier for vendor as UUID text, as cached; empty when there is none.
    std::string getIdentifierForVendor();

    // Where the sources are read, for hosts and tests. The hardware address is read
    // from a file of the form "aa:bb:cc:dd:ee:ff" (a network interface's "address"
    // in sysfs); with no file set it is hidden, as the platform hides it from apps.
    static void setHardwareAddressFile(const std::string& _path);
    // The machine identifier behind the vendor identifier ("/etc/machine-id").
    static void setMachineIdFile(const std::string& _path);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace pf
