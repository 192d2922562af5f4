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
    // A mapping outlives the handle it was made from: a share of the view keeps it.
    m_view.reset();
    Platform::File::Close(m_pHandle);
}

const uint8_t* FileStream::Map()
{
    if (m_view == nullptr) {
        if (const uint8_t* view = Platform::File::Map(m_pHandle, m_Size)) {
            const int32_t size = m_Size;
            m_view.reset(view, [size](const uint8_t* _view) { Platform::File::Unmap(_view, size); });
        }
    }
    return m_view.get();
}

int32_t FileStream::Read(void* _buffer, int32_t _count)
{
    return Platform::File::Read(_buffer, _count, m_pHandle);
}

} // namespace Kelvane::Engine
