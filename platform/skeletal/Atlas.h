#pragma once

#include <memory>
#include <string>
#include <vector>

struct spAtlas;

// One texture page of an atlas; the host's texture hangs on rendererObject.
struct spAtlasPage
{
    std::string name; // file name as the atlas writes it
    int width = 0;
    int height = 0;
    void* rendererObject = nullptr;
    spAtlas* atlas = nullptr;
};

// A named rectangle of a page, in pixels and in texture coordinates (v grows downwards).
struct spAtlasRegion
{
    std::string name;
    spAtlasPage* page = nullptr;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    float u = 0.0f;
    float v = 0.0f;
    float u2 = 0.0f;
    float v2 = 0.0f;
};

struct spAtlas
{
    std::vector<std::unique_ptr<spAtlasPage>> pages;
    std::vector<spAtlasRegion> regions;
    void* rendererObject = nullptr;
};

// Reads "<path>" through the host's file hook and creates every page's texture through the
// page hook; null (with a logged error) when the file is missing or malformed.
spAtlas* spAtlas_createFromFile(const char* _path, void* _rendererObject);
// Disposes every page's texture through the host's dispose hook, then the atlas.
void spAtlas_dispose(spAtlas* _atlas);
spAtlasRegion* spAtlas_findRegion(spAtlas* _atlas, const char* _name);
