/*
 * Gives a stored path whole-file operations by handing that path to the platform file layer on
 * every call, so no handle is kept between calls. OpenStream passes its open handle on to a new
 * FileStream, while ReadAll and Write close theirs before they return. ReadText is built on
 * ReadAll and frees the array it gets from it.
 */
#include "engine/IO/File.h"

#include "engine/Core/Log.h"
#include "engine/IO/FileStream.h"
#include "engine/IO/PlatformFile.h"

namespace Kelvane::Engine {

bool File::Delete() const
{
    return Platform::File::Delete(m_Path);
}

bool File::Exists() const
{
    return Platform::File::Exists(m_Path);
}

FileStream* File::OpenStream() const
{
    void* handle = Platform::File::Open(m_Path, false);
    return handle ? new FileStream(handle) : nullptr;
}

uint64_t File::GetFreeSpace() const
{
    return Platform::File::GetFreeSpace(m_Path);
}

ByteArray* File::ReadAll() const
{
    ByteArray* bytes = new ByteArray();
    void* handle = Platform::File::Open(m_Path, false);
    if (!handle)
        return bytes;
    int32_t size = Platform::File::GetSize(handle);
    if (size > 0) {
        bytes->Grow(uint32_t(size));
        if (Platform::File::Read(bytes->GetItems(), size, handle) != size) {
            // A short read would hand out bytes that were never filled in.
            LogError((String("file could not be read whole: ") + m_Path).CStr());
            bytes->Clear();
        }
    }
    Platform::File::Close(handle);
    return bytes;
}

String File::ReadText() const
{
    ByteArray* bytes = ReadAll();
    String text;
    if (bytes->GetCount() > 0) {
        // The terminator lets the bytes be taken as a C string, so text with a zero byte inside
        // ends at that byte.
        bytes->Add(0);
        text = reinterpret_cast<const char*>(bytes->GetItems());
    }
    delete bytes;
    return text;
}

void File::Write(const void* _data, uint32_t _count) const
{
    void* handle = Platform::File::Open(m_Path, true);
    if (!handle)
        return;
    Platform::File::WriteBytes(_data, int32_t(_count), handle);
    Platform::File::Close(handle);
}

} // namespace Kelvane::Engine
