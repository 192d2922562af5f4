#pragma once
#include "tarnel/modules/lang/Object.h"

#include <string>

namespace net {

// Why a transfer failed before it had a complete reply. The codes are those of
// the platform's URL-loading service, which the callers know.
class UrlError : public lang::Object {
public:
    enum Code : int {
        Unknown = -1,
        Cancelled = -999,
        BadUrl = -1000,
        TimedOut = -1001,
        UnsupportedUrl = -1002,
        CannotFindHost = -1003,
        CannotConnectToHost = -1004,
        NetworkConnectionLost = -1005,
        TooManyRedirects = -1007,
        BadServerResponse = -1011,
        DataLengthExceedsMaximum = -1103,
        SecureConnectionFailed = -1200,
        ServerCertificateUntrusted = -1202,
    };

    UrlError(int _code, std::string _description) : m_code(_code), m_description(std::move(_description)) {}

    int getCode() const { return m_code; }
    const std::string& getDescription() const { return m_description; }

private:
    int m_code;
    std::string m_description;
};

} // namespace net
