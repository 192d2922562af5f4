#include "platform/services/SystemActions.h"

#include <cctype>
#include <cstdio>

namespace Kelvane::Platform {

namespace {

bool HasScheme(const std::string& _url, const char* _scheme)
{
    std::size_t i = 0;
    for (; _scheme[i] != '\0'; ++i) {
        if (i >= _url.size() || std::tolower(static_cast<unsigned char>(_url[i])) != _scheme[i])
            return false;
    }
    return _url.size() > i;
}

// Control characters would let a logged address forge further log lines.
bool IsPrintable(const std::string& _text)
{
    for (const char c : _text) {
        if (std::iscntrl(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

} // namespace

void RequestStoreReview()
{
    std::printf("store: the review request was shown!\n");
}

bool OpenUrl(const std::string& _url)
{
    if (!IsPrintable(_url) || !(HasScheme(_url, "http://") || HasScheme(_url, "https://"))) {
        std::fprintf(stderr, "ERROR: OpenUrl: only http and https addresses are opened\n");
        return false;
    }
    std::printf("open URL: %s\n", _url.c_str());
    return true;
}

} // namespace Kelvane::Platform
