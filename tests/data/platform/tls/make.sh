#!/bin/sh
# Regenerates the test certificates (valid for 100 years): a test CA, a server certificate it
# signed, the same names self-signed by nobody the tests trust, and a CA-signed one for another name.
set -e
cd "$(dirname "$0")"
days=36500
san="subjectAltName=DNS:localhost,DNS:*.test.localhost,IP:127.0.0.1"
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days $days \
  -subj "/CN=Rovanta Test CA" -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj "/CN=localhost"
printf '%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' "$san" > server.ext
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days $days -extfile server.ext
openssl req -x509 -newkey rsa:2048 -nodes -keyout rogue.key -out rogue.pem -days $days -subj "/CN=localhost" -addext "$san"
openssl req -newkey rsa:2048 -nodes -keyout otherhost.key -out otherhost.csr -subj "/CN=other.example"
printf 'subjectAltName=DNS:other.example\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' > otherhost.ext
openssl x509 -req -in otherhost.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out otherhost.pem -days $days -extfile otherhost.ext
rm -f server.csr server.ext otherhost.csr otherhost.ext ca.srl ca.key
