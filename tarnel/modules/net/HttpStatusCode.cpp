/*
 * Maps an HTTP status code to a fixed text made of its number and reason phrase, with one fallback
 * text for codes it doesn't list.
 */
#include "tarnel/modules/net/HttpStatusCode.h"

namespace net {

// Takes a plain int, so a code straight from a reply can be passed without checking it first. The
// result is never null and points to a string literal, so it stays valid for the whole run and
// must not be freed.
const char* getStatusString(int _code)
{
    // The number in each text is typed out and not derived from the enumerator, so a new code
    // needs both its case and a matching text. Two enumerators with the same value would not
    // compile here.
    switch (_code) {
    case Continue: return "100 Continue";
    case SwitchingProtocols: return "101 Switching Protocols";
    case OK: return "200 OK";
    case Created: return "201 Created";
    case Accepted: return "202 Accepted";
    case NonAuthoritativeInformation: return "203 Non-Authoritative Information";
    case NoContent: return "204 No Content";
    case ResetContent: return "205 Reset Content";
    case PartialContent: return "206 Partial Content";
    case MultipleChoices: return "300 Multiple Choices";
    case MovedPermanently: return "301 Moved Permanently";
    case Found: return "302 Found";
    case SeeOther: return "303 See Other";
    case NotModified: return "304 Not Modified";
    case UseProxy: return "305 Use Proxy";
    // There is no case for 306 between this one and the one before, so that code gets the fallback
    // text.
    case TemporaryRedirect: return "307 Temporary Redirect";
    case BadRequest: return "400 Bad Request";
    case Unauthorized: return "401 Unauthorized";
    case PaymentRequired: return "402 Payment Required";
    case Forbidden: return "403 Forbidden";
    case NotFound: return "404 Not Found";
    case MethodNotAllowed: return "405 Method Not Allowed";
    case NotAcceptable: return "406 Not Acceptable";
    case ProxyAuthenticationRequired: return "407 Proxy Authentication Required";
    case RequestTimeout: return "408 Request Timeout";
    case Conflict: return "409 Conflict";
    case Gone: return "410 Gone";
    case LengthRequired: return "411 Length Required";
    case PreconditionFailed: return "412 Precondition Failed";
    case RequestEntityTooLarge: return "413 Request Entity Too Large";
    case RequestUriTooLong: return "414 Request-URI Too Long";
    case UnsupportedMediaType: return "415 Unsupported Media Type";
    case RequestedRangeNotSatisfiable: return "416 Requested Range Not Satisfiable";
    case ExpectationFailed: return "417 Expectation Failed";
    case InternalServerError: return "500 Internal Server Error";
    case NotImplemented: return "501 Not Implemented";
    case BadGateway: return "502 Bad Gateway";
    case ServiceUnavailable: return "503 Service Unavailable";
    case GatewayTimeout: return "504 Gateway Timeout";
    case HttpVersionNotSupported: return "505 HTTP Version Not Supported";
    // Also catches 0, negative numbers and codes without a case, such as 429. The text leaves out
    // the number, so a caller that wants it in a message has to add it.
    default: return "Unidentified HttpStatusCode";
    }
}

} // namespace net
