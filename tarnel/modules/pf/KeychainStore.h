#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pf {

// One generic-password item.
struct KeychainItem {
    std::string service;
    std::string account;
    std::string accessGroup;
    std::string accessible;
    std::string data;
};

// Our stand-in for the system keychain: generic-password items in the file
// "keychain" of the data folder, readable by its owner only, found by service and
// account. Results are the keychain's status codes.
class KeychainStore {
public:
    static constexpr int32_t errSecSuccess = 0;
    static constexpr int32_t errSecIO = -36;
    static constexpr int32_t errSecDuplicateItem = -25299;
    static constexpr int32_t errSecItemNotFound = -25300;

    // The application's identity: its identifier prefix (the first part of its
    // access group) and its bundle identifier.
    static void setApplicationIdentity(const std::string& _prefix, const std::string& _bundleIdentifier);
    static std::string bundleIdentifier();
    static std::string defaultAccessGroup();
    static std::string filePath();

    static int32_t copyMatching(const std::string& _service, const std::string& _account, KeychainItem* _item);
    // An item without an access group joins the application's default one.
    static int32_t add(KeychainItem _item);
    static int32_t update(const std::string& _service, const std::string& _account, const std::string& _accessible,
                          const std::string& _data);
    static int32_t remove(const std::string& _service, const std::string& _account);

private:
    struct Contents {
        std::vector<KeychainItem> items;
        // Lines that could not be read are kept as they are.
        std::vector<std::string> unreadable;
    };

    static Contents load();
    static bool save(const Contents& _contents);
};

} // namespace pf
