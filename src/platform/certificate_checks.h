#pragma once
// The certificate rules of a browser that OpenSSL does not apply on its own, for every TLS check
// of ours (the tool's requests and the browser's check of the configured CA): the host must be
// named in subjectAltName (OpenSSL falls back to the common name), and a chain's anchor from the
// configured CA file must be a real CA certificate (OpenSSL also takes a version-1 self-signed
// certificate, or a CA:TRUE one without key usage, and with it any server holding such a key).
#include <QString>
#include <string>
#include <string_view>

struct x509_st;
struct X509_VERIFY_PARAM_st;

namespace rovanta {

// CA:TRUE in its basic constraints, and a key usage that includes keyCertSign.
[[nodiscard]] bool IsCaAnchor(const x509_st* cert);

// The PEM text of those certificates of `pem` that pass IsCaAnchor, in their order; anything
// else in the text (other certificates, keys, comments) is left out.
[[nodiscard]] std::string CaAnchorsPem(std::string_view pem);

// Makes a verification with `param` require `host` (a name, in any letter case or as Unicode,
// or an IPv4/IPv6 address) in the certificate's subjectAltName, wildcards covering one whole
// label only. False when the host is empty or cannot be set.
[[nodiscard]] bool RequireHostInSubjectAltName(X509_VERIFY_PARAM_st* param, const QString& host);

}  // namespace rovanta
