#pragma once
#include "engine/Core/String.h"

#include <cstdint>

namespace Kelvane::Engine::Quarn {

class Archive;

// Mounts `.dz` archives and serves their members to the platform file layer: a
// path without scheme that is in neither folder nor the bundle is looked up in the
// archives, the one mounted last first.
class ArchiveManager {
public:
    static constexpr uint32_t kMaxArchives = 1000;

    // 0 when mounted (a missing file mounts empty); otherwise the failure's result
    // code, logged with the path, and nothing is mounted.
    static int32_t AddArchive(const String& _path);
    // 0, or 1 when no archive was mounted with exactly this path, or 2 (logged, the
    // archive stays) while members of it are still open.
    static int32_t RemoveArchive(const String& _path);
    // An archive was mounted with exactly this path.
    static bool IsMounted(const String& _path);
    static uint32_t GetArchiveCount();
};

} // namespace Kelvane::Engine::Quarn
