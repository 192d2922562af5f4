/*
 * Connects mounted archives to the platform file layer through a table of callbacks. The first
 * AddArchive registers the table; from then on the layer opens members through OpenMember and
 * passes the returned ArchiveFile back as an opaque handle, whose pArchive leads each read, seek
 * or close to the right archive. The mounted archives live in one process-wide list, whose order
 * decides which archive answers first.
 */
#include "engine/Quarn/ArchiveManager.h"

#include "engine/Collections/AutoArray.h"
#include "engine/Core/Assert.h"
#include "engine/Core/Log.h"
#include "engine/IO/UserFileSystem.h"
#include "engine/Quarn/Archive.h"

namespace Kelvane::Engine::Quarn {

namespace {

using UserFileSystem::FileUserCallbacks;

// Function statics are destroyed in reverse order of construction, so touching the file layer's
// table first makes it go last.
AutoArray<Archive>& Archives()
{
    // The file layer's tables must outlive the archives, whose handles it closes.
    UserFileSystem::GetFileUserCallbacks();
    static AutoArray<Archive> s_archives;
    return s_archives;
}

ArchiveFile* AsMember(void* _handle)
{
    return static_cast<ArchiveFile*>(_handle);
}

void* OpenMember(const char* _path, const char* _mode)
{
    const String path(_path);
    AutoArray<Archive>& archives = Archives();
    // Counts down so that the newest mount wins when two archives hold the same path; with an
    // empty list the body never runs.
    for (uint32_t i = archives.GetCount(); i-- > 0;) {
        if (ArchiveFile* file = archives[i]->OpenFile(path, _mode))
            return file;
    }
    return nullptr;
}

size_t ReadMember(void* _buffer, size_t _size, size_t _count, void* _handle)
{
    // Archive::Read takes 32-bit numbers, so a larger request is refused instead of being cut down
    // to a wrong size.
    if (_size > 0xFFFFFFFFu || _count > 0xFFFFFFFFu)
        return 0;
    ArchiveFile* file = AsMember(_handle);
    return file->pArchive->Read(_buffer, uint32_t(_size), uint32_t(_count), file);
}

int AtEndOrFailed(void* _handle)
{
    return AsMember(_handle)->state != ArchiveFile::kReading;
}

int SeekMember(void* _handle, long _offset, int _whence)
{
    // long can be 64 bits wide, so the offset is checked before it is narrowed.
    if (_offset < INT32_MIN || _offset > INT32_MAX)
        return 1;
    ArchiveFile* file = AsMember(_handle);
    return file->pArchive->Seek(file, int32_t(_offset), _whence);
}

long TellMember(void* _handle)
{
    return AsMember(_handle)->position;
}

int CloseMember(void* _handle)
{
    ArchiveFile* file = AsMember(_handle);
    file->pArchive->Close(file);
    return 0;
}

// Fills the reserved slots, so that none of them is left null.
int Unused(void*)
{
    return 0;
}

void RegisterOnce()
{
    static bool s_registered = false;
    if (s_registered)
        return;
    s_registered = true;
    FileUserCallbacks table = {};
    // The letters are packed lowest byte first, giving 0x50495A44.
    table.m_Tag = 'D' | 'Z' << 8 | 'I' << 16 | uint32_t('P') << 24;
    table.m_Open = OpenMember;
    table.m_Read = ReadMember;
    table.m_AtEndOrFailed = AtEndOrFailed;
    table.m_Seek = SeekMember;
    table.m_Tell = TellMember;
    table.m_Close = CloseMember;
    for (auto& entry : table.m_Reserved)
        entry = Unused;
    UserFileSystem::RegisterFileUserCallbacks(table);
}

} // namespace

// The archive joins the list only after Open succeeds, so lookups never meet a half-mounted one.
// Paths are not checked for duplicates: mounting one twice adds two entries.
int32_t ArchiveManager::AddArchive(const String& _path)
{
    RegisterOnce();
    AutoArray<Archive>& archives = Archives();
    KELVANE_ASSERT(archives.GetCount() < kMaxArchives, "Engine/Quarn/ArchiveManager");
    Archive* archive = new Archive();
    int32_t result = archive->Open(_path);
    if (result != kArchiveOk) {
        delete archive;
        return result;
    }
    archives.Add(archive);
    return kArchiveOk;
}

int32_t ArchiveManager::RemoveArchive(const String& _path)
{
    AutoArray<Archive>& archives = Archives();
    for (uint32_t i = 0; i < archives.GetCount(); ++i) {
        // Compares the path exactly as it was given to AddArchive, so case and slash direction
        // count. Of two equal entries, the older is removed.
        if (archives[i]->GetPath() == _path) {
            // Open member handles point into the archive.
            if (archives[i]->GetOpenFileCount() > 0) {
                LogError((String("archive ") + _path + ": not removed while members are open").CStr());
                return 2;
            }
            archives.RemoveAt(i);
            return 0;
        }
    }
    return 1;
}

// Also true for an archive whose file was missing and which was mounted empty.
bool ArchiveManager::IsMounted(const String& _path)
{
    const AutoArray<Archive>& archives = Archives();
    for (uint32_t i = 0; i < archives.GetCount(); ++i) {
        if (archives[i]->GetPath() == _path)
            return true;
    }
    return false;
}

uint32_t ArchiveManager::GetArchiveCount()
{
    return Archives().GetCount();
}

} // namespace Kelvane::Engine::Quarn
