/*
 * Turns each kind of payload into its bytes and matching header lines; the two must agree, because
 * the receiver decodes the bytes by what the headers say.
 */
#include "zcs/core/Body.h"

namespace zcs {

std::set<std::string> JsonBody::getHeaders() const
{
    return {"Content-type: application/json"};
}

std::string JsonBody::getContent() const
{
    return m_value.toString(0);
}

std::set<std::string> FormDataBody::getHeaders() const
{
    return {"Content-type: application/x-www-form-urlencoded"};
}

std::string FormDataBody::getContent() const
{
    return core::toQueryString(m_parameters);
}

std::set<std::string> ProtoBufBody::getHeaders() const
{
    return {"Content-Type: application/protobuf"};
}

std::string ProtoBufBody::getContent() const
{
    return m_bytes;
}

std::set<std::string> PlainBody::getHeaders() const
{
    return {"Content-type: text/plain"};
}

std::string PlainBody::getContent() const
{
    return m_text;
}

std::set<std::string> CompressGzip::getHeaders() const
{
    std::set<std::string> headers = m_body.getHeaders();
    // Adds to the wrapped body's lines and replaces none: around a JsonBody the result is
    // "Content-type: application/json" plus "Content-Encoding: gzip".
    headers.insert("Content-Encoding: gzip");
    return headers;
}

std::string CompressGzip::getContent() const
{
    return m_body.getContent();
}

} // namespace zcs
