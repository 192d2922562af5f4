#pragma once
#include "engine/Collections/Equality.h"
#include "engine/Collections/ObjectArray.h"
#include "engine/Core/String.h"
#include "engine/Quarn/ChunkManager.h"
#include "engine/Quarn/Decoders/LZDecoder.h"

#include <cstdint>

namespace Kelvane::Engine::Quarn {

class Archive;

// An open member of an archive: a read cursor over its chunks.
struct ArchiveFile {
    enum eState : uint8_t { kReading = 0, kAtEnd = 1, kFailed = 2 };

    int32_t position = 0;           // negative: failed
    int32_t size = 0;
    uint32_t chunkStart = 0;        // member offset of the current chunk
    const uint16_t* pChunk = nullptr;      // into the member's chunk list
    const uint16_t* pBlockChunk = nullptr; // the chunk the block was decoded from
    const uint8_t* pBlock = nullptr;
    uint32_t blockStart = 0;
    uint32_t blockLength = 0;
    uint8_t state = kReading;
    Archive* pArchive = nullptr;
    uint32_t fileIndex = 0;
};

// One mounted `.dz` archive: its file and folder tables, the chunk lists of its
// members and the chunk manager that reads their data.
class Archive {
public:
    Archive() = default;
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    // Frees the tables and closes every file the archive opened.
    ~Archive();

    // Mounts the archive at _path; a result code. A file that cannot be opened
    // mounts as an empty archive.
    int32_t Open(const String& _path);

    // A new handle on the member, or null (no such member, a mode other than
    // "r" or "rb", an archive that is not open).
    ArchiveFile* OpenFile(const String& _path, const char* _mode);
    // Whole elements read.
    uint32_t Read(void* _buffer, uint32_t _elementSize, uint32_t _count, ArchiveFile* _file);
    // 0, or 1 for an unknown whence.
    int32_t Seek(ArchiveFile* _file, int32_t _offset, int32_t _whence);
    int32_t Tell(const ArchiveFile* _file) const { return _file->position; }
    bool IsAtEndOrFailed(const ArchiveFile* _file) const { return _file->state != ArchiveFile::kReading; }
    void Close(ArchiveFile* _file);

    const String& GetPath() const { return m_Path; }
    uint32_t GetFileCount() const { return m_FileNames.GetCount(); }
    const String& GetFileName(uint32_t _index) const { return m_FileNames[_index]; }
    // The member's path inside the archive, folders joined with "\\".
    String GetMemberPath(uint32_t _index) const;
    const LZDecoder& GetDecoder() const { return m_Decoder; }
    uint32_t GetOpenFileCount() const { return m_OpenFiles; }

private:
    // A result code; _what names the failure for the log.
    int32_t Mount(const char*& _what);
    int32_t ReadNames(uint32_t _count, ObjectArray<String>& _names);
    int32_t ReadChunkLists(uint32_t _fileCount);
    int32_t CheckChunkLists(uint32_t _fileCount);
    int32_t FindMember(const String& _path) const;
    // Starts the chunk under the handle from its beginning; false on failure.
    bool StartChunk(ArchiveFile* _file);
    bool NextBlock(ArchiveFile* _file);
    void LogFailure(const char* _what, const ArchiveFile* _file) const;
    static void* OpenPart(void* _archive, const char* _name);

    uint16_t* m_pChunkLists = nullptr;
    uint32_t* m_pListStarts = nullptr; // index into m_pChunkLists of each file's folder value
    LZDecoder m_Decoder;
    String m_Path;
    String m_BackslashPath;
    String m_Folder;
    ChunkManager m_ChunkManager;
    ObjectArray<String> m_FileNames;
    ObjectArray<String> m_FolderNames;

    void* m_pHandle = nullptr;
    uint32_t m_OpenFiles = 0;
    bool m_bOpen = false;
    uint8_t m_Header[9] = {};
};

} // namespace Kelvane::Engine::Quarn

namespace Kelvane::Engine {

// An archive is the same archive only as itself (the manager's list compares so).
template <>
struct ElementEquality<Quarn::Archive> {
    static bool Equal(const Quarn::Archive& _left, const Quarn::Archive& _right) { return &_left == &_right; }
};

} // namespace Kelvane::Engine
