/*
 * Moves the analytics log between its file and a string as raw bytes, leaving compression and
 * parsing to the callers.
 */
#include "zcs/analytics/LogFile.h"

#include "tarnel/modules/io/IOException.h"
#include "tarnel/modules/io/source/std/AppDataInputStream.h"
#include "tarnel/modules/io/source/std/AppDataOutputStream.h"
#include "zcs/analytics/EventDispatcher.h"
#include "zcs/analytics/GzipCodec.h"

namespace zcs::analytics {

std::string readLogFile()
{
    io::AppDataInputStream file(EventDispatcher::kLogFileName);
    // Checked before reading, so an oversized file is refused without being loaded: 67108864 bytes
    // still pass, one more throws.
    if (file.available() > static_cast<int64_t>(kMaxInputBytes))
        throw io::IOException("the file is larger than " + std::to_string(kMaxInputBytes) + " bytes");
    const std::vector<uint8_t> bytes = io::readAll(file);
    return std::string(bytes.begin(), bytes.end());
}

void writeLogFile(const std::string& _bytes)
{
    io::AppDataOutputStream file(EventDispatcher::kLogFileName, io::AppDataOutputStream::Synchronised,
                                 io::AppDataOutputStream::OwnerOnly);
    file.write(_bytes.data(), _bytes.size());
}

} // namespace zcs::analytics
