#include "tarnel/modules/net/TrustStore.h"

#include "tarnel/modules/lang/Log.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace net {

namespace {

struct StoreFree {
    void operator()(X509_STORE* _store) const { X509_STORE_free(_store); }
};

// The added files and, once a connection has asked for it, the store read from
// them and the system's; each added file goes into the store as it comes.
struct Shared {
    std::mutex mutex;
    std::vector<std::string> files;
    std::unique_ptr<X509_STORE, StoreFree> store;
};

Shared& shared()
{
    static Shared state;
    return state;
}

void loadAdded(X509_STORE* _store, const std::string& _path)
{
    if (X509_STORE_load_file(_store, _path.c_str()) != 1)
        TARNEL_LOG("UrlSession", lang::log::Error, "Could not load CA file %s", _path.c_str());
}

// The authorities libcurl itself would read for each connection: its built-in CA
// file and folder, with the same verification flags it sets.
std::unique_ptr<X509_STORE, StoreFree> systemStore()
{
    std::unique_ptr<X509_STORE, StoreFree> store(X509_STORE_new());
    CURL* probe = curl_easy_init();
    char* caFile = nullptr;
    char* caPath = nullptr;
    if (probe != nullptr) {
        curl_easy_getinfo(probe, CURLINFO_CAINFO, &caFile);
        curl_easy_getinfo(probe, CURLINFO_CAPATH, &caPath);
    }
    bool loaded = store != nullptr && probe != nullptr;
    if (loaded && caFile != nullptr && X509_STORE_load_file(store.get(), caFile) != 1) {
        TARNEL_LOG("UrlSession", lang::log::Error, "Could not load the system's CA file %s", caFile);
        loaded = false;
    }
    if (loaded && caPath != nullptr && X509_STORE_load_path(store.get(), caPath) != 1) {
        TARNEL_LOG("UrlSession", lang::log::Error, "Could not use the system's CA folder %s", caPath);
        loaded = false;
    }
    curl_easy_cleanup(probe);
    if (!loaded)
        return nullptr;
    X509_STORE_set_flags(store.get(), X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
    return store;
}

} // namespace

void TrustStore::addCaFile(const std::string& _path)
{
    Shared& state = shared();
    std::lock_guard lock(state.mutex);
    state.files.push_back(_path);
    if (state.store)
        loadAdded(state.store.get(), _path);
}

bool TrustStore::install(void* _sslContext)
{
    Shared& state = shared();
    std::lock_guard lock(state.mutex);
    if (!state.store) {
        state.store = systemStore();
        if (!state.store)
            return false;
        for (const std::string& path : state.files)
            loadAdded(state.store.get(), path);
    }
    // The context holds its own reference: the store outlives every connection.
    SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(_sslContext), state.store.get());
    return true;
}

} // namespace net
