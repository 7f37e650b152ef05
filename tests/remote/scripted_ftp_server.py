#!/usr/bin/python3
"""A scripted FTP server (or proxy) for log-on dialogue tests.

Listens on 127.0.0.1 at a free port, writes that port to --port-file, serves exactly one session
and records every command line it receives, one per line, to --record. Replies: 220 greeting,
USER 331, PASS 230 (332 with --acct, 530 with --refuse-pass, the refusal quoting the password so
that a test can see whether the client repeats it), ACCT 230, SITE/OPEN 220, FEAT without
features, QUIT 221 and the end; anything else 500.
"""
import argparse
import os
import socket


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--record", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--acct", action="store_true", help="answer PASS with 332")
    parser.add_argument("--refuse-pass", action="store_true", help="answer PASS with 530")
    args = parser.parse_args()

    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    server.settimeout(30)
    pending = args.port_file + ".part"
    with open(pending, "w") as f:
        f.write(str(server.getsockname()[1]))
    os.rename(pending, args.port_file)  # the test reads the file only once it is complete

    conn, _ = server.accept()
    conn.settimeout(30)
    reader = conn.makefile("rb")
    with open(args.record, "w") as record:
        conn.sendall(b"220 scripted server ready\r\n")
        for raw in reader:
            line = raw.decode("utf-8", "replace").rstrip("\r\n")
            record.write(line + "\n")
            record.flush()
            verb, _, argument = line.partition(" ")
            verb = verb.upper()
            if verb == "USER":
                reply = "331 Password required"
            elif verb == "PASS" and args.refuse_pass:
                reply = "530 Login incorrect for password " + argument
            elif verb == "PASS":
                reply = "332 Account required" if args.acct else "230 Logged in"
            elif verb == "ACCT":
                reply = "230 Logged in"
            elif verb in ("SITE", "OPEN"):
                reply = "220 Connected to " + argument
            elif verb == "FEAT":
                reply = "211-Features:\r\n211 End"
            elif verb == "QUIT":
                conn.sendall(b"221 Bye\r\n")
                break
            else:
                reply = "500 Unknown command"
            conn.sendall((reply + "\r\n").encode())
    conn.close()


if __name__ == "__main__":
    main()
