#!/usr/bin/python3
"""A scripted FTP server (or proxy) for log-on dialogue tests.

Listens on 127.0.0.1 at a free port, writes that port to --port-file, serves exactly one session
and records every command line it receives, one per line, to --record. Replies: 220 greeting,
USER 331, PASS 230 (332 with --acct, 530 with --refuse-pass, the refusal quoting the password so
that a test can see whether the client repeats it), ACCT 230, SITE/OPEN 220, FEAT without
features, TYPE 200, PASV 227 with a listener, LIST a small Unix listing with "." and ".." over
the data connection ("LIST -a" 501 with --refuse-list-a), ABOR 225, QUIT 221 and the end;
anything else 500.
"""
import argparse
import os
import socket


LISTING = (b"drwxr-xr-x    2 1000     1000         4096 Jan 02  2020 .\r\n"
           b"drwxr-xr-x    3 1000     1000         4096 Jan 02  2020 ..\r\n"
           b"drwxr-xr-x    2 1000     1000         4096 Jan 02  2020 sub\r\n"
           b"-rw-r--r--    1 1000     1000            5 Jan 02  2020 .hidden\r\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--record", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--acct", action="store_true", help="answer PASS with 332")
    parser.add_argument("--refuse-pass", action="store_true", help="answer PASS with 530")
    parser.add_argument("--refuse-list-a", action="store_true", help='answer "LIST -a" with 501')
    args = parser.parse_args()

    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    server.settimeout(30)
    pending = args.port_file + ".part"
    with open(pending, "w") as f:
        f.write(str(server.getsockname()[1]))
    os.rename(pending, args.port_file)  # the test reads the file only once it is complete

    listener = None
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
            elif verb == "TYPE":
                reply = "200 Type set"
            elif verb == "PASV":
                listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
                listener.bind(("127.0.0.1", 0))
                listener.listen(1)
                listener.settimeout(30)
                port = listener.getsockname()[1]
                reply = "227 Entering Passive Mode (127,0,0,1,%d,%d)" % (port // 256, port % 256)
            elif verb == "LIST" and argument == "-a" and args.refuse_list_a:
                listener.close()
                reply = "501 Unknown option -a"
            elif verb == "LIST":
                conn.sendall(b"150 Here comes the listing\r\n")
                data, _ = listener.accept()
                listener.close()
                data.sendall(LISTING)
                data.close()
                reply = "226 Directory send OK"
            elif verb == "ABOR":
                reply = "225 No transfer to abort"
            elif verb == "QUIT":
                conn.sendall(b"221 Bye\r\n")
                break
            else:
                reply = "500 Unknown command"
            conn.sendall((reply + "\r\n").encode())
    conn.close()


if __name__ == "__main__":
    main()
