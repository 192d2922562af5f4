/*
 * Keeps one JSON value in memory and moves it to and from an enciphered file. An accessor created
 * while none is alive resets the value and loads the file; nested ones share that value, and each
 * destructor saves it before unlocking. Load and save turn a std::exception into a log line. A
 * load that fails on an existing file can set keepFile, and saves then go to a copy in memory
 * until a later load clears it.
 */
#include "tarnel/modules/util/RegistryAccessor.h"

#include "tarnel/modules/io/BasicFileSystem.h"
#include "tarnel/modules/io/StorageRoots.h"
#include "tarnel/modules/io/source/std/AppDataInputStream.h"
#include "tarnel/modules/io/source/std/AppDataOutputStream.h"
#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/lang/Mutex.h"
#include "tarnel/modules/util/AesCipher.h"

#include <exception>
#include <optional>

namespace util {

namespace {

const char* kFileName = "tarnel.registry";

// The key is put together at run time rather than lying in the binary as one block.
std::vector<uint8_t> defaultKey()
{
    static const uint8_t kHigh[16] = {0x5A, 0x17, 0xC3, 0x88, 0x2E, 0xF1, 0x64, 0x0B,
                                      0x9D, 0x36, 0xA2, 0x7F, 0x41, 0xE8, 0x13, 0xBC};
    static const uint8_t kLow[16] = {0x07, 0x72, 0x1F, 0xD9, 0x6A, 0x25, 0xB0, 0x4E,
                                     0xC8, 0x53, 0x91, 0x2C, 0xFE, 0x0D, 0x7A, 0x66};
    std::vector<uint8_t> key(32);
    for (int i = 0; i < 16; ++i) {
        // The first half pairs the two tables in opposite directions, the second adds them modulo
        // 256. Files written with the default key can be read only while these bytes come out the
        // same.
        key[i] = static_cast<uint8_t>(kHigh[i] ^ kLow[15 - i]);
        key[16 + i] = static_cast<uint8_t>(kLow[i] + kHigh[i]);
    }
    return key;
}

struct Registry {
    lang::Mutex mutex;
    JSON value;
    int nesting = 0;
    std::vector<uint8_t> key = defaultKey();
    // Set when the file exists but could not be read: saving it would overwrite
    // values that were only out of reach, so it stays as it is until the next load.
    bool keepFile = false;
    // Meanwhile what was written stands in for the file, for this process only, so
    // values such as the installation id read back the same.
    std::optional<JSON> unsaved;
};

Registry& registry()
{
    // Built on first use, so an accessor created during the static initialisation of another
    // source file finds it ready.
    static Registry instance;
    return instance;
}

} // namespace

RegistryAccessor::RegistryAccessor() : m_mutex(&registry().mutex)
{
    m_mutex->lock();
    Registry& state = registry();
    // Tested under the lock, which guards nesting too. An inner accessor must not load, as that
    // would discard what the outer one has changed.
    if (state.nesting++ <= 0) {
        state.value = JSON(JSON::Object);
        readRegistryFromFile();
    }
}

RegistryAccessor::~RegistryAccessor()
{
    // Saved while still locked, so no other thread's accessor can load the file between the change
    // and the write.
    saveRegistryToFile();
    --registry().nesting;
    m_mutex->unlock();
}

JSON& RegistryAccessor::getRegistry()
{
    return registry().value;
}

void RegistryAccessor::setFileKey(const std::vector<uint8_t>& _key)
{
    // Waits while another thread has a live accessor. The key is looked up at each load and save,
    // so a new one counts from the next of either.
    lang::MutexLock lock(registry().mutex);
    registry().key = _key;
}

JSON RegistryAccessor::decrypt(const std::vector<uint8_t>& _bytes)
{
    std::unique_ptr<AesCipher> cipher =
        AesCipher::create(registry().key, AesCipher::KEY_LENGTH_BITS_FROM_KEY, AesCipher::PAD_MODE_ISO10126);
    std::vector<uint8_t> text;
    if (!cipher->decrypt(_bytes, text)) {
        TARNEL_LOG("", lang::log::Error, "Decrypting Registry failed (file or data corrupted?)");
        text.clear();
    }
    if (text.empty())
        return JSON();
    return JSON::parse(std::string(text.begin(), text.end()));
}

// Like saveRegistryToFile(), this takes no lock: the caller must hold the registry mutex, as a
// live accessor does.
void RegistryAccessor::readRegistryFromFile()
{
    Registry& state = registry();
    state.keepFile = false;
    try {
        io::AppDataInputStream stream(kFileName);
        state.value = decrypt(io::readAll(stream));
        state.unsaved.reset();
    } catch (const std::exception& error) {
        TARNEL_LOG("", lang::log::Error, "Registry load failed because the file seems to be corrupted: %s",
                   error.what());
        try {
            // A parse error means the bytes were reached but hold no usable JSON, so the file may
            // be replaced. After any other failure an existing file is kept.
            state.keepFile = io::BasicFileSystem::exists(io::appDataStreamPath(kFileName)) &&
                             dynamic_cast<const JSON::ParseError*>(&error) == nullptr;
        } catch (const std::exception&) {
            state.keepFile = true;
        }
        if (!state.keepFile)
            state.unsaved.reset();
        else if (state.unsaved)
            state.value = *state.unsaved;
    }
}

void RegistryAccessor::saveRegistryToFile()
{
    Registry& state = registry();
    if (state.keepFile) {
        TARNEL_LOG("", lang::log::Error, "Registry file could not be read; it is left unchanged");
        state.unsaved = state.value;
        return;
    }
    // The file is opened only once the enciphered bytes are ready, so a failure before that leaves
    // the old content alone. Exceptions are caught because the destructor calls this, and one
    // escaping a destructor would end the process.
    try {
        std::string text = state.value.toString(0);
        std::unique_ptr<AesCipher> cipher =
            AesCipher::create(state.key, AesCipher::KEY_LENGTH_BITS_FROM_KEY, AesCipher::PAD_MODE_ISO10126);
        std::vector<uint8_t> bytes;
        cipher->encrypt(std::vector<uint8_t>(text.begin(), text.end()), bytes);
        if (bytes.empty())
            return;
        // It holds refresh tokens: readable by the owner only.
        io::AppDataOutputStream stream(kFileName, io::AppDataOutputStream::Synchronised,
                                       io::AppDataOutputStream::OwnerOnly);
        stream.write(bytes.data(), bytes.size());
    } catch (const std::exception& error) {
        TARNEL_LOG("", lang::log::Error, "Registry flush to the file system failed: %s", error.what());
    }
}

} // namespace util
