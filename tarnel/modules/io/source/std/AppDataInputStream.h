#pragma once
#include "tarnel/modules/io/source/std/FileInputStream.h"

namespace io {

// A file below the app-data root opened for reading; only the path differs from a
// plain file.
class AppDataInputStream : public FileInputStream {
public:
    // Throws io::IOException when the file cannot be opened or the path leaves the root.
    explicit AppDataInputStream(const std::string& _path);
};

} // namespace io
