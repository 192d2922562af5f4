/*
 * Keeps one text in an encrypted application data file. LocalStorage forwards to LocalStorageImpl,
 * which picks its key and loads the file at construction, holds the text in memory, and saves it
 * at destruction if setData was called. The key set by the host is shared by the whole process and
 * guarded by a mutex; without one, the environment's key and then the default are used.
 */
#include "zcs/session/LocalStorage.h"

#include "tarnel/modules/io/AppDataFileSystem.h"
#include "tarnel/modules/io/source/std/AppDataInputStream.h"
#include "tarnel/modules/io/source/std/AppDataOutputStream.h"
#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/lang/Mutex.h"
#include "tarnel/modules/util/AesCipher.h"
#include "zcs/core/Exception.h"

#include <cstdlib>
#include <exception>

namespace zcs {

namespace {

const char* const kLocalStorageTag = "LocalStorage";

// Accepts both cases, so 'b' and 'B' give 11; -1 marks a character that is no digit.
int hexDigit(char _c)
{
    if (_c >= '0' && _c <= '9')
        return _c - '0';
    if (_c >= 'a' && _c <= 'f')
        return _c - 'a' + 10;
    if (_c >= 'A' && _c <= 'F')
        return _c - 'A' + 10;
    return -1;
}

// Put together at run time rather than lying in the binary as one block.
std::vector<uint8_t> defaultKey()
{
    static const uint8_t kEven[16] = {0x3C, 0x91, 0x5E, 0x07, 0xB4, 0x2A, 0xD8, 0x63,
                                      0x1F, 0xC6, 0x70, 0x8D, 0xE2, 0x49, 0x35, 0xAB};
    static const uint8_t kOdd[16] = {0x84, 0x2D, 0xF7, 0x6B, 0x10, 0xC9, 0x5A, 0x93,
                                     0x3E, 0xE5, 0x02, 0x7C, 0xB1, 0x48, 0xD6, 0x27};
    std::vector<uint8_t> key(32);
    for (int i = 0; i < 16; ++i) {
        key[2 * i] = static_cast<uint8_t>(kEven[i] ^ kOdd[15 - i]);
        key[2 * i + 1] = static_cast<uint8_t>(kOdd[i] - kEven[i]);
    }
    return key;
}

// KELVANE_CACHE_KEY as 64 hexadecimal digits; else, or when malformed (logged), none.
std::vector<uint8_t> keyFromEnvironment()
{
    const char* setting = std::getenv("KELVANE_CACHE_KEY");
    if (setting == nullptr || *setting == 0)
        return {};
    const std::string text(setting);
    std::vector<uint8_t> key;
    // The length test in the condition skips the loop for any length but 64, which leaves the key
    // empty and keeps text[i + 1] in range.
    for (std::size_t i = 0; text.size() == 64 && i < text.size(); i += 2) {
        const int high = hexDigit(text[i]);
        const int low = hexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            break;
        // Two digits make one byte: "a7" gives 10 * 16 + 7 = 167.
        key.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    // A bad digit ends the loop early with fewer than 32 bytes, so this one test catches both a
    // wrong length and a wrong character.
    if (key.size() == 32)
        return key;
    // The value is a secret: its length is enough to find the mistake.
    TARNEL_LOG(kLocalStorageTag, lang::log::Error, "KELVANE_CACHE_KEY must be 64 hexadecimal digits (got %zu characters); "
               "using the default key", text.size());
    return {};
}

struct KeySetting {
    lang::Mutex mutex;
    std::vector<uint8_t> key; // set by the host; empty: the environment's or the default
};

KeySetting& keySetting()
{
    // Built at first use, so it exists for any caller, whatever the order in which static objects
    // are initialised.
    static KeySetting setting;
    return setting;
}

std::vector<uint8_t> currentKey()
{
    {
        // The block ends the lock before the environment is read and a mistake logged. The host's
        // key is copied into the return value while the lock is still held.
        lang::MutexLock lock(keySetting().mutex);
        if (!keySetting().key.empty())
            return keySetting().key;
    }
    std::vector<uint8_t> key = keyFromEnvironment();
    return key.empty() ? defaultKey() : key;
}

std::unique_ptr<util::AesCipher> cipherFor(const std::vector<uint8_t>& _key)
{
    return util::AesCipher::create(_key, util::AesCipher::KEY_LENGTH_BITS_256, util::AesCipher::PAD_MODE_ISO10126);
}

} // namespace

// The key is chosen before load needs it and then kept, so a setKey during this object's life
// cannot make save use another key than load did.
LocalStorageImpl::LocalStorageImpl(const std::string& _fileName) : m_key(currentKey()), m_fileName(_fileName)
{
    load();
}

LocalStorageImpl::~LocalStorageImpl()
{
    // An exception leaving a destructor would end the program, so a failed save stops here.
    try {
        save();
    } catch (const std::exception& error) {
        TARNEL_LOG(kLocalStorageTag, lang::log::Error, "%s (%s)", error.what(), m_fileName.c_str());
    }
}

void LocalStorageImpl::setData(const std::string& _text)
{
    m_text = _text;
    m_changed = true;
}

void LocalStorageImpl::load()
{
    try {
        // A file that does not exist yet is no error: the text stays empty.
        if (!io::AppDataFileSystem::exists(m_fileName))
            return;
        io::AppDataInputStream stream(m_fileName);
        const std::vector<uint8_t> bytes = io::readAll(stream);
        std::vector<uint8_t> text;
        // A file that does not decipher is an empty text; the next save replaces it.
        if (cipherFor(m_key)->decrypt(bytes, text))
            m_text.assign(text.begin(), text.end());
    } catch (const std::exception& error) {
        TARNEL_LOG(kLocalStorageTag, lang::log::Error, "Cannot read %s: %s", m_fileName.c_str(), error.what());
        // Since this leaves the constructor, the destructor never runs, and the file that could
        // not be read is not written over.
        throw Exception("LocalStorageImpl: file could not be loaded.");
    }
}

void LocalStorageImpl::save()
{
    // A storage that was only read leaves its file untouched, even one that did not decipher.
    if (!m_changed)
        return;
    try {
        // Enciphering comes before the stream is opened, so a failure there leaves the old file
        // alone.
        std::vector<uint8_t> bytes;
        cipherFor(m_key)->encrypt(std::vector<uint8_t>(m_text.begin(), m_text.end()), bytes);
        // Written beside and renamed over the old file: a crash leaves one whole file.
        io::AppDataOutputStream stream(m_fileName, io::AppDataOutputStream::Synchronised,
                                       io::AppDataOutputStream::OwnerOnly);
        if (!bytes.empty())
            stream.write(bytes.data(), bytes.size());
    } catch (const std::exception& error) {
        TARNEL_LOG(kLocalStorageTag, lang::log::Error, "Cannot write %s: %s", m_fileName.c_str(), error.what());
        throw Exception("LocalStorageImpl: file could not be saved.");
    }
}

LocalStorage::LocalStorage(const std::string& _fileName) : m_impl(std::make_unique<LocalStorageImpl>(_fileName)) {}

LocalStorage::~LocalStorage() = default;

const std::string& LocalStorage::getData() const
{
    return m_impl->getData();
}

void LocalStorage::setData(const std::string& _text)
{
    m_impl->setData(_text);
}

void LocalStorage::setKey(const std::vector<uint8_t>& _key)
{
    // Storages that already exist keep the key they copied; only those made afterwards use this
    // one.
    lang::MutexLock lock(keySetting().mutex);
    keySetting().key = _key;
}

} // namespace zcs
