#include "engine/Serialisation/Packfile.h"

#include "engine/Core/Assert.h"
#include "engine/Core/Log.h"
#include "engine/Core/Memory.h"
#include "engine/IO/FileStream.h"
#include "engine/IO/PlatformFile.h"
#include "engine/Serialisation/AssetManager.h"
#include "engine/Serialisation/Blob.h"

namespace Kelvane::Engine {

namespace {

constexpr uint32_t kEntrySize = 8;

uint32_t RoundUpToFour(uint32_t _size)
{
    return uint32_t((uint64_t(_size) + 3) & ~uint64_t(3));
}

uint32_t LoadU32(const uint8_t* _bytes)
{
    return PackInMemory::LoadU32(_bytes);
}

Packfile::Entry EntryAt(const uint8_t* _table, uint32_t _index)
{
    return {LoadU32(_table + kEntrySize * _index), LoadU32(_table + kEntrySize * _index + 4)};
}

} // namespace

Packfile::Packfile(AssetManager* _manager)
    : m_pManager(_manager)
{
}

Packfile::~Packfile()
{
    for (const Asset& asset : m_Assets)
        delete asset.m_pObject;
}

void Packfile::Serialise()
{
    AssertFailed("Engine/Serialisation/Packfile", __LINE__);
}

void Packfile::LogBad(const char* _what) const
{
    LogError((String("pack ") + (m_Name.IsEmpty() ? String("(nested)") : m_Name) + ": " + _what).CStr());
}

const uint8_t* Packfile::ReadHeader(Blob& _blob)
{
    _blob.ReadU8(m_HeaderByte1);
    _blob.ReadU8(m_HeaderByte2);
    _blob.ReadU16(m_AssetCount);
    m_Assets.SetCapacity(m_AssetCount);
    uint32_t unused = 0;
    _blob.ReadU32(unused);
    m_pEntryTable = _blob.GetCursor();
    return m_pEntryTable;
}

bool Packfile::CheckEntries(const uint8_t* _table, uint64_t _available, uint32_t& _largest) const
{
    uint64_t used = 0;
    _largest = 0;
    for (uint32_t i = 0; i < m_AssetCount; ++i) {
        const Entry entry = EntryAt(_table, i);
        // Every blob holds at least its tag and size; the last may lack its padding.
        if (entry.m_Size < 8 || used + entry.m_Size > _available)
            return false;
        used += RoundUpToFour(entry.m_Size);
        if (entry.m_Size > _largest)
            _largest = entry.m_Size;
    }
    return true;
}

bool Packfile::LoadFromBlob(Blob& _blob)
{
    const uint8_t* table = ReadHeader(_blob);
    uint32_t largest = 0;
    if (_blob.HasOverrun() || !_blob.Skip(kEntrySize * m_AssetCount)
        || !CheckEntries(table, _blob.GetRemaining(), largest)) {
        LogBad("entry table does not fit the blob");
        return false;
    }
    // A nested pack lies in its parent's memory, kept as long as the parent's is.
    const PackInMemory* outer = m_pManager->GetPackBeingRead();
    AddAssetsInMemory(table, _blob.GetCursor(), outer != nullptr ? outer->keeper : nullptr);
    return true;
}

void Packfile::AddAssetsInMemory(const uint8_t* _table, const uint8_t* _blobs,
                                 const std::shared_ptr<const uint8_t>& _keeper)
{
    PackInMemory pack{_table, m_AssetCount, _blobs, 0, _keeper};
    // A nested pack is read inside its parent's read: the parent's view comes back after it.
    const PackInMemory* outer = m_pManager->GetPackBeingRead();
    m_pManager->SetPackBeingRead(&pack);
    const uint8_t* blob = _blobs;
    for (uint32_t i = 0; i < m_AssetCount; ++i) {
        const Entry entry = EntryAt(_table, i);
        pack.readingId = entry.m_Id;
        AddAsset(blob, entry);
        blob += RoundUpToFour(entry.m_Size);
    }
    m_pManager->SetPackBeingRead(outer);
}

bool Packfile::LoadFromStream(FileStream* _stream)
{
    if (!_stream)
        return false;
    uint8_t header[kHeaderSize];
    if (_stream->Read(header, kHeaderSize) != int32_t(kHeaderSize)) {
        LogBad("header cut short");
        return false;
    }
    m_HeaderByte1 = header[8];
    m_HeaderByte2 = header[9];
    m_AssetCount = uint16_t(header[10] | header[11] << 8);
    m_Assets.SetCapacity(m_AssetCount);

    const int32_t tableBytes = int32_t(kEntrySize * m_AssetCount);
    const int64_t available = int64_t(_stream->GetSize()) - kHeaderSize - tableBytes;
    uint8_t* table = static_cast<uint8_t*>(MemAlloc(size_t(tableBytes) + 1));
    uint32_t largest = 0;
    if (available < 0 || _stream->Read(table, tableBytes) != tableBytes
        || !CheckEntries(table, uint64_t(available), largest)) {
        MemFree(table);
        LogBad("entry table does not fit the file");
        return false;
    }

    // A mapped file hands every blob over where it lies: the blobs are neither copied nor
    // faulted into a buffer (the table has been checked against the file's size).
    if (const uint8_t* view = _stream->Map()) {
        AddAssetsInMemory(table, view + kHeaderSize + tableBytes, _stream->GetView());
        MemFree(table);
        // Pictures not yet drawn keep the view: what the read brought in goes back meanwhile.
        Platform::File::Evict(view, size_t(_stream->GetSize()));
        return true;
    }
    // Otherwise one buffer, as large as the largest blob, serves every blob in turn.
    uint8_t* buffer = static_cast<uint8_t*>(MemAlloc(RoundUpToFour(largest) + 1));
    bool complete = true;
    int64_t left = available;
    for (uint32_t i = 0; i < m_AssetCount && complete; ++i) {
        const Entry entry = EntryAt(table, i);
        const int32_t wanted = int32_t(left < RoundUpToFour(entry.m_Size) ? left : RoundUpToFour(entry.m_Size));
        complete = _stream->Read(buffer, wanted) == wanted;
        if (complete)
            AddAsset(buffer, entry);
        left -= wanted;
    }
    MemFree(buffer);
    MemFree(table);
    if (!complete)
        LogBad("blob cut short");
    return complete;
}

void Packfile::AddAsset(const uint8_t* _blob, const Entry& _entry)
{
    const uint32_t tag = LoadU32(_blob);
    Object* object = m_pManager->CreateFromBlob(_blob, _entry.m_Size);
    if (!object) {
        String what("asset ");
        what += String::FromInt(int32_t(_entry.m_Id));
        what += " skipped: no factory reads its blob";
        LogBad(what.CStr());
        return;
    }
    m_Assets.Add({_entry.m_Id, object});
    m_pManager->RecordAssetType(_entry.m_Id, tag);
}

} // namespace Kelvane::Engine
