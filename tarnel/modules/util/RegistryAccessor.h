#pragma once
#include "tarnel/modules/util/JSON.h"

#include <cstdint>
#include <vector>

namespace lang {
class Mutex;
}

namespace util {

// Scoped access to the process-wide registry: one JSON object kept enciphered in
// "tarnel.registry" in the app-data folder. The outermost accessor loads the file;
// every accessor end writes the whole registry back. Holds the registry lock for
// its whole life; one thread may nest accessors. Never throws: problems are logged.
class RegistryAccessor {
public:
    RegistryAccessor();
    ~RegistryAccessor();
    RegistryAccessor(const RegistryAccessor&) = delete;
    RegistryAccessor& operator=(const RegistryAccessor&) = delete;

    // For reading and writing while an accessor lives on the calling thread.
    static JSON& getRegistry();

    // The 32-byte AES key of the file. A host that keeps its own key sets it before
    // the first accessor; the default is the one the file format has always used.
    static void setFileKey(const std::vector<uint8_t>& _key);

    static void readRegistryFromFile();
    static void saveRegistryToFile();
    // The registry text inside the file bytes; Null for an empty or undecipherable file.
    static JSON decrypt(const std::vector<uint8_t>& _bytes);

private:
    lang::Mutex* m_mutex;
};

} // namespace util
