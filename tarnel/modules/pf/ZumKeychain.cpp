/*
 * Turns plain keys into "values." paths and passes reads, writes and removals to the one shared
 * keychain controller, keeping no state of its own.
 */
#include "tarnel/modules/pf/ZumKeychain.h"

namespace pf {

void ZumKeychain::setString(const std::string& _value, const std::string& _key)
{
    setString(_value, _key, kSecAttrAccessibleWhenUnlocked);
}

void ZumKeychain::setString(const std::string& _value, const std::string& _key, const std::string& _accessible)
{
    KeychainAccessController::sharedKeychainController().setValue(_value, pathFromKey(_key), _accessible);
}

void ZumKeychain::removeStringForKey(const std::string& _key)
{
    // Removal is a write of no value. It throws lang::Exception when the keychain has no such
    // item.
    KeychainAccessController::sharedKeychainController().setValue(std::nullopt, pathFromKey(_key));
}

std::optional<std::string> ZumKeychain::stringForKey(const std::string& _key)
{
    return KeychainAccessController::sharedKeychainController().valueForKeyPath(pathFromKey(_key));
}

std::string ZumKeychain::pathFromKey(const std::string& _key)
{
    return "values." + _key;
}

} // namespace pf
