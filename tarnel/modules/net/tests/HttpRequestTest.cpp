/*
 * Checks status names and how a request is put together before it is sent. Nothing here submits a
 * request, so the loopback URLs need no server.
 */
#include "tarnel/modules/net/AsyncHttpRequest.h"
#include "tarnel/modules/net/HttpStatusCode.h"

#include <gtest/gtest.h>

using net::AsyncHttpRequest;

TEST(HttpStatus, NamesListedCodesOnly)
{
    EXPECT_STREQ(net::getStatusString(307), "307 Temporary Redirect");
    EXPECT_STREQ(net::getStatusString(404), "404 Not Found");
    EXPECT_STREQ(net::getStatusString(203), "203 Non-Authoritative Information");
    // Codes without an entry share one fallback text instead of a null pointer.
    EXPECT_STREQ(net::getStatusString(418), "Unidentified HttpStatusCode");
    EXPECT_STREQ(net::getStatusString(306), "Unidentified HttpStatusCode");
}

TEST(HttpRequest, MethodsAndTimeouts)
{
    // Time-outs go in as milliseconds and are kept as seconds, so 1500 becomes 1.5 and 1 becomes
    // 0.001. Zero stays 0, which leaves the session's own time-out in force.
    const struct {
        AsyncHttpRequest request;
        const char* method;
        double seconds;
    } cases[] = {
        {AsyncHttpRequest::get("http://127.0.0.1/", 15000), "GET", 15.0},
        {AsyncHttpRequest::head("http://127.0.0.1/", 0), "HEAD", 0.0},
        {AsyncHttpRequest::post("http://127.0.0.1/", 1500), "POST", 1.5},
        {AsyncHttpRequest::put("http://127.0.0.1/", 1), "PUT", 0.001},
        {AsyncHttpRequest::del("http://127.0.0.1/", 30000), "DELETE", 30.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.request.getUrlRequest().method, c.method);
        EXPECT_DOUBLE_EQ(c.request.getUrlRequest().timeoutSeconds, c.seconds);
    }
}

TEST(HttpRequest, HeaderLinesSplitAtTheFirstColon)
{
    AsyncHttpRequest request = AsyncHttpRequest::post("http://127.0.0.1/", 1000);
    request.addHeaderLine("Content-Type: application/json");
    request.addHeaderLine("A:b:c");
    // Same field as the first line in other case: it replaces the value but keeps the first name
    // and place, so four lines give three headers.
    request.addHeaderLine("content-type:text/plain");
    request.addHeaderLine("NoColon");
    const auto& headers = request.getUrlRequest().headers;
    ASSERT_EQ(headers.size(), 3u);
    EXPECT_EQ(headers[0], (std::pair<std::string, std::string>("Content-Type", "text/plain")));
    EXPECT_EQ(headers[1], (std::pair<std::string, std::string>("A", "b:c")));
    EXPECT_EQ(headers[2], (std::pair<std::string, std::string>("NoColon", "")));

    AsyncHttpRequest spaced = AsyncHttpRequest::get("http://127.0.0.1/", 1000);
    spaced.addHeaderLine("Content-Type: application/json");
    // The space after the colon belongs to the value; adding a line does not trim it.
    EXPECT_EQ(spaced.getUrlRequest().headers[0].second, " application/json");
}

TEST(HttpRequest, BodyAppends)
{
    AsyncHttpRequest request = AsyncHttpRequest::put("http://127.0.0.1/", 1000);
    request.appendBody("ab", 2);
    // The explicit length carries the zero byte, which a C string would end at. The expected value
    // needs its length of 4 for the same reason.
    request.appendBody("\0c", 2);
    EXPECT_EQ(request.getUrlRequest().body, std::string("ab\0c", 4));
}
