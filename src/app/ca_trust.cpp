#include "app/ca_trust.h"

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <QFile>
#include <memory>

#include "platform/certificate_checks.h"
#include "platform/openssl_handles.h"

namespace rovanta {

namespace {

// Debian's OpenSSL default, which the tool's own requests run at: at least 112 bits of security
// for every key and signature of the chain (RSA of 2048 bits, no SHA-1, no MD5).
constexpr int kCertificateSecurityLevel = 2;

X509Ptr ToX509(const QSslCertificate& cert) {
  const QByteArray der = cert.toDer();
  if (der.isEmpty()) return nullptr;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
  return X509Ptr(d2i_X509(nullptr, &p, der.size()));
}

}  // namespace

QList<QSslCertificate> LoadCaCertificates(const std::string& pemPath) {
  if (pemPath.empty()) return {};
  QFile file(QString::fromStdString(pemPath));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QSslCertificate::fromData(file.readAll(), QSsl::Pem);
}

std::future<QList<QSslCertificate>> LoadCaCertificatesAside(const std::string& pemPath) {
  // With both policies a thread that cannot be started means a deferred call, not an exception.
  return std::async(std::launch::async | std::launch::deferred, [pemPath] { return LoadCaCertificates(pemPath); });
}

bool ChainTrustedByCa(const QList<QSslCertificate>& chain, const QList<QSslCertificate>& trustedCas,
                      const QString& hostName) {
  if (chain.isEmpty() || trustedCas.isEmpty() || hostName.isEmpty()) return false;

  X509StorePtr store(X509_STORE_new());
  if (!store) return false;
  bool anyAnchor = false;
  for (const QSslCertificate& ca : trustedCas) {
    X509Ptr x = ToX509(ca);
    if (!x) return false;
    if (!IsCaAnchor(x.get())) continue;  // no CA certificate: anchors nothing
    if (X509_STORE_add_cert(store.get(), x.get()) != 1) return false;
    anyAnchor = true;
  }
  if (!anyAnchor) return false;

  X509Ptr leaf = ToX509(chain.first());
  if (!leaf) return false;
  X509StackPtr untrusted(sk_X509_new_null());
  if (!untrusted) return false;
  for (qsizetype i = 1; i < chain.size(); ++i) {
    X509Ptr x = ToX509(chain.at(i));
    if (!x) return false;
    if (sk_X509_push(untrusted.get(), x.get()) <= 0) return false;
    x.release();  // owned by the stack now
  }

  X509StoreCtxPtr ctx(X509_STORE_CTX_new());
  if (!ctx || X509_STORE_CTX_init(ctx.get(), store.get(), leaf.get(), untrusted.get()) != 1) return false;
  X509_STORE_CTX_set_purpose(ctx.get(), X509_PURPOSE_SSL_SERVER);
  // The browser's override must not let through a chain the tool's own requests refuse.
  X509_VERIFY_PARAM_set_auth_level(X509_STORE_CTX_get0_param(ctx.get()), kCertificateSecurityLevel);
  if (!RequireHostInSubjectAltName(X509_STORE_CTX_get0_param(ctx.get()), hostName)) return false;
  return X509_verify_cert(ctx.get()) == 1;
}

}  // namespace rovanta
