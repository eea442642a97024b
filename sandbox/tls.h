#pragma once
// The sandbox's throwaway certificate authority and its server certificate, made at start.
#include <openssl/ssl.h>

#include <string>
#include <vector>

namespace sandbox {

// Makes a fresh CA and a certificate for the given DNS names signed by it, writes the CA
// certificate as PEM to caPemPath and returns a server context holding the certificate and
// key; nullptr (with `error` set) on failure.
SSL_CTX* MakeServerContext(const std::vector<std::string>& dnsNames, const std::string& caPemPath, std::string& error);

}  // namespace sandbox
