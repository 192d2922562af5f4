/*
 * Answers questions about the device from uname, a firmware file and a screen scale set by the
 * host. The scale is one value for the process, so every instance sees the same one.
 */
#include "tarnel/modules/pf/DeviceInfo.h"

#include <atomic>
#include <fstream>
#include <sys/utsname.h>

namespace pf {

namespace {

// Atomic so that the host can set it while another thread reads it.
std::atomic<double> g_screenScale{1.0};

const char* kVendorFile = "/sys/class/dmi/id/sys_vendor";

} // namespace

struct DeviceInfo::Impl {
    // Empty fields when the kernel does not answer.
    static utsname names()
    {
        utsname result{};
        if (uname(&result) != 0)
            result = utsname{};
        return result;
    }
};

DeviceInfo::DeviceInfo() : m_impl(std::make_unique<Impl>()) {}

DeviceInfo::~DeviceInfo() = default;

std::string DeviceInfo::getSystemName()
{
    return Impl::names().sysname;
}

std::string DeviceInfo::getSystemVersion()
{
    return Impl::names().release;
}

std::string DeviceInfo::getDeviceModel()
{
    return Impl::names().machine;
}

std::string DeviceInfo::getManufacturer()
{
    std::string vendor;
    // An unreadable file leaves the text empty, which becomes "Unknown" below.
    std::getline(std::ifstream(kVendorFile), vendor);
    return vendor.empty() ? "Unknown" : vendor;
}

int32_t DeviceInfo::getScreenDpi()
{
    // A scale of 1.5 gives 240; 1.33 gives 212.8, cut to 212.
    return static_cast<int32_t>(g_screenScale.load() * 160);
}

void DeviceInfo::setScreenScale(double _scale)
{
    g_screenScale = _scale;
}

} // namespace pf
