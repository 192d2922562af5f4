/*
 * Gives the skeletal runtime its file and texture hooks, all backed by one shared TestHost. Reads
 * come from its in-memory map, while texture creation and disposal are logged and counted there
 * for tests to check.
 */
#include "platform/skeletal/tests/TestHost.h"

#include "platform/skeletal/Atlas.h"
#include "platform/skeletal/HostHooks.h"

#include <cstring>

namespace skeletal::test {

TestHost& TestHost::Get()
{
    static TestHost host;
    return host;
}

// Textures still alive are forgotten too: disposing one after a reset takes liveTextures from 0 to
// -1, so free loaded atlases first.
void TestHost::Reset()
{
    *this = TestHost();
}

} // namespace skeletal::test

using skeletal::test::TestHost;

// The caller owns the buffer, hence the runtime's own allocator. An unknown path gives null and
// leaves _length untouched.
char* _spUtil_readFile(const char* _path, int* _length)
{
    auto found = TestHost::Get().files.find(_path);
    if (found == TestHost::Get().files.end())
        return nullptr;
    const std::string& bytes = found->second;
    char* buffer = static_cast<char*>(spAlloc(bytes.size()));
    std::memcpy(buffer, bytes.data(), bytes.size());
    *_length = static_cast<int>(bytes.size());
    return buffer;
}

// The texture stands in as a heap string holding the page path, so a missed dispose leaks.
void _spAtlasPage_createTexture(spAtlasPage* _page, const char* _path)
{
    TestHost::Get().createdPaths.push_back(_path);
    ++TestHost::Get().liveTextures;
    _page->rendererObject = new std::string(_path);
}

void _spAtlasPage_disposeTexture(spAtlasPage* _page)
{
    TestHost::Get().disposedPages.push_back(_page);
    --TestHost::Get().liveTextures;
    delete static_cast<std::string*>(_page->rendererObject);
    _page->rendererObject = nullptr;
}
