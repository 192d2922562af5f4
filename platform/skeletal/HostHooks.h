#pragma once

#include <cstddef>
#include <string>

struct spAtlasPage;

// Memory the runtime frees itself: the host allocates the buffers it hands over with spAlloc.
void* spAlloc(std::size_t _size);
void spFree(void* _memory);

// The three hooks the host implements; the runtime only declares them.
// Reads a whole file into a buffer from spAlloc and stores its length; null when it cannot.
char* _spUtil_readFile(const char* _path, int* _length);
// Creates the texture of an atlas page from the page path (atlas folder plus page file name):
// sets the page's rendererObject and may correct its width and height.
void _spAtlasPage_createTexture(spAtlasPage* _page, const char* _path);
// Releases what _spAtlasPage_createTexture made; called once for every created page.
void _spAtlasPage_disposeTexture(spAtlasPage* _page);

namespace skeletal {

// Reads a whole file through _spUtil_readFile; logs and returns false when the host cannot.
bool ReadHostFile(const char* _path, std::string& _contents);

} // namespace skeletal
