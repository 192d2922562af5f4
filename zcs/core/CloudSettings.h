#pragma once
#include <string>

namespace zcs::core {

// Short text values of the cloud client kept in the platform registry, as string
// members of its top-level object "cloud" (the asset checksums, the older
// identity's refresh token). Each call takes the registry lock, so any thread may
// use them.
class CloudSettings {
public:
    // Throws util::JSON::BadType when "cloud" exists and is not an object.
    static void set(const std::string& _key, const std::string& _value);
    // The text, or empty when "cloud" or the key is missing or not text.
    static std::string get(const std::string& _key);
    // Erases the key when it holds text; anything else is left alone.
    static void remove(const std::string& _key);
};

} // namespace zcs::core
