/*
 * Keeps string settings by key in one object of the shared registry. Each public method creates a
 * RegistryAccessor before it touches the registry and holds it to the end; findSettings makes none
 * and relies on its caller's. It also creates nothing, so get and remove leave a registry without
 * that object as it is.
 */
#include "zcs/core/CloudSettings.h"

#include "tarnel/modules/util/RegistryAccessor.h"

namespace zcs::core {

namespace {

constexpr const char* kMemberName = "cloud";

// The "cloud" object of the registry, or null when there is none.
util::JSON* findSettings()
{
    util::JSON& registry = util::RegistryAccessor::getRegistry();
    if (registry.getType() != util::JSON::Object)
        return nullptr;
    auto& members = registry.asObject();
    auto found = members.find(kMemberName);
    if (found == members.end() || found->second.getType() != util::JSON::Object)
        return nullptr;
    return &found->second;
}

} // namespace

void CloudSettings::set(const std::string& _key, const std::string& _value)
{
    util::RegistryAccessor accessor;
    util::JSON& settings = util::RegistryAccessor::getRegistry()[kMemberName];
    settings[_key] = util::JSON(_value);
}

std::string CloudSettings::get(const std::string& _key)
{
    util::RegistryAccessor accessor;
    const util::JSON* settings = findSettings();
    const std::string* value = settings != nullptr ? settings->findString(_key) : nullptr;
    // The copy is made while the accessor still exists. A missing key and a stored empty string
    // look the same to the caller.
    return value != nullptr ? *value : std::string();
}

void CloudSettings::remove(const std::string& _key)
{
    util::RegistryAccessor accessor;
    util::JSON* settings = findSettings();
    if (settings != nullptr && settings->findString(_key) != nullptr)
        settings->erase(_key);
}

} // namespace zcs::core
