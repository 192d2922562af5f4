#pragma once

#include <map>
#include <string>
#include <vector>

struct spAtlasPage;

// The host side of the runtime for tests: files served from memory, texture hooks recorded.
namespace skeletal::test {

struct TestHost
{
    std::map<std::string, std::string> files;
    std::vector<std::string> createdPaths;
    std::vector<const spAtlasPage*> disposedPages;
    int liveTextures = 0;

    static TestHost& Get();
    void Reset();
};

} // namespace skeletal::test
