#!/usr/bin/env python3
"""HTTPS server for the update page's tests, on 127.0.0.1 and a free port.

Usage: https_update_server.py STATE_DIR

Makes a test certificate authority and a server certificate for 127.0.0.1 with openssl in
STATE_DIR, serves the files of STATE_DIR/www, and prints "PORT <n>" once it listens.
  /<name>       the file at once
  /slow/<name>  the file in 4 KiB pieces, 50 ms apart (for cancelling and progress)
Every request's path and headers are appended to STATE_DIR/requests.log.
"""
import http.server
import os
import ssl
import subprocess
import sys
import time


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
        ext.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                  "extendedKeyUsage=serverAuth\n")
    openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
            "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        state = self.server.state
        with open(os.path.join(state, "requests.log"), "a") as log:
            log.write(f"GET {self.path}\n{self.headers}\n")
        slow = self.path.startswith("/slow/")
        name = self.path[len("/slow/"):] if slow else self.path[1:]
        file = os.path.join(state, "www", os.path.basename(name))
        if not name or not os.path.isfile(file):
            self.send_error(404)
            return
        with open(file, "rb") as f:
            data = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        step = 4096 if slow else len(data) or 1
        try:
            for at in range(0, len(data), step):
                self.wfile.write(data[at:at + step])
                self.wfile.flush()
                if slow:
                    time.sleep(0.05)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass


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
