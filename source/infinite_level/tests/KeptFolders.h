#pragma once
#include "engine/IO/PlatformFile.h"
#include "engine/IO/tests/TempFolders.h"

namespace Kelvane::Fizzgrove::Testing {

// The file layer's folders when made, set again when destroyed.
struct SavedFolders {
    Engine::String documents = Engine::Platform::File::GetDocumentsPath();
    Engine::String caches = Engine::Platform::File::GetCachesPath();
    Engine::String bundle = Engine::Platform::File::GetBundlePath();
    ~SavedFolders() { Engine::Platform::File::SetFolders(documents, caches, bundle); }
};

// Fresh temporary folders for one case, and the program's own folders (the bundle the
// other cases read) back afterwards.
class KeptFolders : private SavedFolders, public Engine::Testing::TempFolders {};

} // namespace Kelvane::Fizzgrove::Testing
