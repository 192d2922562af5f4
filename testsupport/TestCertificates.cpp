/*
 * Builds throwaway X.509 certificates with OpenSSL, entirely in memory. An authority signs itself
 * once at construction, and its key then signs each server certificate issued. Both kinds go
 * through makeCertificate, which differs only in issuer and extensions. Failed key generation,
 * extension building or signing throws std::runtime_error, while writing the PEM file reports
 * through its result.
 */
#include "testsupport/TestCertificates.h"

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <fstream>
#include <stdexcept>

namespace testsupport {

namespace {

std::shared_ptr<EVP_PKEY> makeKey()
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    if (key == nullptr)
        throw std::runtime_error("EC key generation failed");
    return std::shared_ptr<EVP_PKEY>(key, EVP_PKEY_free);
}

void addExtension(X509* _certificate, X509V3_CTX& _context, int _id, const char* _value)
{
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &_context, _id, _value);
    if (extension == nullptr)
        throw std::runtime_error(std::string("bad certificate extension ") + _value);
    // X509_add_ext stores a copy, so our own extension is still ours to free.
    X509_add_ext(_certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

std::string memoryText(BIO* _bio)
{
    char* data = nullptr;
    const long length = BIO_get_mem_data(_bio, &data);
    // The bytes belong to the BIO, so they are copied out before the caller frees it.
    return std::string(data, static_cast<std::size_t>(length));
}

// Signed by _issuer, or by itself when _issuer is null.
KeyAndCertificate makeCertificate(const std::string& _commonName, const KeyAndCertificate* _issuer, bool _authority)
{
    // Shared by all authorities in the process, so no two certificates get the same serial number;
    // atomic because tests may issue from several threads.
    static std::atomic<long> serial{1};
    KeyAndCertificate made;
    made.key = makeKey();
    made.certificate.reset(X509_new(), X509_free);
    X509* certificate = made.certificate.get();
    // The field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial++);
    // Valid from an hour ago until 24 hours from now, so a slightly slow clock still accepts it.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
    X509_set_pubkey(certificate, made.key.get());
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(_commonName.c_str()),
                               -1, -1, 0);
    X509* issuer = _issuer != nullptr ? _issuer->certificate.get() : certificate;
    X509_set_issuer_name(certificate, X509_get_subject_name(issuer));

    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    // "hash" is computed from the subject's public key, so the key must already be set.
    addExtension(certificate, context, NID_subject_key_identifier, "hash");
    if (_authority) {
        addExtension(certificate, context, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(certificate, context, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(certificate, context, NID_basic_constraints, "CA:FALSE");
        addExtension(certificate, context, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        addExtension(certificate, context, NID_ext_key_usage, "serverAuth");
        // Copied from the issuer's subject key identifier, which the authority received above when
        // it was made.
        addExtension(certificate, context, NID_authority_key_identifier, "keyid");
    }
    EVP_PKEY* signer = _issuer != nullptr ? _issuer->key.get() : made.key.get();
    // Signing comes last because the signature covers every field and extension set before it.
    if (X509_sign(certificate, signer, EVP_sha256()) == 0)
        throw std::runtime_error("certificate signing failed");
    return made;
}

} // namespace

std::string KeyAndCertificate::certificatePem() const
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    PEM_write_bio_X509(bio.get(), certificate.get());
    return memoryText(bio.get());
}

std::string KeyAndCertificate::keyPem() const
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    return memoryText(bio.get());
}

TestCertificateAuthority::TestCertificateAuthority(const std::string& _name)
    : m_authority(makeCertificate(_name, nullptr, true))
{
}

// Each call makes a fresh key, so two servers of one authority never share an identity, yet a
// client trusting the authority accepts both.
KeyAndCertificate TestCertificateAuthority::issueServerCertificate() const
{
    return makeCertificate("127.0.0.1", &m_authority, false);
}

bool TestCertificateAuthority::writeCertificateFile(const std::string& _path) const
{
    std::ofstream file(_path, std::ios::binary | std::ios::trunc);
    file << m_authority.certificatePem();
    return static_cast<bool>(file);
}

} // namespace testsupport
