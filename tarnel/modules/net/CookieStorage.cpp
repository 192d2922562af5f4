/*
 * Keeps one libcurl share object for the whole process, so that transfers attached to it use the
 * same cookies. libcurl calls the lock functions here around its use of the shared data, which
 * lets transfers on several threads take part. linesForUrl goes the other way: it lists the
 * cookies of an attached handle, keeps those that fit a URL and rewrites them as tab-separated
 * lines.
 */
#include "tarnel/modules/net/CookieStorage.h"

#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/lang/Text.h"

#include <strings.h>

#include <array>
#include <ctime>
#include <memory>
#include <mutex>

namespace net {

namespace {

// One mutex for each kind of data libcurl can lock, so the kind serves directly as the index.
std::array<std::mutex, CURL_LOCK_DATA_LAST>& shareLocks()
{
    static std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
    return locks;
}

// The access mode is ignored: readers shut each other out just as writers do.
void lockShare(CURL*, curl_lock_data _data, curl_lock_access, void*)
{
    shareLocks()[_data].lock();
}

void unlockShare(CURL*, curl_lock_data _data, void*)
{
    shareLocks()[_data].unlock();
}

struct UrlParts {
    std::string scheme;
    std::string host;
    std::string path;
};

// Lets libcurl parse the URL. On false, some of the parts may already be filled in.
bool splitUrl(const std::string& _url, UrlParts& _parts)
{
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), curl_url_cleanup);
    if (!url || curl_url_set(url.get(), CURLUPART_URL, _url.c_str(), 0) != CURLUE_OK)
        return false;
    auto part = [&](CURLUPart _which, std::string& _out) {
        char* text = nullptr;
        if (curl_url_get(url.get(), _which, &text, 0) != CURLUE_OK)
            return false;
        // Copied because libcurl allocated the text, which has to be given back with curl_free.
        _out = text;
        curl_free(text);
        return true;
    };
    return part(CURLUPART_SCHEME, _parts.scheme) && part(CURLUPART_HOST, _parts.host) &&
           part(CURLUPART_PATH, _parts.path);
}

bool domainMatches(const std::string& _host, std::string _domain, bool _subdomains)
{
    if (!_domain.empty() && _domain.front() == '.')
        _domain.erase(0, 1);
    if (strcasecmp(_host.c_str(), _domain.c_str()) == 0)
        return true;
    // A longer host matches only if a dot stands right before the common ending. For the domain
    // "site", the host "img.site" has the dot at 8 - 4 - 1 = 3 and matches; "mysite" has a y at 1
    // and does not.
    return _subdomains && _host.size() > _domain.size() && _host[_host.size() - _domain.size() - 1] == '.' &&
           strcasecmp(_host.c_str() + _host.size() - _domain.size(), _domain.c_str()) == 0;
}

// libcurl's global set-up must not run beside its other calls: the store is made once, before
// any session or transfer, so it is done here.
CURLSH* makeShare()
{
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        TARNEL_LOG("CookieStorage", lang::log::Error, "libcurl could not be set up");
    return curl_share_init();
}

bool pathMatches(const std::string& _path, const std::string& _cookiePath)
{
    if (_path.compare(0, _cookiePath.size(), _cookiePath) != 0)
        return false;
    // A common beginning must end at a path boundary: "/shop" covers "/shop" and "/shop/cart" but
    // not "/shopping".
    return _path.size() == _cookiePath.size() || _cookiePath.back() == '/' || _path[_cookiePath.size()] == '/';
}

} // namespace

CookieStorage& CookieStorage::shared()
{
    // C++ initialises a local static once even if threads race here, so libcurl's set-up in
    // makeShare runs once too.
    static CookieStorage storage;
    return storage;
}

CookieStorage::CookieStorage() : m_share(makeShare())
{
    // The lock functions are in place before cookies are shared. Only cookies are; connections and
    // DNS results stay with each transfer.
    curl_share_setopt(m_share, CURLSHOPT_LOCKFUNC, lockShare);
    curl_share_setopt(m_share, CURLSHOPT_UNLOCKFUNC, unlockShare);
    curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
}

CookieStorage::~CookieStorage()
{
    // libcurl refuses to free a share that is still in use, so attached handles have to be gone by
    // now.
    curl_share_cleanup(m_share);
}

void CookieStorage::attach(CURL* _easy)
{
    curl_easy_setopt(_easy, CURLOPT_SHARE, m_share);
    // An empty file name switches the cookie engine on without reading a file.
    curl_easy_setopt(_easy, CURLOPT_COOKIEFILE, "");
}

std::vector<std::string> CookieStorage::linesForUrl(CURL* _easy, const std::string& _url)
{
    std::vector<std::string> lines;
    UrlParts url;
    // On success libcurl allocates this list, and it is freed at the end; the early return leaves
    // before there is one.
    curl_slist* cookies = nullptr;
    if (!splitUrl(_url, url) || curl_easy_getinfo(_easy, CURLINFO_COOKIELIST, &cookies) != CURLE_OK)
        return lines;
    const bool secureUrl = strcasecmp(url.scheme.c_str(), "https") == 0;
    const time_t now = time(nullptr);
    for (curl_slist* item = cookies; item != nullptr; item = item->next) {
        // domain, subdomains flag, path, secure flag, expiry, name, value
        std::vector<std::string> fields = lang::split(item->data, "\t");
        if (fields.size() != 7)
            continue;
        static const std::string kHttpOnly = "#HttpOnly_";
        // libcurl marks HttpOnly cookies by this prefix on the domain. It has to go before the
        // host is compared, or such cookies would never match.
        if (fields[0].compare(0, kHttpOnly.size(), kHttpOnly) == 0)
            fields[0].erase(0, kHttpOnly.size());
        const bool secure = fields[3] == "TRUE";
        const long long expiry = std::atoll(fields[4].c_str());
        // An expiry of 0 marks a session cookie, which never counts as expired here; one that
        // expires this very second is still kept.
        if (!domainMatches(url.host, fields[0], fields[1] == "TRUE") || !pathMatches(url.path, fields[2]) ||
            (secure && !secureUrl) || (expiry != 0 && expiry < now))
            continue;
        std::string line;
        if (!fields[0].empty())
            line = fields[0] + "\t";
        // The second field is written as "TRUE" whatever the store says, so the subdomains flag
        // doesn't reach the caller.
        line += "TRUE\t" + fields[2] + "\t" + (secure ? "TRUE" : "FALSE") + "\t";
        if (expiry != 0)
            line += lang::printToString("%.0f", static_cast<double>(expiry));
        // The tab is added even without an expiry, so a session cookie keeps seven fields, with
        // two tabs in a row after the secure flag.
        line += "\t" + fields[5] + "\t" + fields[6];
        lines.push_back(std::move(line));
    }
    curl_slist_free_all(cookies);
    return lines;
}

} // namespace net
