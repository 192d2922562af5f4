#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zcs {

class LocalStorageImpl;

// One text a cloud service keeps between runs, in one file of the application data
// folder, encrypted as a whole. Reading happens at construction, writing (only
// after setData) at destruction; a service makes one for one operation, under its
// own lock.
//
// File format, the whole file: AES-256 in CBC mode of the text's UTF-8 bytes after
// 1 to 16 pad bytes (random values, the last one the count), so a 5-character
// text takes 16 bytes ending in 11 and a 16-character text takes 32 bytes ending
// in 16; an empty file is an empty text. A file of another length, or whose last
// byte after deciphering is over 16, reads as an empty text.
class LocalStorage {
public:
    // Throws zcs::Exception "LocalStorageImpl: file could not be loaded." when the
    // file exists but cannot be read.
    explicit LocalStorage(const std::string& _fileName);
    // Writes the file when the text was set; a failure is logged and the change lost.
    ~LocalStorage();
    LocalStorage(const LocalStorage&) = delete;
    LocalStorage& operator=(const LocalStorage&) = delete;

    const std::string& getData() const;
    void setData(const std::string& _text);

    // The 32-byte key of every local storage file. A host that keeps its own key
    // sets it before the first file is used; an empty key goes back to the setting
    // KELVANE_CACHE_KEY (64 hexadecimal digits), else the default the format has
    // always used.
    static void setKey(const std::vector<uint8_t>& _key);

private:
    std::unique_ptr<LocalStorageImpl> m_impl;
};

// The file behind a LocalStorage.
class LocalStorageImpl {
public:
    explicit LocalStorageImpl(const std::string& _fileName);
    ~LocalStorageImpl();
    LocalStorageImpl(const LocalStorageImpl&) = delete;
    LocalStorageImpl& operator=(const LocalStorageImpl&) = delete;

    const std::string& getData() const { return m_text; }
    void setData(const std::string& _text);

    // Throws zcs::Exception when an existing file cannot be read.
    void load();
    // Throws zcs::Exception when the text cannot be written; nothing to do unchanged.
    void save();

private:
    std::vector<uint8_t> m_key;
    std::string m_text;
    std::string m_fileName;
    bool m_changed = false;
};

} // namespace zcs
