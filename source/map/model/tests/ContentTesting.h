#pragma once
#include "engine/IO/tests/TempFolders.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace Kelvane::Fizzgrove::Testing {

// An archive of the content release the build made: its bytes, CRC-32 and the
// file name the content server, the bundle and the archive folders give it.
struct ReleaseArchive {
    explicit ReleaseArchive(const std::string& _name)
        : bytes(Engine::Testing::TempFolders::Get(std::string(KELVANE_DLC_RELEASE_DIR "archives/") + _name))
    {
        crc = uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
        char crcText[16];
        std::snprintf(crcText, sizeof crcText, "%X", crc);
        fileName = _name + "_" + crcText + ".dat";
    }

    std::string bytes;
    uint32_t crc = 0;
    std::string fileName;
};

// An environment setting for the scope, the earlier value back afterwards.
class ScopedSetting {
public:
    ScopedSetting(const char* _name, const std::string& _value) : m_name(_name)
    {
        if (const char* earlier = std::getenv(_name))
            m_earlier = earlier;
        ::setenv(_name, _value.c_str(), 1);
    }
    ~ScopedSetting()
    {
        if (m_earlier)
            ::setenv(m_name, m_earlier->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    ScopedSetting(const ScopedSetting&) = delete;
    ScopedSetting& operator=(const ScopedSetting&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_earlier;
};

} // namespace Kelvane::Fizzgrove::Testing
