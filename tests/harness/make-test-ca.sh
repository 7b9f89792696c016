#!/usr/bin/env bash
# make-test-ca.sh DIR: a throw-away certificate authority and one server certificate
# for every host the fake platform answers for. Writes DIR/ca.pem, DIR/server.pem, DIR/server.key.
set -euo pipefail
if [[ $# -ne 1 ]]; then
  echo "usage: make-test-ca.sh DIR" >&2
  exit 2
fi
dir=$1
mkdir -p "$dir"
cd "$dir"

openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 2 \
  -subj "/CN=Ravlo test CA" \
  -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" \
  -keyout ca.key -out ca.pem 2>/dev/null

openssl req -newkey rsa:2048 -nodes -sha256 \
  -subj "/CN=app.ravlo.io" \
  -keyout server.key -out server.csr 2>/dev/null

cat > server.ext <<'EXT'
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
subjectAltName=DNS:app.ravlo.io,DNS:id.ravlo.net,DNS:*.ravlo.io,DNS:foreign.example,DNS:ravlo.io,DNS:localhost,IP:127.0.0.1
EXT

openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial \
  -sha256 -days 2 -extfile server.ext -out server.pem 2>/dev/null

rm -f server.csr server.ext ca.srl
chmod 600 ca.key server.key
