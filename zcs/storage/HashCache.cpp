/*
 * Keeps the hashes in a JSON file per player, read and written through LocalStorage. A caller
 * first gets the file's name from hashCacheName and passes it to the other routines. Saving and
 * deleting load the whole object, change one entry and write it all back, so the lock has to span
 * the whole sequence or a parallel change would be lost.
 */
#include "zcs/storage/HashCache.h"

#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/util/JSON.h"
#include "zcs/core/Log.h"
#include "zcs/session/LocalStorage.h"

#include <exception>
#include <mutex>

namespace zcs::storage {

namespace {

const char* const kTag = "Storage";
const char* const kCachePrefix = "hivelet_storage_hashes_";

std::recursive_mutex& cacheMutex()
{
    // A function-local static is created on first use, and the language makes that creation
    // thread-safe. Being recursive, the mutex can be locked again by the thread that holds it.
    static std::recursive_mutex mutex;
    return mutex;
}

} // namespace

std::optional<std::string> hashCacheName(const std::string& _playerId)
{
    // The explicit length 3 puts the NUL character into the search set; without it the text would
    // end before the NUL.
    if (_playerId.find_first_of(std::string("/\\\0", 3)) != std::string::npos ||
        _playerId.find("..") != std::string::npos) {
        TARNEL_LOG(kTag, lang::log::Error, "No hash cache: the player id is not a safe file name");
        return std::nullopt;
    }
    return kCachePrefix + _playerId;
}

std::string loadHash(const std::string& _cacheName, const std::string& _storedKey)
{
    std::lock_guard lock(cacheMutex());
    try {
        const std::string text = LocalStorage(_cacheName).getData();
        // An empty file is an ordinary cache miss and returns before the parser could report it as
        // an error.
        if (text.empty())
            return "";
        const util::JSON root = util::JSON::parse(text);
        const util::JSON& hashes = root["hashes"];
        hashes.checkType(util::JSON::Object);
        const util::JSON* hash = hashes.find(_storedKey);
        if (hash == nullptr)
            return "";
        hash->checkType(util::JSON::String);
        return hash->asString();
    } catch (const std::exception& error) {
        ZCS_LOG(kTag, "Exception in %s : %s", "loadHash", error.what());
        return "";
    }
}

void saveHash(const std::string& _cacheName, const std::string& _storedKey, const std::string& _hash)
{
    std::lock_guard lock(cacheMutex());
    try {
        LocalStorage file(_cacheName);
        util::JSON root;
        if (!file.getData().empty()) {
            try {
                root = util::JSON::parse(file.getData());
            } catch (const std::exception& error) {
                // The error is logged and not passed on: root stays empty, and the code below goes
                // on to write a new file.
                ZCS_LOG(kTag, "Exception in %s : %s", "saveHash", error.what());
            }
        }
        const util::JSON* hashes = root.find("hashes", util::JSON::Object);
        if (hashes != nullptr) {
            root["hashes"][_storedKey] = _hash;
        } else {
            // Reached when "hashes" is missing or is not an object; a wrong type is replaced and
            // not indexed into.
            util::JSON fresh(util::JSON::Object);
            fresh[_storedKey] = _hash;
            root["hashes"] = fresh;
        }
        file.setData(root.toString(0));
    } catch (const std::exception& error) {
        ZCS_LOG(kTag, "Exception in %s : %s", "saveHash", error.what());
    }
}

void deleteLocalKey(const std::string& _cacheName, const std::string& _storedKey)
{
    std::lock_guard lock(cacheMutex());
    try {
        LocalStorage file(_cacheName);
        util::JSON root = util::JSON::parse(file.getData());
        // With no map there is nothing to forget, and the file is left unwritten.
        if (root.find("hashes", util::JSON::Object) == nullptr)
            return;
        if (root["hashes"].erase(_storedKey))
            ZCS_LOG(kTag, "Key deleted from local cache");
        else
            ZCS_LOG(kTag, "Key not deleted because it doesn't exist in the local cache");
        file.setData(root.toString(0));
    } catch (const std::exception&) {
        ZCS_LOG(kTag, "Key deletion failed, local cache corrupted, or file system failure");
    }
}

} // namespace zcs::storage
