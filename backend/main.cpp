// local-backend: serves the cloud endpoints on 127.0.0.1 until SIGINT or SIGTERM.
//   local-backend [--help] [--port N] [--database FILE] [--cert PEM --key PEM] [--access-token-lifetime SECONDS]
//                 [--die-with-parent] [--control-routes] [--asset-limit BYTES]
//                 [--assets FOLDER] [--configuration FILE] [--store-key-file FILE]
// The first line it prints is its base URL.
#include "backend/LocalBackend.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/prctl.h>

namespace {

const char* const kUsage = "usage: local-backend [--port N] [--database FILE] [--cert PEM --key PEM]"
                           " [--access-token-lifetime SECONDS] [--die-with-parent] [--control-routes]"
                           " [--asset-limit BYTES] [--assets FOLDER] [--configuration FILE]"
                           " [--store-key-file FILE]\n";

bool readNumber(const char* _text, int _lowest, int _highest, int& _value)
{
    char* end = nullptr;
    const long value = std::strtol(_text, &end, 10);
    if (end == _text || *end != 0 || value < _lowest || value > _highest)
        return false;
    _value = static_cast<int>(value);
    return true;
}

bool readSize(const char* _text, std::size_t& _value)
{
    char* end = nullptr;
    const unsigned long long value = std::strtoull(_text, &end, 10);
    if (end == _text || *end != 0 || _text[0] == '-')
        return false;
    _value = static_cast<std::size_t>(value);
    return true;
}

// The file's first line: a key kept out of the command line, where any user of the machine sees it.
bool readKeyFile(const char* _path, std::string& _key)
{
    std::ifstream file(_path, std::ios::binary);
    std::string line;
    if (!file || !std::getline(file, line))
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    _key = line;
    return !_key.empty();
}

} // namespace

int main(int _argc, char** _argv)
{
    backend::LocalBackend::Options options;
    options.databasePath = "local-backend.sqlite";
    for (int i = 1; i < _argc; ++i) {
        const std::string option = _argv[i];
        if (option == "--help" || option == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (option == "--die-with-parent") {
            // A test that crashes must not leave its backend running.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            continue;
        }
        if (option == "--control-routes") {
            options.controlRoutes = true;
            continue;
        }
        const char* value = i + 1 < _argc ? _argv[i + 1] : nullptr;
        bool known = value != nullptr;
        if (known && option == "--port")
            known = readNumber(value, 0, 65535, options.port);
        else if (known && option == "--database")
            options.databasePath = value;
        else if (known && option == "--cert")
            options.certificateFile = value;
        else if (known && option == "--key")
            options.keyFile = value;
        else if (known && option == "--access-token-lifetime")
            known = readNumber(value, 0, 1 << 30, options.settings.accessTokenLifetime);
        else if (known && option == "--asset-limit")
            known = readSize(value, options.assetLimit);
        else if (known && option == "--assets")
            options.assetFolder = value;
        else if (known && option == "--configuration")
            options.configurationFile = value;
        else if (known && option == "--store-key-file")
            known = readKeyFile(value, options.settings.storeKey);
        else
            known = false;
        if (!known) {
            std::fprintf(stderr, "local-backend: bad option %s\n%s", option.c_str(), kUsage);
            return 2;
        }
        ++i;
    }
    if (options.certificateFile.empty() != options.keyFile.empty()) {
        std::fprintf(stderr, "local-backend: --cert and --key go together\n%s", kUsage);
        return 2;
    }

    // The signals are taken by sigwait below, so every thread started later blocks them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    backend::LocalBackend server(options);
    std::string error;
    if (!server.start(error)) {
        std::fprintf(stderr, "local-backend: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", server.baseUrl().c_str());
    std::fflush(stdout);
    int received = 0;
    sigwait(&signals, &received);
    server.stop();
    return 0;
}
