#include "tls.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>

namespace sandbox {
namespace {

struct Deleter {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
  void operator()(X509* p) const { X509_free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter>;
using Cert = std::unique_ptr<X509, Deleter>;

std::string LastError(const char* what) {
  char buf[256];
  ERR_error_string_n(ERR_get_error(), buf, sizeof buf);
  return std::string(what) + ": " + buf;
}

bool AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  if (!ext) return false;
  bool ok = X509_add_ext(cert, ext, -1) == 1;
  X509_EXTENSION_free(ext);
  return ok;
}

Cert NewCert(EVP_PKEY* key, const char* commonName, long validSeconds) {
  Cert cert(X509_new());
  X509_set_version(cert.get(), 2);
  unsigned char serial[16];
  RAND_bytes(serial, sizeof serial);
  serial[0] &= 0x7F;
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
  BN_free(bn);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), validSeconds);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Rovanta sandbox"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  return cert;
}

}  // namespace

bool ParseCertificateFault(const std::string& name, CertificateFault& out) {
  if (name == "normal") out = CertificateFault::kNone;
  else if (name == "no-san") out = CertificateFault::kNoSubjectAltName;
  else if (name == "v1-ca") out = CertificateFault::kVersion1Ca;
  else if (name == "ca-no-key-usage") out = CertificateFault::kCaWithoutKeyUsage;
  else if (name == "sha1") out = CertificateFault::kSha1Signature;
  else if (name == "md5") out = CertificateFault::kMd5Signature;
  else if (name == "rsa-1024") out = CertificateFault::kRsa1024Key;
  else if (name == "rsa-512") out = CertificateFault::kRsa512Key;
  else return false;
  return true;
}

SSL_CTX* MakeServerContext(const std::vector<std::string>& dnsNames, const std::string& caPemPath, std::string& error,
                           CertificateFault fault) {
  // MD5 has no ECDSA form: that CA signs with RSA.
  Key caKey(fault == CertificateFault::kMd5Signature ? EVP_RSA_gen(2048) : EVP_EC_gen("P-256"));
  Key leafKey(fault == CertificateFault::kRsa1024Key  ? EVP_RSA_gen(1024)
              : fault == CertificateFault::kRsa512Key ? EVP_RSA_gen(512)
                                                      : EVP_EC_gen("P-256"));
  if (!caKey || !leafKey) {
    error = LastError("key generation");
    return nullptr;
  }

  // A CA of this run only: 30 days, never written with its key.
  Cert ca = NewCert(caKey.get(), "Rovanta sandbox throwaway CA", 30L * 24 * 3600);
  X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
  bool ok = true;
  if (fault == CertificateFault::kVersion1Ca) {
    X509_set_version(ca.get(), 0);  // no extensions at all
  } else {
    ok = AddExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0") &&
         (fault == CertificateFault::kCaWithoutKeyUsage ||
          AddExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign")) &&
         AddExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
  }
  if (!ok || X509_sign(ca.get(), caKey.get(), EVP_sha256()) == 0) {
    error = LastError("CA certificate");
    return nullptr;
  }

  const bool withSan = fault != CertificateFault::kNoSubjectAltName;
  Cert leaf = NewCert(leafKey.get(), withSan ? "market.localhost" : "*.market.localhost", 30L * 24 * 3600);
  X509_set_issuer_name(leaf.get(), X509_get_subject_name(ca.get()));
  std::string san;
  for (const auto& n : dnsNames) san += (san.empty() ? "DNS:" : ",DNS:") + n;
  san += ",IP:127.0.0.1,IP:::1";
  ok = AddExtension(leaf.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE") &&
       AddExtension(leaf.get(), ca.get(), NID_key_usage, "critical,digitalSignature") &&
       AddExtension(leaf.get(), ca.get(), NID_ext_key_usage, "serverAuth") &&
       AddExtension(leaf.get(), ca.get(), NID_subject_key_identifier, "hash") &&
       (fault == CertificateFault::kVersion1Ca ||
        AddExtension(leaf.get(), ca.get(), NID_authority_key_identifier, "keyid:always")) &&
       (!withSan || AddExtension(leaf.get(), ca.get(), NID_subject_alt_name, san));
  const EVP_MD* leafDigest = fault == CertificateFault::kSha1Signature ? EVP_sha1()
                             : fault == CertificateFault::kMd5Signature ? EVP_md5()
                                                                        : EVP_sha256();
  if (!ok || X509_sign(leaf.get(), caKey.get(), leafDigest) == 0) {
    error = LastError("server certificate");
    return nullptr;
  }

  FILE* f = std::fopen(caPemPath.c_str(), "wb");
  if (!f) {
    error = "cannot write " + caPemPath;
    return nullptr;
  }
  PEM_write_X509(f, ca.get());
  std::fclose(f);

  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (!ctx) {
    error = LastError("SSL_CTX_new");
    return nullptr;
  }
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  const bool weak = fault == CertificateFault::kSha1Signature || fault == CertificateFault::kMd5Signature ||
                    fault == CertificateFault::kRsa1024Key || fault == CertificateFault::kRsa512Key;
  if (weak) SSL_CTX_set_security_level(ctx, 0);  // OpenSSL would not serve the weak certificate
  if (SSL_CTX_use_certificate(ctx, leaf.get()) != 1 || SSL_CTX_add1_chain_cert(ctx, ca.get()) != 1 ||
      SSL_CTX_use_PrivateKey(ctx, leafKey.get()) != 1 || SSL_CTX_check_private_key(ctx) != 1) {
    error = LastError("server context");
    SSL_CTX_free(ctx);
    return nullptr;
  }
  SSL_CTX_set_session_cache_mode(ctx, SSL_SESS_CACHE_SERVER);
  return ctx;
}

}  // namespace sandbox
