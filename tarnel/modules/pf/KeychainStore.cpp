/*
 * Keeps password items as lines of one text file. Each operation takes the lock, loads the whole
 * file and looks the item up by service and account, and a change then writes the whole file back.
 * No item is cached between calls, so a lookup sees what the file holds at that moment. load and
 * save take no lock themselves and rely on the caller holding it. A failed save reaches the caller
 * as errSecIO.
 */
#include "tarnel/modules/pf/KeychainStore.h"

#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/lang/Mutex.h"
#include "tarnel/modules/lang/Text.h"
#include "tarnel/modules/pf/DataFolder.h"
#include "tarnel/modules/util/BaseN.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace pf {

namespace {

struct Identity {
    std::string prefix = "KELVANE";
    std::string bundleIdentifier = "com.kelvane.bubbles";
};

// Built on the first call, so static initialisers in other files can already use it.
Identity& identity()
{
    static Identity instance;
    return instance;
}

// One process-wide lock keeps each read-change-write of the file whole.
lang::Mutex& storeMutex()
{
    static lang::Mutex mutex;
    return mutex;
}

bool matches(const KeychainItem& _item, const std::string& _service, const std::string& _account)
{
    return _item.service == _service && _item.account == _account;
}

// Base64url text contains neither "~" nor a line break, so a field may hold any bytes without
// upsetting the split into fields or lines. The field order here must match the one decodeLine
// reads.
std::string encodeLine(const KeychainItem& _item)
{
    std::string line;
    for (const std::string* field : {&_item.service, &_item.account, &_item.accessGroup, &_item.accessible, &_item.data})
        line += util::Base64Url::encode(*field) + "~";
    // The loop puts "~" after every field; the last one must go, or the line would no longer split
    // into five.
    line.pop_back();
    return line;
}

// Gives a whole item or none: a wrong field count or a field that fails to decode yields nullopt,
// so one bad line cannot stop load from reading the rest.
std::optional<KeychainItem> decodeLine(const std::string& _line)
{
    std::vector<std::string> fields = lang::split(_line, "~");
    if (fields.size() != 5)
        return std::nullopt;
    try {
        return KeychainItem{util::Base64Url::decode(fields[0]), util::Base64Url::decode(fields[1]),
                            util::Base64Url::decode(fields[2]), util::Base64Url::decode(fields[3]),
                            util::Base64Url::decode(fields[4])};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

void KeychainStore::setApplicationIdentity(const std::string& _prefix, const std::string& _bundleIdentifier)
{
    identity() = {_prefix, _bundleIdentifier};
}

std::string KeychainStore::bundleIdentifier()
{
    return identity().bundleIdentifier;
}

std::string KeychainStore::defaultAccessGroup()
{
    return identity().prefix + "." + identity().bundleIdentifier;
}

std::string KeychainStore::filePath()
{
    return getDataFolder() + "/keychain";
}

// A missing file reads as empty contents, which lets the first add create it.
KeychainStore::Contents KeychainStore::load()
{
    Contents contents;
    std::ifstream file(filePath(), std::ios::binary);
    int number = 0;
    for (std::string line; std::getline(file, line);) {
        ++number;
        if (std::optional<KeychainItem> item = decodeLine(line)) {
            contents.items.push_back(std::move(*item));
        } else {
            TARNEL_LOG("Keychain", lang::log::Error, "%s line %d is not a keychain item; it is kept but not used",
                       filePath().c_str(), number);
            contents.unreadable.push_back(line);
        }
    }
    return contents;
}

// Written to a temporary file that replaces the old one in one rename.
bool KeychainStore::save(const Contents& _contents)
{
    // Unreadable lines are written back first, so they move ahead of the items but keep their
    // order among themselves.
    std::string text;
    for (const std::string& line : _contents.unreadable)
        text += line + "\n";
    for (const KeychainItem& item : _contents.items)
        text += encodeLine(item) + "\n";
    std::string path = filePath();
    std::string temporary = path + ".tmp";
    try {
        createDataFolder();
    } catch (const std::exception& error) {
        TARNEL_LOG("Keychain", lang::log::Error, "%s", error.what());
        return false;
    }
    int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The mode given to open applies only to a newly created file, so fchmod also covers a
    // leftover temporary file. fsync comes before the rename so that the data is on disk before
    // the new file takes the old one's name.
    bool written = descriptor >= 0 && fchmod(descriptor, 0600) == 0 &&
                   write(descriptor, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                   fsync(descriptor) == 0;
    // Saved at once, because close may change errno.
    int error = errno;
    if (descriptor >= 0 && close(descriptor) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    if (written)
        error = errno;
    TARNEL_LOG("Keychain", lang::log::Error, "Cannot write %s: %s", path.c_str(), std::strerror(error));
    // The old file has not been touched at this point; only the failed attempt is removed.
    unlink(temporary.c_str());
    return false;
}

// Passing null for _item just asks whether the item exists.
int32_t KeychainStore::copyMatching(const std::string& _service, const std::string& _account, KeychainItem* _item)
{
    lang::MutexLock lock(storeMutex());
    Contents contents = load();
    auto found = std::find_if(contents.items.begin(), contents.items.end(),
                              [&](const KeychainItem& _candidate) { return matches(_candidate, _service, _account); });
    if (found == contents.items.end())
        return errSecItemNotFound;
    if (_item != nullptr)
        *_item = *found;
    return errSecSuccess;
}

// Service and account alone decide what is a duplicate, so the same pair in another access group
// is refused too. The default group is stored with the item and does not follow a later change of
// identity.
int32_t KeychainStore::add(KeychainItem _item)
{
    lang::MutexLock lock(storeMutex());
    Contents contents = load();
    for (const KeychainItem& item : contents.items) {
        if (matches(item, _item.service, _item.account))
            return errSecDuplicateItem;
    }
    if (_item.accessGroup.empty())
        _item.accessGroup = defaultAccessGroup();
    contents.items.push_back(std::move(_item));
    return save(contents) ? errSecSuccess : errSecIO;
}

// Replaces the data and accessibility but leaves the item's access group as it was.
int32_t KeychainStore::update(const std::string& _service, const std::string& _account, const std::string& _accessible,
                              const std::string& _data)
{
    lang::MutexLock lock(storeMutex());
    Contents contents = load();
    bool found = false;
    for (KeychainItem& item : contents.items) {
        if (matches(item, _service, _account)) {
            item.accessible = _accessible;
            item.data = _data;
            found = true;
        }
    }
    if (!found)
        return errSecItemNotFound;
    return save(contents) ? errSecSuccess : errSecIO;
}

int32_t KeychainStore::remove(const std::string& _service, const std::string& _account)
{
    lang::MutexLock lock(storeMutex());
    Contents contents = load();
    auto end = std::remove_if(contents.items.begin(), contents.items.end(),
                              [&](const KeychainItem& _item) { return matches(_item, _service, _account); });
    // Nothing matched, so the file is not rewritten.
    if (end == contents.items.end())
        return errSecItemNotFound;
    contents.items.erase(end, contents.items.end());
    return save(contents) ? errSecSuccess : errSecIO;
}

} // namespace pf
