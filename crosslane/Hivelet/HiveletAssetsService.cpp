#include "crosslane/Hivelet/HiveletAssetsService.h"

#include "engine/Core/Assert.h"
#include "engine/Core/Log.h"
#include "engine/IO/FileUtils.h"
#include "engine/IO/PathNames.h"
#include "engine/IO/PlatformFile.h"

#include <algorithm>
#include <cctype>

namespace Kelvane::Crosslane_Legacy::Hivelet {

namespace {

namespace PlatformFile = Engine::Platform::File;

std::string LowerCaseName(std::string _text)
{
    std::transform(_text.begin(), _text.end(), _text.begin(), [](unsigned char _c) { return char(std::tolower(_c)); });
    return _text;
}

bool IsWildcard(const std::string& _key)
{
    return !_key.empty() && _key.back() == '*';
}

bool WildcardMatches(const std::string& _key, const std::string& _lowerName)
{
    return IsWildcard(_key) && _lowerName.compare(0, _key.size() - 1, _key, 0, _key.size() - 1) == 0;
}

// Where the file layer puts the path: Documents or Caches, never the bundle, and
// no ".." that climbs out.
bool StaysInUserFolders(const std::string& _path)
{
    const Engine::String path(_path.c_str());
    const int32_t scheme = PlatformFile::GetScheme(path);
    return scheme != PlatformFile::kSchemeBundle
        && Engine::IsSafeRelativeName(PlatformFile::ResolvePath(path, PlatformFile::kSchemeSearch).CStr());
}

} // namespace

bool HiveletAssetsService::RegisterAsset(const std::string& _folder, const std::string& _name,
                                         const std::string& _localPath)
{
    if (!StaysInUserFolders(_localPath)) {
        Engine::LogError(("assets: \"" + Engine::LoggableName(_name) + "\" is not registered: its local path \""
                          + Engine::LoggableName(_localPath) + "\" leaves the Documents and Caches folders")
                             .c_str());
        return false;
    }
    const std::string key = LowerCaseName(_name);
    const auto it = m_assetsToFolder.find(key);
    KELVANE_ASSERT(it == m_assetsToFolder.end(), "crosslane/Hivelet/HiveletAssetsService");
    m_assetsToFolder.emplace(key, Registration{_folder, _localPath});
    return true;
}

const HiveletAssetsService::Registration* HiveletAssetsService::FindAsset(const std::string& _name) const
{
    const std::string name = LowerCaseName(_name);
    if (const auto exact = m_assetsToFolder.find(name); exact != m_assetsToFolder.end())
        return &exact->second;
    for (const auto& [key, registration] : m_assetsToFolder) {
        if (WildcardMatches(key, name))
            return &registration;
    }
    return nullptr;
}

bool HiveletAssetsService::IsAssetInFolder(const std::string& _folder, const std::string& _name) const
{
    const std::string name = LowerCaseName(_name);
    if (const auto exact = m_assetsToFolder.find(name); exact != m_assetsToFolder.end())
        return exact->second.folder == _folder;
    return std::any_of(m_assetsToFolder.begin(), m_assetsToFolder.end(),
                       [&name](const auto& _entry) { return WildcardMatches(_entry.first, name); });
}

int32_t HiveletAssetsService::DeleteFolderAssets(const std::string& _folder)
{
    int32_t deleted = 0;
    for (const auto& [key, registration] : m_assetsToFolder) {
        if (registration.folder == _folder && FileExists(registration.localPath)
            && Engine::FileUtils::DeleteFile(registration.localPath))
            ++deleted;
    }
    return deleted;
}

int32_t HiveletAssetsService::InstallAssets(const std::string& _downloadFolder, const std::vector<std::string>& _names,
                                            Files& _files)
{
    int32_t installed = 0;
    for (const std::string& name : _names) {
        const Registration* registration = FindAsset(name);
        if (registration == nullptr)
            continue;
        const std::string source = _downloadFolder + name;
        const std::string& target = registration->localPath;
        if (!Engine::FileUtils::CopyFile(source, target))
            continue;
        if (LowerCaseName(Engine::FileUtils::GetExtension(target)) == "cmp"
            && !Engine::FileUtils::UnpackGzFile(target, kMaxUnpackedSize)) {
            Engine::LogError(("assets: \"" + Engine::LoggableName(name) + "\" is not installed: " + target
                              + " is not gzip data that unpacks within " + std::to_string(kMaxUnpackedSize)
                              + " bytes")
                                 .c_str());
            Engine::FileUtils::DeleteFile(target);
            continue;
        }
        _files.emplace_back(source, target);
        ++installed;
    }
    return installed;
}

} // namespace Kelvane::Crosslane_Legacy::Hivelet
