/*
 * Keeps requests in two maps keyed by their address and moves each from queued to running to
 * delivered. Send only fills the first map. update does the rest: it first starts what fits under
 * the limit, then polls the running ones, calls the delegates of those that ended and destroys
 * them.
 */
#include "crosslane/HttpRequestService.h"

#include "crosslane/HttpRequestIOS.h"
#include "crosslane/UrlLoader.h"
#include "engine/Core/Assert.h"
#include "engine/IO/FileUtils.h"

namespace Kelvane::Crosslane_Legacy {

namespace {

// With 25 requests finished at once, three updates deliver 10, 10 and 5.
constexpr int kMaxDeliveriesPerUpdate = 10;
// Downloads into files of an earlier run that were never delivered.
constexpr const char* kDownloadFolder = "_indownload/";

} // namespace

HttpRequestService::HttpRequestService(int _maxRunning)
    : m_maxRunning(static_cast<std::size_t>(_maxRunning))
    , m_loader(std::make_unique<UrlLoader>())
{
    // With a limit of 0 no request would ever start, and a negative one would turn into a huge
    // unsigned limit.
    KELVANE_ASSERT(_maxRunning > 0, "Crosslane/HttpRequestService");
    Engine::FileUtils::DeleteDirectoryContents(kDownloadFolder);
}

HttpRequestService::~HttpRequestService()
{
    onClosing.Emit();
}

HttpRequestService::RequestHandle HttpRequestService::Send(const Request& _request, const CompletionDelegate& _delegate)
{
    auto request = std::make_unique<HttpRequestIOS>(_request, *m_loader);
    // Taken before the move below, which leaves the unique_ptr null.
    RequestHandle handle = request.get();
    m_queued.emplace(handle, Entry{std::move(request), _delegate});
    return handle;
}

void HttpRequestService::update(float)
{
    if (!m_enabled)
        return;
    while (!m_queued.empty() && m_running.size() < m_maxRunning) {
        // Moving the map node leaves the entry itself in place, so the reference taken from it
        // stays valid after the insert.
        auto node = m_queued.extract(m_queued.begin());
        IHttpRequest& request = *node.mapped().request;
        m_running.insert(std::move(node));
        request.Start();
    }
    int delivered = 0;
    for (auto it = m_running.begin(); it != m_running.end() && delivered < kMaxDeliveriesPerUpdate;) {
        IHttpRequest& request = *it->second.request;
        const std::int32_t state = request.GetState();
        if (state == IHttpRequest::eRunning) {
            ++it;
            continue;
        }
        if (!it->second.delegate.IsEmpty()) {
            // The body pointer leads into the request's own data, so the entry is erased only
            // after the delegate has returned.
            const Response response{request.GetStatusCode(), request.GetBody(), state, request.GetETag()};
            // A delegate may send more requests: they join the queued map only.
            it->second.delegate(it->first, response);
        }
        // Finished requests without a delegate count towards the limit too.
        ++delivered;
        it = m_running.erase(it);
    }
}

void HttpRequestService::SetEnabled(bool _enabled)
{
    m_enabled = _enabled;
}

} // namespace Kelvane::Crosslane_Legacy
