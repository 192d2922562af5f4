/*
 * Keeps one shared set of machine identifiers, built on first use, and tests names against it
 * whatever their letter case.
 */
#include "source/Questbook/LowEndDeviceList.h"

#include <string>

namespace Kelvane::Fizzgrove {

namespace {

// Entries must be lower case: Contains lower-cases only the name it is given, so "iPad2,1" here
// would not match.
constexpr const char* kLowEndDevices[] = {"ipad2,1",   "ipad2,2",   "ipad2,3",   "ipad2,4",  "ipad2,5",
                                          "ipad2,6",   "ipad2,7",   "ipad3,1",   "ipad3,2",  "ipad3,3",
                                          "iphone3,1", "iphone3,3", "iphone4,1", "ipod5,1"};

LowEndDeviceList* s_instance = nullptr;

} // namespace

LowEndDeviceList::LowEndDeviceList()
{
    // The map serves as a set; the value 0 is not read.
    for (const char* device : kLowEndDevices)
        m_devices.Insert(device, 0);
}

LowEndDeviceList& LowEndDeviceList::GetInstance()
{
    if (s_instance == nullptr)
        s_instance = new LowEndDeviceList();
    return *s_instance;
}

void LowEndDeviceList::Destroy()
{
    delete s_instance;
    // Lets a later GetInstance build a new list; references taken earlier are no longer valid.
    s_instance = nullptr;
}

bool LowEndDeviceList::Contains(const Engine::String& _machine) const
{
    std::string lower(_machine.CStr());
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return m_devices.ContainsKey(lower.c_str());
}

} // namespace Kelvane::Fizzgrove
