/*
 * Redirects the file layer to a temporary root for the lifetime of one object. The constructor
 * saves the current folders before setting its own, and the destructor puts them back before
 * deleting the root, so objects that overlap must be destroyed in reverse order.
 */
#include "engine/IO/tests/TempFolders.h"

#include "engine/IO/PlatformFile.h"

#include <fstream>
#include <iterator>
#include <random>

namespace Kelvane::Engine::Testing {

TempFolders::TempFolders()
    : m_previousDocuments(Platform::File::GetDocumentsPath().CStr()),
      m_previousCaches(Platform::File::GetCachesPath().CStr()),
      m_previousBundle(Platform::File::GetBundlePath().CStr())
{
    std::random_device random;
    // The random number keeps test programs running side by side out of each other's folders.
    m_root = std::filesystem::temp_directory_path() / ("kelvane-files-" + std::to_string(random()));
    std::filesystem::create_directories(Bundle());
    Platform::File::SetFolders(String((Documents().string() + "/").c_str()), String((Caches().string() + "/").c_str()),
                               String((Bundle().string() + "/").c_str()));
}

TempFolders::~TempFolders()
{
    Platform::File::SetFolders(String(m_previousDocuments.c_str()), String(m_previousCaches.c_str()),
                               String(m_previousBundle.c_str()));
    // With an error code remove_all reports failure instead of throwing, which in a destructor
    // would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
}

void TempFolders::Put(const std::filesystem::path& _path, const std::string& _text)
{
    std::filesystem::create_directories(_path.parent_path());
    std::ofstream(_path, std::ios::binary) << _text;
}

// A file that cannot be opened reads as empty.
std::string TempFolders::Get(const std::filesystem::path& _path)
{
    std::ifstream in(_path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace Kelvane::Engine::Testing
