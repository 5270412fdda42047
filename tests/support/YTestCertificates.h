#pragma once
// Test helper: a test authority and the server certificates the TLS tests need, made with
// OpenSSL's library once per process and written as PEM files into a folder of their own (removed
// at exit). The authority's file is what a test hands the client as SSL_CERT_FILE, through
// YTestTrustScope. Link OpenSSL::Crypto.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

struct YTestCertificates {
    std::string authority;   // the test authority's certificate
    std::string key;         // the private key of every server certificate below
    std::string good;        // by the authority, for "localhost" and 127.0.0.1
    std::string expired;     // the same names, valid until yesterday
    std::string wrongHost;   // by the authority, for "elsewhere.test" only
    std::string selfSigned;  // "localhost" and 127.0.0.1, signed with its own key
    std::string error;       // empty when all were made
};

namespace y_test_certificates {

inline EVP_PKEY* MakeKey()
{
    return EVP_EC_gen("P-256");
}

// A certificate for key, valid from..to seconds from now, signed by issuer (itself when null).
inline X509* MakeCertificate(EVP_PKEY* key, const char* commonName, const char* altNames,
                             bool authority, long from, long to, X509* issuer,
                             EVP_PKEY* issuerKey)
{
    static long serial = 1;
    X509* certificate = X509_new();
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial++);
    X509_gmtime_adj(X509_getm_notBefore(certificate), from);
    X509_gmtime_adj(X509_getm_notAfter(certificate), to);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509_set_issuer_name(certificate, issuer ? X509_get_subject_name(issuer) : name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer ? issuer : certificate, certificate, nullptr, nullptr, 0);
    const std::pair<int, const char*> extensions[] = {
        {NID_basic_constraints, authority ? "critical,CA:TRUE" : "critical,CA:FALSE"},
        {NID_key_usage, authority ? "critical,keyCertSign,cRLSign" : "critical,digitalSignature"},
        {NID_subject_key_identifier, "hash"},
        {NID_subject_alt_name, altNames},
    };
    for (const auto& [nid, value] : extensions) {
        if (!value)
            continue;
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        if (extension) {
            X509_add_ext(certificate, extension, -1);
            X509_EXTENSION_free(extension);
        }
    }
    X509_sign(certificate, issuerKey ? issuerKey : key, EVP_sha256());
    return certificate;
}

inline bool WritePem(const std::string& path, X509* certificate, EVP_PKEY* key)
{
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file)
        return false;
    bool written = certificate ? PEM_write_X509(file, certificate) == 1
                               : PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr,
                                                      nullptr) == 1;
    return std::fclose(file) == 0 && written;
}

class Store {
public:
    Store()
    {
        char pattern[] = "/tmp/ytest-certificates-XXXXXX";
        if (!mkdtemp(pattern)) {
            m_set.error = "no folder for the certificates";
            return;
        }
        m_folder = pattern;
        const long kDay = 24 * 60 * 60;
        EVP_PKEY* authorityKey = MakeKey();
        EVP_PKEY* serverKey = MakeKey();
        if (!authorityKey || !serverKey) {
            m_set.error = "no key";
        } else {
            const char* names = "DNS:localhost,IP:127.0.0.1";
            X509* authority = MakeCertificate(authorityKey, "Test Authority", nullptr, true, -kDay,
                                              30 * kDay, nullptr, nullptr);
            struct Made {
                std::string& path;
                const char* file;
                X509* certificate;
            } made[] = {
                {m_set.authority, "authority.pem", authority},
                {m_set.good, "good.pem",
                 MakeCertificate(serverKey, "localhost", names, false, -kDay, 30 * kDay,
                                 authority, authorityKey)},
                {m_set.expired, "expired.pem",
                 MakeCertificate(serverKey, "localhost", names, false, -30 * kDay, -kDay,
                                 authority, authorityKey)},
                {m_set.wrongHost, "wrong-host.pem",
                 MakeCertificate(serverKey, "elsewhere.test", "DNS:elsewhere.test", false, -kDay,
                                 30 * kDay, authority, authorityKey)},
                {m_set.selfSigned, "self-signed.pem",
                 MakeCertificate(serverKey, "localhost", names, false, -kDay, 30 * kDay, nullptr,
                                 nullptr)},
            };
            for (Made& entry : made) {
                entry.path = m_folder + "/" + entry.file;
                if (!WritePem(entry.path, entry.certificate, nullptr))
                    m_set.error = "cannot write " + entry.path;
                X509_free(entry.certificate);
            }
            m_set.key = m_folder + "/key.pem";
            if (!WritePem(m_set.key, nullptr, serverKey))
                m_set.error = "cannot write " + m_set.key;
        }
        EVP_PKEY_free(authorityKey);
        EVP_PKEY_free(serverKey);
    }
    ~Store()
    {
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }
    const YTestCertificates& Set() const { return m_set; }

private:
    std::string m_folder;
    YTestCertificates m_set;
};

} // namespace y_test_certificates

// Made at the first call.
inline const YTestCertificates& YTestCertificateSet()
{
    static const y_test_certificates::Store store;
    return store.Set();
}

// Points SSL_CERT_FILE at a file (the client's whole trust store) for the object's lifetime.
class YTestTrustScope {
public:
    explicit YTestTrustScope(const std::string& file)
    {
        if (const char* old = std::getenv("SSL_CERT_FILE"))
            m_old = old;
        setenv("SSL_CERT_FILE", file.c_str(), 1);
    }
    ~YTestTrustScope()
    {
        if (m_old)
            setenv("SSL_CERT_FILE", m_old->c_str(), 1);
        else
            unsetenv("SSL_CERT_FILE");
    }
    YTestTrustScope(const YTestTrustScope&) = delete;
    YTestTrustScope& operator=(const YTestTrustScope&) = delete;

private:
    std::optional<std::string> m_old;
};
