#include "tarnel/modules/net/TrustStore.h"

#include <mutex>

namespace net {

namespace {

std::mutex& storeMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<std::string>& storeFiles()
{
    static std::vector<std::string> files;
    return files;
}

} // namespace

void TrustStore::addCaFile(const std::string& _path)
{
    std::lock_guard lock(storeMutex());
    storeFiles().push_back(_path);
}

std::vector<std::string> TrustStore::caFiles()
{
    std::lock_guard lock(storeMutex());
    return storeFiles();
}

} // namespace net
