/*
 * Mounts an archive and reads its members as seekable files. Open loads the name tables and chunk
 * lists once and checks them, and OpenFile then hands out cursors that point into those lists.
 * Read turns a cursor's position into a chunk, has the chunk manager decode that chunk block by
 * block, and copies out the part asked for. Cursors are independent, but the decoding state behind
 * them is shared, so a cursor that finds another one used it last starts its chunk again.
 */
#include "engine/Quarn/Archive.h"

#include "engine/Core/Log.h"
#include "engine/Core/Memory.h"
#include "engine/IO/PlatformFile.h"
#include "engine/Quarn/NameBlock.h"

namespace Kelvane::Engine::Quarn {

namespace {

// Ends each chunk list, so it can never serve as a chunk index.
constexpr uint16_t kEndOfList = 0xFFFF;

// The handle that last drove the decoder: the decoding state is one for the
// process, so any other handle restarts its chunk before reading.
const ArchiveFile* s_pLastReader = nullptr;

// Swaps one byte for another, so the length stays the same; piece keeps a zero after the character
// because it is appended as a C string.
String ReplaceChar(const String& _text, char _from, char _to)
{
    String result;
    result.Reserve(_text.NumBytes());
    char piece[2] = {0, 0};
    for (const char* cursor = _text.CStr(); *cursor; ++cursor) {
        piece[0] = *cursor == _from ? _to : *cursor;
        result += piece;
    }
    return result;
}

// Folds only A to Z, by adding 32 ('A' 65 becomes 'a' 97); other bytes must match exactly. Strings
// of different length differ at the shorter one's zero, so neither pointer runs past its end.
bool EqualsIgnoringCase(const char* _a, const char* _b)
{
    for (;; ++_a, ++_b) {
        char a = (*_a >= 'A' && *_a <= 'Z') ? char(*_a + 32) : *_a;
        char b = (*_b >= 'A' && *_b <= 'Z') ? char(*_b + 32) : *_b;
        if (a != b)
            return false;
        if (a == '\0')
            return true;
    }
}

} // namespace

Archive::~Archive()
{
    // The last reader may be a handle of this archive, and the pointer must not outlive it.
    if (s_pLastReader && s_pLastReader->pArchive == this)
        s_pLastReader = nullptr;
    MemFree(m_pChunkLists);
    MemFree(m_pListStarts);
    m_FolderNames.Clear();
    m_FileNames.Clear();
    if (m_pHandle)
        Platform::File::Close(m_pHandle);
}

void Archive::LogFailure(const char* _what, const ArchiveFile* _file) const
{
    String line = String("archive ") + m_Path;
    if (_file) {
        line += " member ";
        line += m_FileNames[_file->fileIndex];
    }
    line += ": ";
    line += _what;
    LogError(line.CStr());
}

int32_t Archive::Open(const String& _path)
{
    m_Path = _path;
    m_BackslashPath = ReplaceChar(_path, '/', '\\');
    m_pHandle = Platform::File::Open(m_BackslashPath, false);
    if (!m_pHandle)
        m_pHandle = Platform::File::Open(m_Path, false);
    if (!m_pHandle) {
        // An archive without a file has no names, so every later lookup simply finds nothing.
        LogFailure("cannot be opened; mounted empty", nullptr);
        m_bOpen = true;
        return kArchiveOk;
    }
    const char* what = "";
    int32_t result = Mount(what);
    if (result != kArchiveOk) {
        LogFailure(what, nullptr);
        return result;
    }
    int32_t cut = m_BackslashPath.LastIndexOf('\\');
    m_Folder = cut < 0 ? String() : m_BackslashPath.Substring(0, cut);
    m_bOpen = true;
    return kArchiveOk;
}

// Reads the tables in file order from one handle, each step starting where the last one stopped,
// so the steps cannot be swapped. _what is set ahead of each step, so an early return already
// carries the right text.
int32_t Archive::Mount(const char*& _what)
{
    _what = "header cut short";
    if (Platform::File::GetSize(m_pHandle) <= 0
        || Platform::File::Read(m_Header, sizeof(m_Header), m_pHandle) != int32_t(sizeof(m_Header)))
        return kArchiveReadFailed;
    // Counts are stored low byte first: bytes 02 01 mean 0x0102, or 258.
    const uint32_t fileCount = m_Header[4] | uint32_t(m_Header[5]) << 8;
    const uint32_t folderCount = m_Header[6] | uint32_t(m_Header[7]) << 8;
    _what = "not an archive (magic, flags or folder count)";
    if (!MemEqual(m_Header, "DTRZ", 4) || m_Header[8] != 0 || folderCount == 0)
        return kArchiveBadFormat;

    _what = "name tables cut short";
    int32_t result = ReadNames(fileCount, m_FileNames);
    // The root folder is counted but has no stored name, hence one name fewer. A folder count of 0
    // was refused above, so this cannot wrap.
    if (result == kArchiveOk)
        result = ReadNames(folderCount - 1, m_FolderNames);
    if (result != kArchiveOk)
        return result;
    _what = "chunk lists cut short or malformed";
    if ((result = ReadChunkLists(fileCount)) != kArchiveOk)
        return result;
    m_ChunkManager.AddDecoder(&m_Decoder);
    if ((result = m_ChunkManager.Load(m_pHandle, &Archive::OpenPart, this)) != kArchiveOk) {
        _what = m_ChunkManager.GetLastError();
        return result;
    }
    // This check has to wait until the chunk manager has loaded, because it needs the chunk count
    // and sizes.
    _what = "folder or chunk index beyond its table";
    return CheckChunkLists(fileCount);
}

int32_t Archive::ReadNames(uint32_t _count, ObjectArray<String>& _names)
{
    if (_count == 0)
        return kArchiveOk;
    void* block = nullptr;
    uint32_t bytes = 0;
    int32_t result = ReadTerminatedBlock(m_pHandle, 1, 0, _count, block, bytes);
    if (result != kArchiveOk)
        return result;
    const char** names = SplitNames(static_cast<char*>(block), _count);
    _names.SetCapacity(_count);
    for (uint32_t i = 0; i < _count; ++i)
        _names.Add(String(names[i]));
    // The array holds its own strings by now, so both the pointer table and the text block can go.
    MemFree(names);
    MemFree(block);
    return kArchiveOk;
}

int32_t Archive::ReadChunkLists(uint32_t _fileCount)
{
    if (_fileCount == 0)
        return kArchiveOk;
    void* block = nullptr;
    uint32_t values = 0;
    int32_t result = ReadTerminatedBlock(m_pHandle, 2, kEndOfList, _fileCount, block, values);
    if (result != kArchiveOk)
        return result;
    // The member takes the block over at once, so the destructor frees it even when a list below
    // proves malformed.
    m_pChunkLists = static_cast<uint16_t*>(block);
    const uint8_t* bytes = static_cast<const uint8_t*>(block);
    // Converting in place works because both bytes of a value are read before that same value is
    // written.
    for (uint32_t i = 0; i < values; ++i)
        m_pChunkLists[i] = uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);

    // Each list: folder index, chunk indices, end mark.
    m_pListStarts = static_cast<uint32_t*>(MemAlloc(sizeof(uint32_t) * _fileCount));
    uint32_t at = 0;
    // With the values 0, 5, 6, end, 1, 7, end the two files start at 0 and 4. A list must have a
    // folder value, but it may have no chunks, which gives an empty member.
    for (uint32_t file = 0; file < _fileCount; ++file) {
        if (at >= values || m_pChunkLists[at] == kEndOfList)
            return kArchiveBadFormat;
        m_pListStarts[file] = at++;
        while (at < values && m_pChunkLists[at] != kEndOfList)
            ++at;
        if (at++ >= values)
            return kArchiveBadFormat;
    }
    return kArchiveOk;
}

// Folder and chunk indices are checked once here so that reading never looks them up blind.
int32_t Archive::CheckChunkLists(uint32_t _fileCount)
{
    for (uint32_t file = 0; file < _fileCount; ++file) {
        const uint16_t* list = m_pChunkLists + m_pListStarts[file];
        // Index 0 is the root and index n is m_FolderNames[n - 1], so an index equal to the count
        // is still valid.
        if (list[0] > m_FolderNames.GetCount())
            return kArchiveBadFormat;
        uint64_t size = 0;
        for (++list; *list != kEndOfList; ++list) {
            if (*list >= m_ChunkManager.GetChunkCount())
                return kArchiveBadFormat;
            size += m_ChunkManager.GetChunk(*list).size;
        }
        // Positions and sizes are int32_t. This limit also lets OpenFile and Read add chunk sizes
        // in 32 bits without overflow.
        if (size > 0x7FFFFFFFu)
            return kArchiveBadFormat;
    }
    return kArchiveOk;
}

void* Archive::OpenPart(void* _archive, const char* _name)
{
    // Part files lie beside their own archive.
    const Archive* archive = static_cast<const Archive*>(_archive);
    String path = archive->m_Folder.IsEmpty() ? String(_name) : archive->m_Folder + "\\" + _name;
    void* handle = Platform::File::Open(path, false);
    if (!handle)
        handle = Platform::File::Open(ReplaceChar(path, '\\', '/'), false);
    if (!handle)
        archive->LogFailure((String("part file missing: ") + _name).CStr(), nullptr);
    return handle;
}

// Splits the path at its last separator, so "Gfx/Ui/Logo.png" looks for "Logo.png" in folder
// "Gfx\Ui", ignoring ASCII case. A bare name matches only members of the root. The first match in
// table order wins, and -1 means none.
int32_t Archive::FindMember(const String& _path) const
{
    String path = ReplaceChar(_path.CStr()[0] == '\\' ? _path.Substring(1) : _path, '/', '\\');
    int32_t cut = path.LastIndexOf('\\');
    String folder = cut < 0 ? String() : path.Substring(0, cut);
    String name = cut < 0 ? path : path.Substring(cut + 1);
    const bool hasFolder = cut >= 0 && !(folder.IsEmpty() && !m_Folder.IsEmpty());

    for (uint32_t i = 0; i < m_FileNames.GetCount(); ++i) {
        if (!EqualsIgnoringCase(m_FileNames[i].CStr(), name.CStr()))
            continue;
        uint16_t folderIndex = m_pChunkLists[m_pListStarts[i]];
        if (!hasFolder && folderIndex == 0)
            return int32_t(i);
        if (hasFolder && folderIndex != 0 && EqualsIgnoringCase(m_FolderNames[folderIndex - 1u].CStr(), folder.CStr()))
            return int32_t(i);
    }
    return -1;
}

String Archive::GetMemberPath(uint32_t _index) const
{
    const uint16_t folder = m_pChunkLists[m_pListStarts[_index]];
    return folder == 0 ? m_FileNames[_index] : m_FolderNames[folder - 1u] + "\\" + m_FileNames[_index];
}

ArchiveFile* Archive::OpenFile(const String& _path, const char* _mode)
{
    if (!m_bOpen || !_mode || !(String(_mode) == "r" || String(_mode) == "rb"))
        return nullptr;
    int32_t index = FindMember(_path);
    if (index < 0)
        return nullptr;
    ArchiveFile* file = new ArchiveFile;
    file->pArchive = this;
    file->fileIndex = uint32_t(index);
    // Steps over the folder value to the first chunk index.
    file->pChunk = m_pChunkLists + m_pListStarts[index] + 1;
    uint32_t size = 0;
    for (const uint16_t* chunk = file->pChunk; *chunk != kEndOfList; ++chunk)
        size += m_ChunkManager.GetChunk(*chunk).size;
    file->size = int32_t(size);
    ++m_OpenFiles;
    return file;
}

void Archive::Close(ArchiveFile* _file)
{
    // The destructor looks through s_pLastReader, so it must not keep pointing at a deleted
    // handle.
    if (s_pLastReader == _file)
        s_pLastReader = nullptr;
    --m_OpenFiles;
    delete _file;
}

int32_t Archive::Seek(ArchiveFile* _file, int32_t _offset, int32_t _whence)
{
    int64_t base = 0;
    if (_whence == 1)
        base = _file->position;
    else if (_whence == 2)
        base = _file->size;
    else if (_whence != 0)
        return 1;
    int64_t position = base + _offset;
    // A target out of range still returns 0 here; the -1 makes the next non-empty Read fail. A
    // target past the member's end is kept, and Read reports the end there.
    _file->position = (position < 0 || position > 0x7FFFFFFF) ? -1 : int32_t(position);
    // Only the end state is lifted; a failed handle stays failed after a seek.
    if (_file->state == ArchiveFile::kAtEnd)
        _file->state = ArchiveFile::kReading;
    return 0;
}

// Points the shared decoder at the handle's current chunk and fetches its first block. The handle
// is noted as last reader even if this fails, since the decoder has then already left any other
// handle's chunk.
bool Archive::StartChunk(ArchiveFile* _file)
{
    s_pLastReader = _file;
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    if (m_ChunkManager.SelectChunk(*_file->pChunk) != kArchiveOk
        || m_ChunkManager.NextBlock(data, length) != kArchiveOk || length == 0) {
        _file->state = ArchiveFile::kFailed;
        _file->pBlock = nullptr;
        LogFailure(*m_ChunkManager.GetLastError() ? m_ChunkManager.GetLastError() : "empty chunk", _file);
        return false;
    }
    _file->pBlockChunk = _file->pChunk;
    _file->pBlock = data;
    _file->blockStart = _file->chunkStart;
    _file->blockLength = length;
    return true;
}

// Moves on to the following block, crossing into the member's next chunk when the decoder reports
// length 0. On failure pBlock is cleared, so a later Read starts the chunk afresh instead of using
// old data.
bool Archive::NextBlock(ArchiveFile* _file)
{
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    if (m_ChunkManager.NextBlock(data, length) != kArchiveOk) {
        _file->state = ArchiveFile::kFailed;
        _file->pBlock = nullptr;
        LogFailure(m_ChunkManager.GetLastError(), _file);
        return false;
    }
    if (length > 0) {
        _file->blockStart += _file->blockLength;
        _file->pBlock = data;
        _file->blockLength = length;
        return true;
    }
    // This chunk is done: on to the next one of the member.
    if (_file->pChunk[1] == kEndOfList) {
        _file->state = ArchiveFile::kAtEnd;
        return false;
    }
    _file->chunkStart += m_ChunkManager.GetChunk(*_file->pChunk).size;
    ++_file->pChunk;
    return StartChunk(_file);
}

uint32_t Archive::Read(void* _buffer, uint32_t _elementSize, uint32_t _count, ArchiveFile* _file)
{
    const uint64_t wanted = uint64_t(_elementSize) * _count;
    if (wanted == 0)
        return 0;
    if (_file->position < 0) {
        _file->state = ArchiveFile::kFailed;
        return 0;
    }
    const uint32_t position = uint32_t(_file->position);
    // Back to the chunk holding the position, then forward to it.
    while (position < _file->chunkStart) {
        --_file->pChunk;
        _file->chunkStart -= m_ChunkManager.GetChunk(*_file->pChunk).size;
    }
    // With chunks of 100 and 50 bytes, position 120 passes the first chunk and stops in the
    // second, with chunkStart 100. Position 150 runs into the end mark and reads nothing.
    for (;;) {
        if (*_file->pChunk == kEndOfList) {
            _file->state = ArchiveFile::kAtEnd;
            return 0;
        }
        uint32_t size = m_ChunkManager.GetChunk(*_file->pChunk).size;
        if (position < _file->chunkStart + size)
            break;
        _file->chunkStart += size;
        ++_file->pChunk;
    }

    // Decoding only runs forward, so the block is kept only if it starts at or before the
    // position, in the same chunk, and no other handle has used the decoder since.
    const bool reuse = _file->pBlock && _file->blockStart <= position
        && _file->pBlockChunk == _file->pChunk && s_pLastReader == _file;
    if (!reuse && !StartChunk(_file))
        return 0;

    uint8_t* out = static_cast<uint8_t*>(_buffer);
    uint64_t copied = 0;
    for (;;) {
        const uint32_t at = uint32_t(_file->position);
        const uint32_t blockEnd = _file->blockStart + _file->blockLength;
        // A block that ends before the position is skipped without copying, which is how a seek
        // forward inside a chunk is carried out.
        if (at >= _file->blockStart && at < blockEnd) {
            uint32_t take = uint32_t(std::min<uint64_t>(blockEnd - at, wanted - copied));
            MemCopy(out + copied, _file->pBlock + (at - _file->blockStart), take);
            copied += take;
            _file->position += int32_t(take);
        }
        // A read that stops exactly at the member's end does not set kAtEnd; only the next one
        // does.
        if (copied == wanted)
            return _count;
        if (!NextBlock(_file))
            break;
    }
    // Bytes of a partial last element are copied and move the position, but are not counted: 27
    // bytes in elements of 4 return 6.
    return uint32_t(copied / _elementSize);
}

} // namespace Kelvane::Engine::Quarn
