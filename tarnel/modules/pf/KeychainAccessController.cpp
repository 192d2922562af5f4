/*
 * Stores strings in the keychain under a service name taken from the bundle identifier, with
 * key-path access on top. Key-path calls strip a fixed prefix, work on the store and keep a buffer
 * of values in step with it. Failed reads come back as no value, whereas failed writes and
 * deletions throw.
 */
#include "tarnel/modules/pf/KeychainAccessController.h"

#include "tarnel/modules/lang/Exception.h"
#include "tarnel/modules/pf/KeychainStore.h"

namespace pf {

namespace {

const std::string kValuesPrefix = "values.";

} // namespace

// Built on the first call; all callers share this instance and therefore its value buffer.
KeychainAccessController& KeychainAccessController::sharedKeychainController()
{
    static KeychainAccessController instance;
    return instance;
}

std::string KeychainAccessController::serviceName() const
{
    std::string identifier = KeychainStore::bundleIdentifier();
    std::size_t dot = identifier.rfind('.');
    // Replaces the last part of the identifier: com.example.app gives
    // com.example.GenericKeychainSuite. Identifiers that differ only in that part share a service,
    // and one without a dot is used whole.
    return (dot == std::string::npos ? identifier : identifier.substr(0, dot)) + ".GenericKeychainSuite";
}

std::optional<std::string> KeychainAccessController::bundleSeedID() const
{
    // The item serves only to learn the access group the store reports for it, so when missing it
    // is added with empty data and read back.
    KeychainItem item;
    int32_t status = KeychainStore::copyMatching("", "bundleSeedID", &item);
    if (status == KeychainStore::errSecItemNotFound) {
        status = KeychainStore::add({"", "bundleSeedID", "", kSecAttrAccessibleWhenUnlocked, ""});
        if (status == KeychainStore::errSecSuccess)
            status = KeychainStore::copyMatching("", "bundleSeedID", &item);
    }
    if (status != KeychainStore::errSecSuccess)
        return std::nullopt;
    // Keeps the text before the first dot, "ABC" from "ABC.group"; without a dot the whole group
    // is returned.
    return item.accessGroup.substr(0, item.accessGroup.find('.'));
}

std::optional<std::string> KeychainAccessController::getAccessGroupName() const
{
    std::optional<std::string> seed = bundleSeedID();
    if (!seed)
        return std::nullopt;
    return *seed + "." + serviceName();
}

std::optional<std::string> KeychainAccessController::stringForKey(const std::string& _key) const
{
    KeychainItem item;
    // Any failing status gives no value, not just a missing item.
    if (KeychainStore::copyMatching(serviceName(), _key, &item) != KeychainStore::errSecSuccess)
        return std::nullopt;
    return item.data;
}

// No value means delete the item. Otherwise an existing key is updated and a new one added; the
// method returns true or throws with the status.
bool KeychainAccessController::storeString(const std::optional<std::string>& _value, const std::string& _key,
                                           const std::string& _accessible)
{
    std::string service = serviceName();
    if (!_value) {
        int32_t status = KeychainStore::remove(service, _key);
        if (status != KeychainStore::errSecSuccess)
            throw lang::Exception("Keychain could not delete item. Error code:{0}", status);
        return true;
    }
    if (stringForKey(_key)) {
        int32_t status = KeychainStore::update(service, _key, _accessible, *_value);
        if (status != KeychainStore::errSecSuccess)
            throw lang::Exception("Keychain could not update a string. Error code:{0}", status);
        return true;
    }
    int32_t status = KeychainStore::add({service, _key, "", _accessible, *_value});
    if (status != KeychainStore::errSecSuccess)
        throw lang::Exception("Keychain could not add a string. Error code:{0}", status);
    return true;
}

std::string KeychainAccessController::keyOf(const std::string& _keyPath)
{
    // Cuts "values.token" to "token"; a path without the prefix, or shorter than it, is rejected.
    if (_keyPath.compare(0, kValuesPrefix.size(), kValuesPrefix) != 0)
        throw lang::Exception("KeychainAccessController is not key value coding-compliant for the key path {0}",
                              _keyPath);
    return _keyPath.substr(kValuesPrefix.size());
}

std::optional<std::string> KeychainAccessController::valueForKeyPath(const std::string& _keyPath)
{
    std::string key = keyOf(_keyPath);
    // A stored value refreshes the buffer first, so the buffer's older value is returned only when
    // the store gives none.
    if (std::optional<std::string> stored = stringForKey(key))
        m_valueBuffer[key] = *stored;
    auto found = m_valueBuffer.find(key);
    if (found == m_valueBuffer.end())
        return std::nullopt;
    return found->second;
}

void KeychainAccessController::setValue(const std::optional<std::string>& _value, const std::string& _keyPath,
                                        const std::string& _accessible)
{
    std::string key = keyOf(_keyPath);
    std::optional<std::string> old = stringForKey(key);
    // A value equal to the stored one is not written again.
    if (!old || old != _value)
        storeString(_value, key, _accessible);
    // Reached only if the store did not throw, so a failed write leaves the buffer as it was.
    if (_value)
        m_valueBuffer[key] = *_value;
    else
        m_valueBuffer.erase(key);
}

} // namespace pf
