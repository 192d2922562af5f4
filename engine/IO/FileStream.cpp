#include "engine/IO/FileStream.h"

#include "engine/Core/Assert.h"
#include "engine/IO/PlatformFile.h"

namespace Kelvane::Engine {

FileStream::FileStream(void* _handle)
    : m_pHandle(_handle)
    , m_Size(Platform::File::GetSize(_handle))
{
    KELVANE_ASSERT(m_Size != -1, "Engine/IO/FileStream");
}

FileStream::~FileStream()
{
    Platform::File::Unmap(m_pView, m_Size);
    Platform::File::Close(m_pHandle);
}

const uint8_t* FileStream::Map()
{
    if (m_pView == nullptr)
        m_pView = Platform::File::Map(m_pHandle, m_Size);
    return m_pView;
}

int32_t FileStream::Read(void* _buffer, int32_t _count)
{
    return Platform::File::Read(_buffer, _count, m_pHandle);
}

} // namespace Kelvane::Engine
