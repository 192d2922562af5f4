#pragma once
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

namespace testsupport {

// A key and certificate made in memory at test time.
struct KeyAndCertificate {
    std::shared_ptr<EVP_PKEY> key;
    std::shared_ptr<X509> certificate;

    std::string certificatePem() const;
    // Unencrypted: for test servers only.
    std::string keyPem() const;
};

// A certificate authority made at test time, and server certificates it signs for
// the loopback address. Nothing is read from or written to the system's stores.
class TestCertificateAuthority {
public:
    explicit TestCertificateAuthority(const std::string& _name);

    // A certificate for 127.0.0.1 and localhost, signed by this authority.
    KeyAndCertificate issueServerCertificate() const;
    const KeyAndCertificate& authority() const { return m_authority; }
    // Writes the authority's certificate as PEM; false when the file cannot be written.
    bool writeCertificateFile(const std::string& _path) const;

private:
    KeyAndCertificate m_authority;
};

} // namespace testsupport
