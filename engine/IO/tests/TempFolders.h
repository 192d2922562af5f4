#pragma once
#include <filesystem>
#include <string>

namespace Kelvane::Engine::Testing {

// Fresh Documents, Caches and bundle folders under a temporary root, set as the
// file layer's folders for the test; removed afterwards, and the folders set
// before are set again, so that a later test does not write into removed ones.
class TempFolders {
public:
    TempFolders();
    ~TempFolders();

    const std::filesystem::path& Root() const { return m_root; }
    std::filesystem::path Documents() const { return m_root / "documents"; }
    std::filesystem::path Caches() const { return m_root / "caches"; }
    std::filesystem::path Bundle() const { return m_root / "bundle"; }

    // Writes _text to the file (making its folders).
    static void Put(const std::filesystem::path& _path, const std::string& _text);
    static std::string Get(const std::filesystem::path& _path);

private:
    std::filesystem::path m_root;
    std::string m_previousDocuments;
    std::string m_previousCaches;
    std::string m_previousBundle;
};

} // namespace Kelvane::Engine::Testing
