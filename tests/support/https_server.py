#!/usr/bin/env python3
"""A small HTTPS server on 127.0.0.1 for the updater tests.

usage: https_server.py ROOT WORKDIR [--plain]

Makes a self-signed certificate for 127.0.0.1 in WORKDIR (cert.pem, key.pem),
serves the files under ROOT and prints its port on the first line of standard
output. Every request is appended to WORKDIR/requests.log as
"<path>\t<user agent>". Special paths:
  /redirect/N/REST        redirects to /redirect/N-1/REST, and /redirect/0/REST to /REST
  /redirect-plain/REST    redirects to the same server over plain http
  /stall/N/REST           announces the whole file REST, sends its first N bytes, then stalls
                          until the file WORKDIR/end-stalls appears (at most 60 s) and closes
  /big/N                  N bytes of "A"
It exits when its standard input closes or after five minutes.
"""
import http.server
import os
import ssl
import subprocess
import sys
import threading
import time

root, workdir = sys.argv[1], sys.argv[2]
plain = "--plain" in sys.argv[3:]
log_path = os.path.join(workdir, "requests.log")
log_lock = threading.Lock()


class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=root, **kwargs)

    def log_message(self, format, *args):
        pass

    def send_bytes(self, data, length=None):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(data) if length is None else length))
        self.end_headers()
        self.wfile.write(data)
        self.wfile.flush()

    def do_GET(self):
        with log_lock, open(log_path, "a") as log:
            log.write(self.path + "\t" + self.headers.get("User-Agent", "") + "\n")
        parts = self.path.split("/", 3)
        kind = parts[1] if len(parts) > 1 else ""
        if kind == "redirect" and len(parts) == 4:
            n = int(parts[2])
            target = "/redirect/%d/%s" % (n - 1, parts[3]) if n > 0 else "/" + parts[3]
            self.redirect(target)
        elif kind == "redirect-plain":
            self.redirect("http://127.0.0.1:%d/%s" % (self.server.server_address[1], self.path.split("/", 2)[2]))
        elif kind == "stall" and len(parts) == 4:
            with open(os.path.join(root, parts[3]), "rb") as f:
                data = f.read()
            self.send_bytes(data[: int(parts[2])], len(data))
            end = os.path.join(workdir, "end-stalls")
            deadline = time.monotonic() + 60
            while not os.path.exists(end) and time.monotonic() < deadline:
                time.sleep(0.05)
            self.close_connection = True
        elif kind == "big" and len(parts) == 3:
            n = int(parts[2])
            self.send_response(200)
            self.send_header("Content-Length", str(n))
            self.end_headers()
            chunk = b"A" * 65536
            while n > 0:
                self.wfile.write(chunk[: min(n, len(chunk))])
                n -= min(n, len(chunk))
        else:
            super().do_GET()

    def redirect(self, target):
        self.send_response(302)
        self.send_header("Location", target)
        self.send_header("Content-Length", "9")
        self.end_headers()
        self.wfile.write(b"redirect\n")


def der_item(data, at):
    """The (start, length) of the content of the DER item at `at`."""
    length = data[at + 1]
    start = at + 2
    if length & 0x80:
        count = length & 0x7F
        length = int.from_bytes(data[start:start + count], "big")
        start += count
    return start, length


def signature_halves(cert_pem):
    """r and s of the certificate's ECDSA signature, without leading zero bytes."""
    der = subprocess.run(["openssl", "x509", "-outform", "DER"], input=cert_pem, check=True,
                         stdout=subprocess.PIPE).stdout
    body, _ = der_item(der, 0)
    tbs, tbs_length = der_item(der, body)
    algorithm, algorithm_length = der_item(der, tbs + tbs_length)
    bits, bits_length = der_item(der, algorithm + algorithm_length)
    signature = der[bits + 1:bits + bits_length]  # past the count of unused bits
    pair, _ = der_item(signature, 0)
    r, r_length = der_item(signature, pair)
    s, s_length = der_item(signature, r + r_length)
    return signature[r:r + r_length].lstrip(b"\0"), signature[s:s + s_length].lstrip(b"\0")


def make_certificate(cert, key):
    """A self-signed P-256 certificate for 127.0.0.1 and localhost.

    Wine 8's certificate chain check refuses an ECDSA signature whose r or s
    is shorter than 32 bytes (about one certificate in a hundred), so the Windows
    tests under wine would fail now and then on a certificate Windows takes.
    The certificate is signed again, with the same key, until both halves are
    whole."""
    subprocess.run(["openssl", "genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out", key],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):
        pem = subprocess.run(
            ["openssl", "req", "-x509", "-key", key, "-days", "2", "-subj", "/CN=127.0.0.1",
             "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"],
            check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
        if all(len(half) == 32 for half in signature_halves(pem)):
            break
    with open(cert, "wb") as f:
        f.write(pem)


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if not plain:
        cert, key = os.path.join(workdir, "cert.pem"), os.path.join(workdir, "key.pem")
        make_certificate(cert, key)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)

    def watch_parent():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=watch_parent, daemon=True).start()
    threading.Timer(300, lambda: os._exit(0)).start()
    print(server.server_address[1], flush=True)
    server.serve_forever()


main()
