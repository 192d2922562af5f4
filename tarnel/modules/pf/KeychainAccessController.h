#pragma once
#include <map>
#include <optional>
#include <string>

namespace pf {

// Accessibility of a keychain item: readable while the device is unlocked.
inline constexpr const char* kSecAttrAccessibleWhenUnlocked = "kSecAttrAccessibleWhenUnlocked";

// The process's one keychain controller: reads and writes generic-password items
// of the application's service and keeps the last known value of every key it met.
// Key paths "values.<key>" reach the keychain; calls come one at a time.
class KeychainAccessController {
public:
    static KeychainAccessController& sharedKeychainController();

    // The bundle identifier with its last component replaced by "GenericKeychainSuite".
    std::string serviceName() const;
    // The first component of the application's keychain access group.
    std::optional<std::string> bundleSeedID() const;
    std::optional<std::string> getAccessGroupName() const;

    // Any keychain error reads as no value.
    std::optional<std::string> stringForKey(const std::string& _key) const;
    // No value deletes the item. Throws lang::Exception with the keychain status.
    bool storeString(const std::optional<std::string>& _value, const std::string& _key,
                     const std::string& _accessible = kSecAttrAccessibleWhenUnlocked);

    std::map<std::string, std::string>& values() { return m_valueBuffer; }
    std::optional<std::string> valueForKeyPath(const std::string& _keyPath);
    void setValue(const std::optional<std::string>& _value, const std::string& _keyPath,
                  const std::string& _accessible = kSecAttrAccessibleWhenUnlocked);

private:
    KeychainAccessController() = default;
    // The key of a "values.<key>" path; throws for any other path.
    static std::string keyOf(const std::string& _keyPath);

    std::map<std::string, std::string> m_valueBuffer;
};

} // namespace pf
