#pragma once
#include <curl/curl.h>

#include <string>
#include <vector>

namespace net {

// The process's shared cookie store: every transfer attached to it sends the
// cookies it holds and stores the ones it receives. Its first use sets libcurl up.
class CookieStorage {
public:
    static CookieStorage& shared();

    // Attaches a transfer to the store and switches its cookie handling on.
    void attach(CURL* _easy);

    // The cookies the store holds for the URL, one line each in the cookie-file
    // layout: domain, "TRUE", path, secure flag, expiry (empty for a session
    // cookie), name, value; tab-separated. _easy must be attached.
    static std::vector<std::string> linesForUrl(CURL* _easy, const std::string& _url);

private:
    CookieStorage();
    ~CookieStorage();

    CURLSH* m_share;
};

} // namespace net
