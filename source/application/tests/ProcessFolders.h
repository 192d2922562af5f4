#pragma once
// Folders of the test program's own for the services a process binds once.
#include "platform/device/Device.h"
#include "tarnel/modules/io/StorageRoots.h"
#include "tarnel/modules/pf/DataFolder.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace Kelvane::Fizzgrove::Testing {

// The notification scheduler and the app-events log (the platform's Documents and Caches
// settings), the cloud client's app data and the platform library's data keep the folder they
// first find for the whole process. They get one temporary folder of the program's own, removed
// at its exit, in place of the player's folders or the working directory; a folder the program
// chose already (a cloud test's environment) stays. Returns the folder.
inline const std::filesystem::path& UseProcessFolders()
{
    struct Folders {
        std::filesystem::path root;
        Folders()
        {
            // The app data's default, unless a folder was chosen before this.
            const std::string defaultDocuments = Kelvane::Platform::GetDocumentsFolder();
            std::string pattern = (std::filesystem::temp_directory_path() / "kelvane-process-XXXXXX").string();
            if (mkdtemp(pattern.data()) == nullptr)
                std::abort();
            root = pattern;
            std::filesystem::create_directories(root / "documents");
            std::filesystem::create_directories(root / "caches");
            setenv("KELVANE_DOCUMENTS_DIR", (root / "documents").c_str(), 0);
            setenv("KELVANE_CACHES_DIR", (root / "caches").c_str(), 0);
            if (io::getAppDataPath() == defaultDocuments)
                io::setAppDataPath((root / "documents").string());
            // The library's default folder is named for it.
            if (std::filesystem::path(pf::getDataFolder()).filename() == "tarnel")
                pf::setDataFolder((root / "data").string());
        }
        ~Folders()
        {
            std::error_code ignored;
            std::filesystem::remove_all(root, ignored);
        }
    };
    static Folders s_folders;
    return s_folders.root;
}

} // namespace Kelvane::Fizzgrove::Testing
