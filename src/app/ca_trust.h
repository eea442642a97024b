#pragma once
// The extra CA of endpoints.ini, trusted by the browser for certificates that chain to it and
// for nothing else.
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <future>
#include <string>

namespace rovanta {

// The certificates of a PEM file; empty for an empty path or an unreadable file.
QList<QSslCertificate> LoadCaCertificates(const std::string& pemPath);

// The same, read on a thread of its own where one can be had (else when the result is asked
// for): the first certificate loads Qt's TLS back end, which takes some milliseconds that the
// start can spend creating the browser's profile meanwhile.
std::future<QList<QSslCertificate>> LoadCaCertificatesAside(const std::string& pemPath);

// Whether `chain` (the server's certificate first, then whatever intermediates it sent) leads to
// one of `trustedCas` that is a CA certificate (CA:TRUE with keyCertSign), with no other root
// taking part, is valid now, is meant for a TLS server, holds no key or signature weaker than
// OpenSSL's security level 2 allows (no SHA-1 or MD5 signature, no RSA key under 2048 bits, the
// tool's own requests' rule), and names `hostName` in its subjectAltName (the common name does
// not count). The system's roots play no part: the browser has already judged the chain against
// them, and this check must not widen what they allow.
bool ChainTrustedByCa(const QList<QSslCertificate>& chain, const QList<QSslCertificate>& trustedCas,
                      const QString& hostName);

}  // namespace rovanta
