/*
 * Turns engine paths into real files and hides whether a handle is a FILE* or came from a
 * registered callback table. The scheme text of a path picks the places to try, ResolvePath builds
 * the path, and Open takes the first place that works. Handles from a table are noted in a shared
 * map, which is asked before a handle is treated as a FILE*. Tables must therefore be registered
 * before the paths they serve are opened, and Close drops the note. Folders are looked up on first
 * use, so SetFolders belongs before the first file call.
 */
#include "engine/IO/PlatformFile.h"

#include "engine/Collections/Map.h"
#include "engine/Core/Assert.h"
#include "engine/Core/Log.h"
#include "engine/IO/UserFileSystem.h"
#include "platform/device/Device.h"

#include <dirent.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Kelvane::Engine {

namespace {

using UserFileSystem::FileUserCallbacks;

// The registry and the handle map live and die together, and before anything
// that holds a handle (the archive list touches them first).
struct FileLayerState {
    // Holds pointers to copies made at registration, so adding a table does not move one that
    // handles points at.
    AutoArray<FileUserCallbacks> tables;
    // Only handles that a table's m_Open returned; a handle that is not in here is taken for a
    // FILE*.
    Map<void*, FileUserCallbacks*> handles;
    String documents;
    String caches;
    String bundle;
};

FileLayerState& State()
{
    // Built on the first call, so code that registers a table during static start-up finds it
    // ready.
    static FileLayerState s_state;
    return s_state;
}

FileUserCallbacks* FindTable(void* _handle)
{
    FileUserCallbacks* table = nullptr;
    return State().handles.TryGetValue(_handle, table) ? table : nullptr;
}

FILE* AsFile(void* _handle)
{
    return static_cast<FILE*>(_handle);
}

// Makes every folder of an absolute folder path ending with "/".
void MakeFolders(const String& _folder)
{
    String built;
    char piece[2] = {0, 0};
    // For "/data/app/" this makes "/data" and then "/data/app": a folder is made when the slash
    // after it is reached, so text after the last slash makes none. A failing mkdir, as for a
    // folder already there, is passed over.
    for (const char* cursor = _folder.CStr(); *cursor; ++cursor) {
        if (*cursor == '/' && !built.IsEmpty())
            mkdir(built.CStr(), 0700);
        piece[0] = *cursor;
        built += piece;
    }
}

void SetKnownFolder(String& _folder, const String& _path)
{
    _folder = _path;
    MakeFolders(_folder);
}

// The platform's folder is asked for (and made) only while none is set: a folder set by the
// host or a test leaves the user's own untouched.
String& KnownFolder(String& _folder, std::string (*_platformFolder)())
{
    // ResolvePath only joins texts, so the folder has to carry its final slash.
    if (_folder.IsEmpty())
        SetKnownFolder(_folder, String((_platformFolder() + "/").c_str()));
    return _folder;
}

// "wb" empties an existing file at once, and fopen does not make missing folders.
FILE* OpenReal(const String& _path, bool _forWriting)
{
    return std::fopen(_path.CStr(), _forWriting ? "wb" : "rb");
}

} // namespace

namespace UserFileSystem {

int32_t RegisterFileUserCallbacks(const FileUserCallbacks& _table)
{
    State().tables.Add(new FileUserCallbacks(_table));
    return 0;
}

const AutoArray<FileUserCallbacks>& GetFileUserCallbacks()
{
    return State().tables;
}

} // namespace UserFileSystem

namespace Platform::File {

// The first match in this order wins: a path holding both "ram:" and "cache:" belongs to
// Documents. "rom:" without its slashes is no scheme here and leads to the search.
int32_t GetScheme(const String& _path)
{
    if (_path.Contains("ram://") || _path.Contains("ram:"))
        return kSchemeDocuments;
    if (_path.Contains("cache://") || _path.Contains("cache:"))
        return kSchemeCaches;
    if (_path.Contains("rom://"))
        return kSchemeBundle;
    return kSchemeSearch;
}

String ResolvePath(const String& _path, int32_t _scheme)
{
    String result;
    if (_scheme == kSchemeCaches)
        result = GetCachesPath();
    else if (_scheme == kSchemeDocuments)
        result = GetDocumentsPath();
    const char* text = _path.CStr();
    const char* colon = std::strchr(text, ':');
    if (colon) {
        // "ram://x" and "ram:x" both name x: drop the colon and up to two slashes.
        text = colon + 1;
        for (int i = 0; i < 2 && *text == '/'; ++i)
            ++text;
    }
    result += text;
    return result;
}

// Writing ends after the two folders: a path without scheme goes to Documents, and to Caches only
// if that fails. Reading goes on to the bundle and then the tables, so a file in Documents hides
// one of the same name further down.
void* Open(const String& _path, bool _forWriting)
{
    const int32_t scheme = GetScheme(_path);
    void* handle = nullptr;
    if (scheme == kSchemeSearch || scheme == kSchemeDocuments)
        handle = OpenReal(ResolvePath(_path, kSchemeDocuments), _forWriting);
    if (!handle && (scheme == kSchemeSearch || scheme == kSchemeCaches)) {
        handle = OpenReal(ResolvePath(_path, kSchemeCaches), _forWriting);
        if (!handle && _forWriting) {
            String line = String("Error was code: ") + String::FromInt(errno) + " - message: " + std::strerror(errno);
            LogError(line.CStr());
        }
    }
    if (!handle && scheme == kSchemeBundle && _forWriting)
        FatalError("CANNOT WRITE TO APP BUNDLE");
    if (!handle && _forWriting) {
        LogError((String("cannot open for writing: ") + _path).CStr());
        return nullptr;
    }
    if (!handle && (scheme == kSchemeSearch || scheme == kSchemeBundle)) {
        // The bundle serves resources by name and type: a path without "." is none.
        String resource = ResolvePath(_path, kSchemeBundle);
        if (resource.Contains("."))
            handle = OpenReal(GetBundlePath() + resource, false);
    }
    if (!handle && scheme == kSchemeSearch) {
        const AutoArray<FileUserCallbacks>& tables = State().tables;
        // Tables are asked in the order of registration, with the path as given, and the first to
        // return a handle serves it.
        for (uint32_t i = 0; i < tables.GetCount() && !handle; ++i) {
            handle = tables[i]->m_Open(_path.CStr(), "rb");
            if (handle)
                State().handles.Insert(handle, tables[i]);
        }
    }
    return handle;
}

void Close(void* _handle)
{
    if (!_handle)
        return;
    if (FileUserCallbacks* table = FindTable(_handle)) {
        // The note must not outlive the handle: a later fopen may return the same address, and
        // that file would then be sent to this table's functions.
        State().handles.RemoveKey(_handle);
        table->m_Close(_handle);
        return;
    }
    std::fclose(AsFile(_handle));
}

bool Exists(const String& _path)
{
    // Opening for reading is the test, so a file that is there but may not be read counts as
    // missing.
    void* handle = Open(_path, false);
    Close(handle);
    return handle != nullptr;
}

bool Delete(const String& _path)
{
    const int32_t scheme = GetScheme(_path);
    if (scheme == kSchemeBundle)
        FatalError("Cannot delete files from bundle.");
    bool removed = false;
    if (scheme == kSchemeSearch || scheme == kSchemeDocuments)
        removed = std::remove(ResolvePath(_path, kSchemeDocuments).CStr()) == 0;
    // Caches is tried only when nothing was removed from Documents, so a file held in both needs
    // two calls.
    if (!removed && (scheme == kSchemeSearch || scheme == kSchemeCaches))
        removed = std::remove(ResolvePath(_path, kSchemeCaches).CStr()) == 0;
    return removed;
}

int32_t Seek(void* _handle, int32_t _offset, int32_t _whence)
{
    if (FileUserCallbacks* table = FindTable(_handle))
        return table->m_Seek(_handle, _offset, _whence);
    // The layer's own 0, 1 and 2 become the C library's constants here; a table gets the number
    // unchanged.
    static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (_whence < 0 || _whence > 2)
        return -1;
    return std::fseek(AsFile(_handle), _offset, kWhence[_whence]);
}

int32_t Tell(void* _handle)
{
    if (FileUserCallbacks* table = FindTable(_handle))
        return int32_t(table->m_Tell(_handle));
    return int32_t(std::ftell(AsFile(_handle)));
}

int32_t GetSize(void* _handle)
{
    if (!_handle)
        return -1;
    // Leaves the handle at byte 0, wherever it stood before, so that a read of the whole file can
    // follow directly.
    Seek(_handle, 0, 2);
    int32_t size = Tell(_handle);
    Seek(_handle, 0, 0);
    return size;
}

int32_t Read(void* _buffer, int32_t _count, void* _handle)
{
    if (!_handle || _count < 0)
        return -1;
    if (FileUserCallbacks* table = FindTable(_handle))
        return int32_t(table->m_Read(_buffer, 1, size_t(_count), _handle));
    size_t got = std::fread(_buffer, 1, size_t(_count), AsFile(_handle));
    // Fewer bytes at the end of the file are a normal result; after a read error the bytes already
    // read are not reported.
    if (got < size_t(_count) && std::ferror(AsFile(_handle)))
        return -1;
    return int32_t(got);
}

const uint8_t* Map(void* _handle, int32_t _size)
{
    // mmap refuses a length of 0, and a table's handle has no file descriptor to map.
    if (!_handle || _size <= 0 || FindTable(_handle))
        return nullptr;
    // The view starts at byte 0 wherever the stream stands, and it stays valid after the handle is
    // closed.
    void* view = mmap(nullptr, size_t(_size), PROT_READ, MAP_PRIVATE, fileno(AsFile(_handle)), 0);
    return view == MAP_FAILED ? nullptr : static_cast<const uint8_t*>(view);
}

void Populate(const uint8_t* _bytes, size_t _count)
{
#ifdef MADV_POPULATE_READ
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    // madvise wants a page-aligned start, so the address is rounded down and the length grows by
    // the same amount. With 4096-byte pages, 100 bytes at 0x12345 become 937 bytes from 0x12000.
    const uintptr_t first = uintptr_t(_bytes) & ~(page - 1);
    if (_bytes != nullptr && _count != 0)
        madvise(reinterpret_cast<void*>(first), uintptr_t(_bytes) + _count - first, MADV_POPULATE_READ);
#else
    (void)_bytes;
    (void)_count;
#endif
}

void Evict(const uint8_t* _bytes, size_t _count)
{
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t first = uintptr_t(_bytes) & ~(page - 1);
    // Neighbouring bytes in the first and last page are dropped too, and also come back from the
    // file when read.
    if (_bytes != nullptr && _count != 0)
        madvise(reinterpret_cast<void*>(first), uintptr_t(_bytes) + _count - first, MADV_DONTNEED);
}

void Unmap(const uint8_t* _view, int32_t _size)
{
    if (_view)
        munmap(const_cast<uint8_t*>(_view), size_t(_size));
}

int32_t WriteBytes(const void* _data, int32_t _count, void* _handle)
{
    // The callback table has no write function, so its handles give 0, as does an empty write.
    if (!_handle || _count <= 0 || FindTable(_handle))
        return 0;
    return int32_t(std::fwrite(_data, 1, size_t(_count), AsFile(_handle)));
}

int8_t GetChar(void* _handle)
{
    KELVANE_ASSERT(!FindTable(_handle), "Engine/IO/PlatformFile");
    return int8_t(std::fgetc(AsFile(_handle)));
}

// The first folder that opens is the only one listed: an empty one in Documents hides its namesake
// in the bundle. The last try takes the path as it stands, and the archives are not asked.
void* OpenDirectory(const String& _path)
{
    const int32_t scheme = GetScheme(_path);
    DIR* directory = nullptr;
    if (scheme == kSchemeSearch || scheme == kSchemeDocuments)
        directory = opendir(ResolvePath(_path, kSchemeDocuments).CStr());
    if (!directory && (scheme == kSchemeSearch || scheme == kSchemeCaches))
        directory = opendir(ResolvePath(_path, kSchemeCaches).CStr());
    if (!directory && (scheme == kSchemeSearch || scheme == kSchemeBundle))
        directory = opendir((GetBundlePath() + ResolvePath(_path, kSchemeBundle)).CStr());
    if (!directory && scheme == kSchemeSearch)
        directory = opendir(_path.CStr());
    return directory;
}

const char* ReadDirectoryEntry(void* _directory)
{
    while (dirent* entry = readdir(static_cast<DIR*>(_directory))) {
        // This also passes over "." and "..", which are folders.
        if (entry->d_type != DT_DIR)
            return entry->d_name;
    }
    return nullptr;
}

void CloseDirectory(void* _directory)
{
    if (_directory)
        closedir(static_cast<DIR*>(_directory));
}

bool CreateDirectory(const String& _path)
{
    const int32_t scheme = GetScheme(_path);
    if (scheme == kSchemeBundle)
        FatalError("Cannot create directory in application bundle.");
    if ((scheme == kSchemeSearch || scheme == kSchemeDocuments) && mkdir(ResolvePath(_path, kSchemeDocuments).CStr(), 0700) == 0)
        return true;
    if ((scheme == kSchemeSearch || scheme == kSchemeCaches) && mkdir(ResolvePath(_path, kSchemeCaches).CStr(), 0700) == 0)
        return true;
    return scheme == kSchemeSearch && mkdir(_path.CStr(), 0700) == 0;
}

String GetDocumentsPath()
{
    return KnownFolder(State().documents, Kelvane::Platform::GetDocumentsFolder);
}

String GetCachesPath()
{
    return KnownFolder(State().caches, Kelvane::Platform::GetCachesFolder);
}

String GetBundlePath()
{
    String& bundle = State().bundle;
    // Unlike the other two folders, this one is only looked up, never made.
    if (bundle.IsEmpty())
        bundle = String(Kelvane::Platform::GetBundleFolder().c_str());
    return bundle;
}

void SetFolders(const String& _documents, const String& _caches, const String& _bundle)
{
    if (!_documents.IsEmpty())
        SetKnownFolder(State().documents, _documents);
    if (!_caches.IsEmpty())
        SetKnownFolder(State().caches, _caches);
    if (!_bundle.IsEmpty())
        State().bundle = _bundle;
}

uint64_t GetFreeSpace(const String& _path)
{
    struct statvfs stats;
    // The path goes to the system as it is, without scheme handling, so it has to be a real one. A
    // result of 0 means either a full disk or a failed query.
    if (statvfs(_path.CStr(), &stats) != 0)
        return 0;
    return uint64_t(stats.f_bavail) * stats.f_frsize;
}

} // namespace Platform::File

} // namespace Kelvane::Engine
