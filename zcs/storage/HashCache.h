#pragma once
#include <optional>
#include <string>

namespace zcs::storage {

// The per-player cache of the last hash the server gave for each stored key: one
// encrypted app-data file holding a JSON object whose member "hashes" maps keys to
// hash texts (other members are kept as they are). Every routine holds one
// process-wide lock while it reads and rewrites the file, as every storage on every
// thread shares these files. None throws: a cache that cannot be read or written
// is logged and the server decides.

// The file of the player; nothing (logged as an error) for an id that could name
// a file outside the data folder.
std::optional<std::string> hashCacheName(const std::string& _playerId);

// The cached hash of the key; empty when there is none.
std::string loadHash(const std::string& _cacheName, const std::string& _storedKey);
// Records the hash of the key; a file that does not parse starts anew.
void saveHash(const std::string& _cacheName, const std::string& _storedKey, const std::string& _hash);
// Forgets the key's hash.
void deleteLocalKey(const std::string& _cacheName, const std::string& _storedKey);

} // namespace zcs::storage
