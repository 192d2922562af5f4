#pragma once
#include "engine/Core/String.h"

#include <cstdint>

// The one file layer under the engine and the game: maps engine paths onto the
// Documents and Caches folders, the read-only bundle and the mounted archives.
namespace Kelvane::Engine::Platform::File {

// Location classes of a path, from scheme text found anywhere in it.
enum eScheme : int32_t {
    kSchemeSearch = 0,   // Documents, Caches, bundle, then the mounted archives
    kSchemeDocuments = 1, // "ram://" or "ram:"
    kSchemeBundle = 2,    // "rom://"
    kSchemeCaches = 3,    // "cache://" or "cache:"
};

int32_t GetScheme(const String& _path);
// The real path: the class's folder followed by the path after its scheme.
String ResolvePath(const String& _path, int32_t _scheme);

// Null when the file cannot be opened. Writing into the bundle is fatal.
void* Open(const String& _path, bool _forWriting);
void Close(void* _handle);
bool Exists(const String& _path);
// True when a file was removed. A bundle-only path is fatal; a path without
// scheme that is in neither folder gives false.
bool Delete(const String& _path);
int32_t GetSize(void* _handle);
// Bytes read; -1 for a null handle or a read error.
int32_t Read(void* _buffer, int32_t _count, void* _handle);
// The file's first _size bytes mapped read-only, so that a whole-file reader does not copy
// them; null for archive entries, an empty file or a failed mapping, where the caller reads
// instead. Released with Unmap. Pages are put in place as they are read, or ahead with Populate.
const uint8_t* Map(void* _handle, int32_t _size);
void Unmap(const uint8_t* _view, int32_t _size);
// Puts the pages of bytes about to be read in place in one go rather than a fault at a time
// (a page's clear rows below its pictures are never read, so never mapped); nothing where the
// system cannot, or for memory that is not a mapping.
void Populate(const uint8_t* _bytes, size_t _count);
// Takes the pages of mapped bytes out of the process's memory (whole pages round them); a later
// read brings them back from the file. Only for a mapped view kept past its reading, whose pages
// are otherwise held until it goes: memory that is not a mapped file would lose its bytes.
void Evict(const uint8_t* _bytes, size_t _count);
int32_t WriteBytes(const void* _data, int32_t _count, void* _handle);
// Whence 0 from the start, 1 from the current position, 2 from the end.
int32_t Seek(void* _handle, int32_t _offset, int32_t _whence);
int32_t Tell(void* _handle);
// The next byte as a signed value, -1 at the end; real files only.
int8_t GetChar(void* _handle);

void* OpenDirectory(const String& _path);
// The next entry that is not a folder; null at the end. Valid until the next call.
const char* ReadDirectoryEntry(void* _directory);
void CloseDirectory(void* _directory);
bool CreateDirectory(const String& _path);

// Folder paths end with "/"; the device's folders unless set, made on first use.
String GetDocumentsPath();
String GetCachesPath();
// The bundle's resource folder, ending with "/".
String GetBundlePath();
// Points the three folders elsewhere (tests, tools); an empty text keeps the folder.
void SetFolders(const String& _documents, const String& _caches, const String& _bundle);
uint64_t GetFreeSpace(const String& _path);

} // namespace Kelvane::Engine::Platform::File
