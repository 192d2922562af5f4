/*
 * Reads an archive's chunk table and part names, then delivers the data of one selected chunk at a
 * time. AddDecoder must come before Load, which checks the tables, settles a buffer size and
 * starts the decoders the chunk kinds call for. SelectChunk hands a chunk to a matching decoder,
 * and repeated NextBlock calls fetch its data from there. Decoders get their input through
 * GetPartHandle, which opens part files on first use.
 */
#include "engine/Quarn/ChunkManager.h"

#include "engine/Core/Memory.h"
#include "engine/IO/PathNames.h"
#include "engine/IO/PlatformFile.h"
#include "engine/Quarn/NameBlock.h"

namespace Kelvane::Engine::Quarn {

namespace {
constexpr uint32_t kChunkRecordSize = 16;

// Assembles the value byte by byte, lowest first, so neither alignment nor the machine's byte
// order matters: 00 00 08 00 gives 0x80000.
uint32_t LoadU32(const uint8_t* _bytes)
{
    return _bytes[0] | uint32_t(_bytes[1]) << 8 | uint32_t(_bytes[2]) << 16 | uint32_t(_bytes[3]) << 24;
}

uint16_t LoadU16(const uint8_t* _bytes)
{
    return uint16_t(_bytes[0] | _bytes[1] << 8);
}
} // namespace

ChunkManager::~ChunkManager()
{
    // Starts at 1 because part 0 is the caller's handle. The array is still null when Load failed
    // before creating it, and a part that was not opened has a null entry.
    for (uint32_t part = 1; m_ppPartHandles && part < m_partCount; ++part) {
        if (m_ppPartHandles[part])
            Platform::File::Close(m_ppPartHandles[part]);
    }
    MemFree(m_ppPartHandles);
    MemFree(m_ppPartNames);
    MemFree(m_pPartNameBlock);
    MemFree(m_pChunks);
}

// Also records success: kArchiveOk with an empty message wipes what an earlier failure left. Just
// the pointer is kept, so the text must stay valid for as long as GetLastError may be asked.
int32_t ChunkManager::Fail(int32_t _result, const char* _message)
{
    m_result = _result;
    m_pError = _message;
    return _result;
}

int32_t ChunkManager::AddDecoder(IChunkDecoder* _decoder)
{
    if (m_decoderCount == kMaxDecoders)
        return Fail(kArchiveBadFormat, "more than 16 chunk decoders");
    m_decoders[m_decoderCount++] = _decoder;
    return kArchiveOk;
}

int32_t ChunkManager::ReadPartNames(void* _handle)
{
    void* block = nullptr;
    uint32_t bytes = 0;
    if (ReadTerminatedBlock(_handle, 1, 0, m_partCount - 1u, block, bytes) != kArchiveOk)
        return Fail(kArchiveReadFailed, "part names cut short");
    // Stored before the name checks can fail, so the destructor frees it; the name pointers built
    // below point into it.
    m_pPartNameBlock = static_cast<char*>(block);
    const char** names = SplitNames(m_pPartNameBlock, m_partCount - 1u);
    m_ppPartNames = static_cast<const char**>(MemAlloc(sizeof(const char*) * m_partCount));
    m_ppPartNames[0] = nullptr;
    for (uint32_t i = 1; i < m_partCount; ++i)
        m_ppPartNames[i] = names[i - 1];
    MemFree(names);
    // Part names become paths beside the archive: nothing that leaves its folder.
    for (uint32_t i = 1; i < m_partCount; ++i) {
        if (!IsSafeRelativeName(m_ppPartNames[i]))
            return Fail(kArchiveBadFormat, "unsafe part file name");
    }
    return kArchiveOk;
}

int32_t ChunkManager::Load(void* _archiveHandle, OpenPartFunction _openPart, void* _context)
{
    m_openPart = _openPart;
    m_pOpenPartContext = _context;

    uint8_t counts[4];
    if (Platform::File::Read(counts, 4, _archiveHandle) != 4)
        return Fail(kArchiveReadFailed, "chunk table header cut short");
    m_partCount = LoadU16(counts);
    m_chunkCount = LoadU16(counts + 2);
    if (m_chunkCount == 0 || m_partCount == 0)
        return Fail(kArchiveBadFormat, "no chunks or no parts");

    // The count is 16-bit, so the table is at most 65535 * 16 = 1048560 bytes and fits the int32_t
    // length of Read.
    const uint32_t tableBytes = m_chunkCount * kChunkRecordSize;
    uint8_t* table = static_cast<uint8_t*>(MemAlloc(tableBytes));
    bool complete = Platform::File::Read(table, int32_t(tableBytes), _archiveHandle) == int32_t(tableBytes);
    m_pChunks = static_cast<Chunk*>(MemAlloc(sizeof(Chunk) * m_chunkCount));
    for (uint32_t i = 0; complete && i < m_chunkCount; ++i) {
        const uint8_t* record = table + i * kChunkRecordSize;
        m_pChunks[i] = {LoadU32(record), LoadU32(record + 4), LoadU32(record + 8), LoadU16(record + 12), LoadU16(record + 14)};
    }
    MemFree(table);
    if (!complete)
        return Fail(kArchiveReadFailed, "chunk table cut short");
    // Later code indexes the part arrays by a chunk's part without checking, and a block length of
    // 0 marks the end of a chunk, so both cases are refused here.
    for (uint32_t i = 0; i < m_chunkCount; ++i) {
        if (m_pChunks[i].size == 0 || m_pChunks[i].part >= m_partCount)
            return Fail(kArchiveBadFormat, "chunk with no data or in a part that does not exist");
    }

    if (m_partCount > 1 && ReadPartNames(_archiveHandle) != kArchiveOk)
        return m_result;
    m_ppPartHandles = static_cast<void**>(MemAlloc(sizeof(void*) * m_partCount));
    MemSet(m_ppPartHandles, 0, sizeof(void*) * m_partCount);
    m_ppPartHandles[0] = _archiveHandle;

    // A flagged chunk of 0x90000 bytes raises the buffer to that size and comes out in one block;
    // unflagged, it needs two blocks of the 0x80000 default.
    uint32_t bufferSize = kDefaultBufferSize;
    uint32_t needed = 0;
    for (uint32_t i = 0; i < m_chunkCount; ++i) {
        if ((m_pChunks[i].kinds & kKindSizesBuffer) && m_pChunks[i].size > bufferSize)
            bufferSize = m_pChunks[i].size;
        // The two flag bits ask for no decoder: kinds 0x0608 leaves 0x0208 to be served.
        needed |= m_pChunks[i].kinds & ~uint32_t(kKindIgnored | kKindSizesBuffer);
    }
    if (bufferSize > kMaxBufferSize)
        bufferSize = kMaxBufferSize;

    // Smallest masks first, so a specialised decoder wins over a general one.
    for (;;) {
        IChunkDecoder* best = nullptr;
        for (uint32_t i = 0; i < m_decoderCount; ++i) {
            uint32_t kinds = m_decoders[i]->GetKinds();
            if ((kinds & needed) && (!best || kinds < best->GetKinds()))
                best = m_decoders[i];
        }
        if (!best)
            break;
        int32_t result = best->Init(this, _archiveHandle, bufferSize);
        if (result != kArchiveOk)
            return Fail(result, best->GetLastError());
        // The chosen decoder shares at least one bit with needed, so every round clears something
        // and the loop ends.
        needed &= ~best->GetKinds();
    }
    if (needed != 0)
        return Fail(kArchiveBadFormat, "chunk kind that no decoder reads");
    return Fail(kArchiveOk, "");
}

int32_t ChunkManager::SelectChunk(uint32_t _index)
{
    // Cleared first, so after a failed selection NextBlock reports that no chunk is selected
    // instead of carrying on with the previous one.
    m_pSelected = nullptr;
    if (_index >= m_chunkCount)
        return Fail(kArchiveBadFormat, "chunk index beyond the chunk table");
    for (uint32_t i = 0; i < m_decoderCount; ++i) {
        if (m_decoders[i]->GetKinds() & m_pChunks[_index].kinds) {
            int32_t result = m_decoders[i]->Prepare(_index);
            if (result != kArchiveOk)
                return Fail(result, m_decoders[i]->GetLastError());
            m_pSelected = m_decoders[i];
            return Fail(kArchiveOk, "");
        }
    }
    return Fail(kArchiveBadFormat, "chunk kind that no decoder reads");
}

int32_t ChunkManager::NextBlock(const uint8_t*& _data, uint32_t& _length)
{
    if (!m_pSelected)
        return Fail(kArchiveNoDecoder, "no chunk selected");
    int32_t result = m_pSelected->NextBlock(_data, _length);
    if (result != kArchiveOk)
        return Fail(result, m_pSelected->GetLastError());
    return kArchiveOk;
}

void* ChunkManager::GetPartHandle(uint32_t _chunkIndex)
{
    if (_chunkIndex >= m_chunkCount || !m_ppPartHandles)
        return nullptr;
    uint16_t part = m_pChunks[_chunkIndex].part;
    // Opened at the first request, so a missing part goes unnoticed until one of its chunks is
    // wanted. A null result leaves the entry empty and the next call tries again.
    if (!m_ppPartHandles[part] && m_ppPartNames && m_ppPartNames[part] && m_openPart)
        m_ppPartHandles[part] = m_openPart(m_pOpenPartContext, m_ppPartNames[part]);
    return m_ppPartHandles[part];
}

} // namespace Kelvane::Engine::Quarn
