#pragma once
// The sandbox's throwaway certificate authority and its server certificate, made at start.
#include <openssl/ssl.h>

#include <string>
#include <vector>

namespace sandbox {

// What the certificates get wrong, for clients' name and anchor checks: nothing; a server
// certificate without subjectAltName whose common name "*.market.localhost" covers the hosts;
// a version-1 CA without extensions; a CA:TRUE certificate without a key usage.
enum class CertificateFault { kNone, kNoSubjectAltName, kVersion1Ca, kCaWithoutKeyUsage };

// The fault of a --certificate value ("normal", "no-san", "v1-ca", "ca-no-key-usage").
bool ParseCertificateFault(const std::string& name, CertificateFault& out);

// Makes a fresh CA and a certificate for the given DNS names signed by it, writes the CA
// certificate as PEM to caPemPath and returns a server context holding the certificate and
// key; nullptr (with `error` set) on failure.
SSL_CTX* MakeServerContext(const std::vector<std::string>& dnsNames, const std::string& caPemPath, std::string& error,
                           CertificateFault fault = CertificateFault::kNone);

}  // namespace sandbox
