/*
 * Creates or reuses the service's TLS files. Two P-256 keys are generated; makeCertificate signs
 * the first as a self-signed authority and then, given that authority and its key, issues a server
 * certificate for the second. writePem stores each key or certificate as PEM, and ensure ties
 * these steps together and puts the first failing step into its error text.
 */
#include "Certificates.h"

#include <QDir>
#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <fcntl.h>
#include <memory>

namespace {

// Deleters that let unique_ptr release OpenSSL keys and certificates on every return path.
struct KeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct CertFree
{
    void operator()(X509 *cert) const { X509_free(cert); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

// Builds one extension from an OpenSSL config value such as "hash" or "keyid"; the context names
// issuer and subject so such values can be derived from their keys. X509_add_ext stores its own
// copy, so the built extension is freed whether or not adding worked.
bool addExtension(X509 *cert, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension)
        return false;
    const bool added = X509_add_ext(cert, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

// With issuer null the certificate is its own issuer and signer, an authority; otherwise it is a
// server certificate signed with issuerKey. Version value 2 means X.509 v3. Validity starts an
// hour in the past and lasts 3650 days. Returns null if any extension or the signature fails.
Cert makeCertificate(EVP_PKEY *key, const char *commonName, long serial, X509 *issuer, EVP_PKEY *issuerKey)
{
    Cert cert(X509_new());
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3650L * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("Velmora stand-in"), -1,
                               -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(commonName), -1, -1,
                               0);
    X509 *signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));

    bool ok = addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    if (!issuer) {
        ok = ok && addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE") &&
             addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        // The authority key identifier copies the issuer's subject key identifier, which the
        // authority branch above always adds.
        ok = ok && addExtension(cert.get(), signer, NID_authority_key_identifier, "keyid") &&
             addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE") &&
             addExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature,keyEncipherment") &&
             addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth") &&
             addExtension(cert.get(), signer, NID_subject_alt_name,
                          "DNS:localhost,DNS:service.velmora.test,IP:127.0.0.1");
    }
    if (!ok || X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) == 0)
        return nullptr;
    return cert;
}

// Writes exactly one of cert or key: a non-null cert wins, else the key is written unencrypted.
// Key files are created with mode 0600 and certificates with 0644, before the umask applies.
bool writePem(const QString &path, X509 *cert, EVP_PKEY *key)
{
    // Keys are created owner-only from the start.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, key ? 0600 : 0644);
    FILE *file = descriptor >= 0 ? ::fdopen(descriptor, "wb") : nullptr;
    if (!file)
        return false;
    const bool written = cert ? PEM_write_X509(file, cert) == 1
                              : PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // fclose also closes the descriptor and flushes the buffered PEM data, so its failure counts
    // as a failed write.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

} // namespace

bool Certificates::ensure(const QString &folder, Certificates &result, QString &error)
{
    const QDir dir(folder);
    result.caFile = dir.filePath(QStringLiteral("ca.pem"));
    result.certFile = dir.filePath(QStringLiteral("server.pem"));
    result.keyFile = dir.filePath(QStringLiteral("server.key"));
    // Only these three files are checked; when any is missing, both keys and both certificates are
    // made afresh and every file is overwritten. The three paths in result are set even when the
    // call fails.
    if (QFile::exists(result.caFile) && QFile::exists(result.certFile) && QFile::exists(result.keyFile))
        return true;

    Key caKey(EVP_EC_gen("P-256"));
    Key serverKey(EVP_EC_gen("P-256"));
    if (!caKey || !serverKey) {
        error = QStringLiteral("cannot create keys");
        return false;
    }
    Cert ca = makeCertificate(caKey.get(), "Velmora stand-in CA", 1, nullptr, nullptr);
    Cert server = ca ? makeCertificate(serverKey.get(), "localhost", 2, ca.get(), caKey.get()) : nullptr;
    if (!ca || !server) {
        error = QStringLiteral("cannot create certificates");
        return false;
    }
    if (!writePem(dir.filePath(QStringLiteral("ca.key")), nullptr, caKey.get()) ||
        !writePem(result.keyFile, nullptr, serverKey.get()) || !writePem(result.certFile, server.get(), nullptr) ||
        !writePem(result.caFile, ca.get(), nullptr)) {
        error = QStringLiteral("cannot write the certificates into ") + folder;
        return false;
    }
    return true;
}
