#!/usr/bin/env python3
"""HTTPS server for the update page's tests, on 127.0.0.1 and a free port.

Usage: https_update_server.py STATE_DIR

Makes a test certificate authority and a server certificate for 127.0.0.1 and localhost with
openssl in STATE_DIR, serves the files of STATE_DIR/www, and prints "PORT <n>" once it listens.
  /<name>                  the file at once
  /slow/<name>             the file in 4 KiB pieces, 50 ms apart (for cancelling and progress)
  /unsized/<name>          the file once, without a length: its end closes the connection
  /endless/<name>          the file over and over, without a length, until the client goes
  /trickle/<name>          one byte of the file every 200 ms, without a length, for ever
  /redirect/<host>/<rest>  302 to https://<host>:<this port>/<rest>
Files are sent from the disk piece by piece, so a large one costs the server no memory.
Every request's path and headers are appended to STATE_DIR/requests.log.
"""
import http.server
import itertools
import os
import ssl
import subprocess
import sys
import time

PIECE = 64 * 1024


def make_certificates(state):
    def openssl(*args):
        subprocess.run(["openssl", *args], cwd=state, check=True, capture_output=True)

    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    openssl("req", "-x509", *ec, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
            "-subj", "/CN=Quillaverendorix Test CA",
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    openssl("req", *ec, "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1")
    with open(os.path.join(state, "server.ext"), "w") as ext:
        ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                  "extendedKeyUsage=serverAuth\n")
    openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
            "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext")


def pieces(file, size):
    with open(file, "rb") as f:
        while True:
            piece = f.read(size)
            if not piece:
                return
            yield piece


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        state = self.server.state
        with open(os.path.join(state, "requests.log"), "a") as log:
            log.write(f"GET {self.path}\n{self.headers}\n")
        if self.path.startswith("/redirect/"):
            host, _, rest = self.path[len("/redirect/"):].partition("/")
            self.send_response(302)
            self.send_header("Location", f"https://{host}:{self.server.server_address[1]}/{rest}")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        mode, _, name = self.path[1:].partition("/")
        if mode not in ("slow", "unsized", "endless", "trickle"):
            mode, name = "", self.path[1:]
        file = os.path.join(state, "www", os.path.basename(name))
        if not name or not os.path.isfile(file):
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if mode in ("unsized", "endless", "trickle"):
            self.send_header("Connection", "close")
            self.close_connection = True
        else:
            self.send_header("Content-Length", str(os.path.getsize(file)))
        self.end_headers()
        try:
            self.send_body(mode, file)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            pass

    def send_body(self, mode, file):
        if os.path.getsize(file) == 0:
            return
        if mode == "endless":
            body = itertools.chain.from_iterable(pieces(file, PIECE) for _ in itertools.count())
        elif mode == "trickle":
            body = itertools.chain.from_iterable(pieces(file, 1) for _ in itertools.count())
        else:
            body = pieces(file, 4096 if mode == "slow" else PIECE)
        for piece in body:
            self.wfile.write(piece)
            self.wfile.flush()
            if mode == "slow":
                time.sleep(0.05)
            elif mode == "trickle":
                time.sleep(0.2)


def main():
    state = os.path.abspath(sys.argv[1])
    os.makedirs(os.path.join(state, "www"), exist_ok=True)
    make_certificates(state)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.state = state
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(state, "server.pem"), os.path.join(state, "server.key"))
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(f"PORT {server.server_address[1]}", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
