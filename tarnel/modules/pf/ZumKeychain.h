#pragma once
#include "tarnel/modules/pf/KeychainAccessController.h"

#include <optional>
#include <string>

namespace pf {

// Keychain strings by key, through the shared controller under "values.<key>".
class ZumKeychain {
public:
    // Throws lang::Exception with the keychain status when the write fails.
    static void setString(const std::string& _value, const std::string& _key);
    static void setString(const std::string& _value, const std::string& _key, const std::string& _accessible);
    static void removeStringForKey(const std::string& _key);
    static std::optional<std::string> stringForKey(const std::string& _key);
    static std::string pathFromKey(const std::string& _key);
};

} // namespace pf
