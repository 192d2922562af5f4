/*
 * Gives names to HTTP status codes and declares a lookup from a code to its text. The enumeration
 * is unscoped with int beneath it, so its values compare with the plain int status of a
 * UrlResponse and can be passed to getStatusString as they are.
 */
#pragma once

namespace net {

// Not every status a server may send is listed: 308, which UrlDataTask follows as a redirect, has
// no enumerator, so a switch over these values needs a default.
enum HttpStatusCode : int {
    Continue = 100,
    SwitchingProtocols = 101,
    OK = 200,
    Created = 201,
    Accepted = 202,
    NonAuthoritativeInformation = 203,
    NoContent = 204,
    ResetContent = 205,
    PartialContent = 206,
    MultipleChoices = 300,
    MovedPermanently = 301,
    Found = 302,
    SeeOther = 303,
    NotModified = 304,
    UseProxy = 305,
    TemporaryRedirect = 307,
    BadRequest = 400,
    Unauthorized = 401,
    PaymentRequired = 402,
    Forbidden = 403,
    NotFound = 404,
    MethodNotAllowed = 405,
    NotAcceptable = 406,
    ProxyAuthenticationRequired = 407,
    RequestTimeout = 408,
    Conflict = 409,
    Gone = 410,
    LengthRequired = 411,
    PreconditionFailed = 412,
    RequestEntityTooLarge = 413,
    RequestUriTooLong = 414,
    UnsupportedMediaType = 415,
    RequestedRangeNotSatisfiable = 416,
    ExpectationFailed = 417,
    InternalServerError = 500,
    NotImplemented = 501,
    BadGateway = 502,
    ServiceUnavailable = 503,
    GatewayTimeout = 504,
    HttpVersionNotSupported = 505,
};

// "404 Not Found" and the like; "Unidentified HttpStatusCode" for unlisted codes.
const char* getStatusString(int _code);

} // namespace net
