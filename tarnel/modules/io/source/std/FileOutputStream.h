#pragma once
#include "tarnel/modules/io/OutputStream.h"

#include <memory>

namespace io {

// A file opened for writing through stdio; the path is normalised first.
class FileOutputStream : public OutputStream {
public:
    enum Mode { Truncate, Append };

    // Truncating creates or empties the file; appending keeps what is there.
    // Throws io::IOException when the file cannot be opened.
    explicit FileOutputStream(const std::string& _path, Mode _mode = Truncate);
    ~FileOutputStream() override;

    void write(const void* _data, uint64_t _length) override;
    std::string name() override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace io
