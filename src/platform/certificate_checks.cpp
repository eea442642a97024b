#include "platform/certificate_checks.h"

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <QHostAddress>
#include <QUrl>
#include <memory>

#include "platform/openssl_handles.h"

namespace rovanta {

bool IsCaAnchor(const x509_st* cert) {
  if (!cert) return false;
  X509* x = const_cast<X509*>(cert);  // the extension cache is filled on first use
  const uint32_t flags = X509_get_extension_flags(x);
  if (flags & EXFLAG_INVALID) return false;
  // EXFLAG_CA: basic constraints present with CA:TRUE (a version-1 certificate has none).
  if (!(flags & EXFLAG_BCONS) || !(flags & EXFLAG_CA)) return false;
  return (flags & EXFLAG_KUSAGE) && (X509_get_key_usage(x) & KU_KEY_CERT_SIGN);
}

std::string CaAnchorsPem(std::string_view pem) {
  std::string out;
  BioPtr in(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  BioPtr buf(BIO_new(BIO_s_mem()));
  if (!in || !buf) return out;
  for (;;) {
    X509Ptr cert(PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr));
    if (!cert) break;  // the end, or a block that does not parse
    if (IsCaAnchor(cert.get())) PEM_write_bio_X509(buf.get(), cert.get());
  }
  char* data = nullptr;
  const long size = BIO_get_mem_data(buf.get(), &data);
  if (size > 0) out.assign(data, static_cast<size_t>(size));
  return out;
}

bool RequireHostInSubjectAltName(X509_VERIFY_PARAM* param, const QString& host) {
  if (!param || host.isEmpty()) return false;
  if (!QHostAddress(host).isNull()) {
    // Addresses are matched against iPAddress entries only, never the common name.
    return X509_VERIFY_PARAM_set1_ip_asc(param, host.toLatin1().constData()) == 1;
  }
  const QByteArray ace = QUrl::toAce(host);
  if (ace.isEmpty()) return false;
  X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS | X509_CHECK_FLAG_NEVER_CHECK_SUBJECT);
  return X509_VERIFY_PARAM_set1_host(param, ace.constData(), static_cast<size_t>(ace.size())) == 1;
}

}  // namespace rovanta
