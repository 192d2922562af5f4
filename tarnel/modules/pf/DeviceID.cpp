/*
 * Derives a lasting identifier for the device and hashes it with SHA-1. The hardware address is
 * the source when a file for it is set; otherwise it is the vendor identifier, sought in the
 * keychain, then in the registry, and at last made from the machine identifier or a random one
 * kept on disk. A value found in one cache is copied to the other, so either can restore its
 * partner. The source paths are shared by all instances under one mutex.
 */
#include "tarnel/modules/pf/DeviceID.h"

#include "tarnel/modules/lang/Exception.h"
#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/lang/Mutex.h"
#include "tarnel/modules/pf/DataFolder.h"
#include "tarnel/modules/pf/UUID.h"
#include "tarnel/modules/pf/ZumKeychain.h"
#include "tarnel/modules/util/BaseN.h"
#include "tarnel/modules/util/RegistryAccessor.h"
#include "tarnel/modules/util/Sha1.h"

#include <cctype>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace pf {

namespace {

const char* kVendorKey = "Zumel_identifierForVendor";
const char* kPlaceholderAddress = "02:00:00:00:00:00";
// Marks a source that could not be read. A freshly made identifier with this value is kept out of
// both caches, and getIdentifierForVendor turns it into an empty string.
const char* kUnavailable = "unavailable";
// Mixed into the machine identifier so that other programs cannot link the two.
const char* kVendorScope = "tarnel.identifierForVendor:";

struct Sources {
    lang::Mutex mutex;
    std::string hardwareAddressFile;
    std::string machineIdFile = "/etc/machine-id";
};

Sources& sources()
{
    static Sources instance;
    return instance;
}

// Returns a copy made under the lock, so callers read the file itself without holding the mutex.
std::string setting(std::string Sources::*_field)
{
    lang::MutexLock lock(sources().mutex);
    return sources().*_field;
}

// A missing or empty file gives an empty string, which the callers treat as having no usable
// value.
std::string firstLine(const std::string& _path)
{
    std::string line;
    std::ifstream file(_path);
    std::getline(file, line);
    return line;
}

bool isHex(const std::string& _text, std::size_t _length)
{
    if (_text.size() != _length)
        return false;
    for (char c : _text) {
        // The cast matters because isxdigit is undefined for negative char values.
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

std::string upper(std::string _text)
{
    for (char& c : _text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return _text;
}

// A random identifier kept in the data folder, for machines without one.
std::string storedIdentifier()
{
    std::string path = getDataFolder() + "/vendor-identifier";
    std::string stored = firstLine(path);
    // UUID text has 32 digits and 4 hyphens; only this length is checked, not the characters.
    if (stored.size() == 36)
        return stored;
    createDataFolder();
    std::string made = UUID().toString();
    // O_EXCL makes the call fail when the file already exists, so a stored identifier is not
    // overwritten.
    int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return kUnavailable;
    bool written = write(descriptor, made.data(), made.size()) == static_cast<ssize_t>(made.size());
    // close stands first in the condition so that the descriptor is released even after a short
    // write.
    written = close(descriptor) == 0 && written;
    return written ? made : kUnavailable;
}

} // namespace

struct DeviceID::Impl {
    std::string getIdentifierSource()
    {
        std::string address = getMacAddress();
        // Only the placeholder leads on to the vendor identifier; a set but malformed address file
        // does not.
        if (address == kPlaceholderAddress)
            return getIdentifierForVendorCached();
        return address;
    }

    std::string getMacAddress()
    {
        std::string file = setting(&Sources::hardwareAddressFile);
        if (file.empty())
            return kPlaceholderAddress;
        std::string address = firstLine(file);
        unsigned bytes[6];
        char end = 0;
        // The final %c catches trailing text: "aa:bb:cc:dd:ee:ff" converts exactly 6 items, one
        // more character makes it 7, and a missing pair leaves fewer than 6.
        if (std::sscanf(address.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &bytes[0], &bytes[1], &bytes[2], &bytes[3],
                        &bytes[4], &bytes[5], &end) != 6)
            return kUnavailable;
        // Six pairs, five colons and the terminating null make 18. Writing the bytes anew in upper
        // case gives the same hash whatever case the file uses.
        char text[18];
        std::snprintf(text, sizeof(text), "%02X:%02X:%02X:%02X:%02X:%02X", bytes[0], bytes[1], bytes[2], bytes[3],
                      bytes[4], bytes[5]);
        return text;
    }

    std::string getIdentifierForVendorCached()
    {
        std::string value;
        try {
            if (std::optional<std::string> kept = ZumKeychain::stringForKey(kVendorKey)) {
                value = *kept;
                cacheVendorIdentifierToRegistry(kVendorKey, value);
            }
            // An empty string in the keychain counts as missing, so the search goes on to the
            // registry.
            if (value.empty()) {
                util::RegistryAccessor accessor;
                if (const std::string* cached = util::RegistryAccessor::getRegistry().findString(kVendorKey)) {
                    value = *cached;
                    cacheVendorIdentifierToKeychain(kVendorKey, value);
                }
            }
            if (value.empty()) {
                value = getIdentifierForVendor();
                if (value != kUnavailable) {
                    cacheVendorIdentifierToKeychain(kVendorKey, value);
                    cacheVendorIdentifierToRegistry(kVendorKey, value);
                }
            }
        } catch (const std::exception& error) {
            TARNEL_LOG("DeviceID", lang::log::Error, "Error while retrieving identifier for vendor: %s", error.what());
        } catch (...) {
            TARNEL_LOG("DeviceID", lang::log::Error, "Catched unknown error while retrieving identifier for vendor");
        }
        // A value found before an exception is still returned; only an empty one becomes
        // kUnavailable.
        return value.empty() ? kUnavailable : value;
    }

    void cacheVendorIdentifierToRegistry(const std::string& _key, const std::string& _value)
    {
        // Failures end here, so a cache that cannot be written does not cost the caller the
        // identifier already found.
        try {
            util::RegistryAccessor accessor;
            util::RegistryAccessor::getRegistry()[_key] = util::JSON(_value);
        } catch (const lang::Exception& error) {
            TARNEL_LOG("DeviceID", lang::log::Warning, "Failed to cache identifier for vendor. Error: %s",
                       error.what());
        } catch (...) {
            TARNEL_LOG("DeviceID", lang::log::Warning, "Failed to cache identifier for vendor. Unknown error.");
        }
    }

    void cacheVendorIdentifierToKeychain(const std::string& _key, const std::string& _value)
    {
        try {
            ZumKeychain::setString(_value, _key);
        } catch (const lang::Exception& error) {
            TARNEL_LOG("DeviceID", lang::log::Warning, "Failed to cache identifier for vendor. Error: %s",
                       error.what());
        } catch (...) {
            TARNEL_LOG("DeviceID", lang::log::Warning, "Failed to cache identifier for vendor. Unknown error.");
        }
    }

    // Derived from the machine identifier for this vendor alone, else an identifier
    // made once and kept in the data folder.
    std::string getIdentifierForVendor()
    {
        std::string machineId = firstLine(setting(&Sources::machineIdFile));
        // 32 hexadecimal digits are required; a missing file yields an empty line and falls
        // through to the stored identifier.
        if (isHex(machineId, 32)) {
            std::string scoped = kVendorScope + upper(machineId);
            util::Sha1Digest digest = util::sha1Digest(scoped.data(), scoped.size());
            // Sets the version 5 and variant bits of a UUID in the hash: a byte 6 of 0xAB becomes
            // 0x5B, and a byte 8 of 0xFF becomes 0xBF.
            digest[6] = static_cast<uint8_t>((digest[6] & 0x0F) | 0x50);
            digest[8] = static_cast<uint8_t>((digest[8] & 0x3F) | 0x80);
            return UUID::format(digest.data());
        }
        // Creating the data folder can throw, and this turns such a failure into kUnavailable.
        try {
            return storedIdentifier();
        } catch (const std::exception&) {
            return kUnavailable;
        }
    }
};

DeviceID::DeviceID() : m_impl(std::make_unique<Impl>()) {}

DeviceID::~DeviceID() = default;

std::string DeviceID::getDeviceId()
{
    return util::sha1Hex(m_impl->getIdentifierSource());
}

std::string DeviceID::getIdentifierForVendor()
{
    const std::string value = m_impl->getIdentifierForVendorCached();
    return value == kUnavailable ? std::string() : value;
}

void DeviceID::setHardwareAddressFile(const std::string& _path)
{
    lang::MutexLock lock(sources().mutex);
    sources().hardwareAddressFile = _path;
}

void DeviceID::setMachineIdFile(const std::string& _path)
{
    lang::MutexLock lock(sources().mutex);
    sources().machineIdFile = _path;
}

} // namespace pf
