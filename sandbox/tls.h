#pragma once
// The sandbox's throwaway certificate authority and its server certificate, made at start.
#include <openssl/ssl.h>

#include <string>
#include <vector>

namespace sandbox {

// What the certificates get wrong, for clients' name, anchor and strength checks: nothing; a
// server certificate without subjectAltName whose common name "*.market.localhost" covers the
// hosts; a version-1 CA without extensions; a CA:TRUE certificate without a key usage; a server
// certificate signed with SHA-1 or MD5 (by an RSA CA); a server key of RSA-1024 or RSA-512.
enum class CertificateFault {
  kNone,
  kNoSubjectAltName,
  kVersion1Ca,
  kCaWithoutKeyUsage,
  kSha1Signature,
  kMd5Signature,
  kRsa1024Key,
  kRsa512Key,
};

// The fault of a --certificate value ("normal", "no-san", "v1-ca", "ca-no-key-usage", "sha1",
// "md5", "rsa-1024", "rsa-512").
bool ParseCertificateFault(const std::string& name, CertificateFault& out);

// Makes a fresh CA and a certificate for the given DNS names signed by it, writes the CA
// certificate as PEM to caPemPath and returns a server context holding the certificate and
// key; nullptr (with `error` set) on failure.
SSL_CTX* MakeServerContext(const std::vector<std::string>& dnsNames, const std::string& caPemPath, std::string& error,
                           CertificateFault fault = CertificateFault::kNone);

}  // namespace sandbox
