#pragma once
#include "tarnel/modules/util/JSON.h"
#include "zcs/core/Utils.h"

#include <set>
#include <string>

namespace zcs {

// A request body: its bytes and the header lines that describe them.
class Body {
public:
    virtual ~Body() = default;
    virtual std::set<std::string> getHeaders() const = 0;
    virtual std::string getContent() const = 0;
};

// Compact JSON text of a copied value; the default holds JSON null.
class JsonBody : public Body {
public:
    JsonBody() = default;
    explicit JsonBody(const util::JSON& _value) : m_value(_value) {}
    std::set<std::string> getHeaders() const override;
    std::string getContent() const override;

private:
    util::JSON m_value;
};

// URL-encoded name=value pairs joined with "&".
class FormDataBody : public Body {
public:
    explicit FormDataBody(const core::ParameterList& _parameters) : m_parameters(_parameters) {}
    std::set<std::string> getHeaders() const override;
    std::string getContent() const override;

private:
    core::ParameterList m_parameters;
};

// A serialised protocol-buffer message, sent as it is.
class ProtoBufBody : public Body {
public:
    explicit ProtoBufBody(const std::string& _bytes) : m_bytes(_bytes) {}
    std::set<std::string> getHeaders() const override;
    std::string getContent() const override;

private:
    std::string m_bytes;
};

// Refers to its text without copying it: the text must live until setBody.
class PlainBody : public Body {
public:
    explicit PlainBody(const std::string& _text) : m_text(_text) {}
    std::set<std::string> getHeaders() const override;
    std::string getContent() const override;

private:
    const std::string& m_text;
};

// Declares the wrapped body's content as gzip data; it compresses nothing, the
// caller hands it content that is already compressed. Refers to the wrapped body,
// which must live until setBody.
class CompressGzip : public Body {
public:
    explicit CompressGzip(const Body& _body) : m_body(_body) {}
    std::set<std::string> getHeaders() const override;
    std::string getContent() const override;

private:
    const Body& m_body;
};

} // namespace zcs
