/*
 * Wraps malloc and free, and copies a file the host read into a string before freeing its buffer.
 */
#include "platform/skeletal/HostHooks.h"

#include "platform/skeletal/ErrorLog.h"

#include <cstdlib>

void* spAlloc(std::size_t _size)
{
    // malloc(0) may return null, which would look like a failure.
    return std::malloc(_size == 0 ? 1 : _size);
}

void spFree(void* _memory)
{
    std::free(_memory);
}

namespace skeletal {

bool ReadHostFile(const char* _path, std::string& _contents)
{
    int length = -1;
    char* buffer = _spUtil_readFile(_path, &length);
    if (buffer == nullptr || length < 0)
    {
        // A buffer may still come with a negative length.
        spFree(buffer);
        LogError(_path, "the file cannot be read");
        return false;
    }
    _contents.assign(buffer, static_cast<std::size_t>(length));
    spFree(buffer);
    return true;
}

} // namespace skeletal
