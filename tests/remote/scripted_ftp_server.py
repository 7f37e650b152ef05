#!/usr/bin/python3
"""A scripted FTP server (or proxy) for log-on dialogue and hostile-server tests.

Listens on 127.0.0.1 at a free port, writes that port to --port-file, serves sessions one after
the other (one unless --sessions says more) and records every command line it receives, one per
line, to --record. Replies: 220 greeting, USER 331, PASS 230 (332 with --acct, 530 with
--refuse-pass, the refusal quoting the password so that a test can see whether the client
repeats it), ACCT 230, SITE/OPEN 220, FEAT without features (MLST with --mlsd), TYPE 200, PASV
227 with a listener, LIST a small Unix listing with "." and ".." over the data connection
("LIST -a" 501 with --refuse-list-a), RETR --file-size bytes, STOR taking the data to its end,
ABOR 225, NOOP 200, PWD 257, QUIT 221 and the end; anything else 500.

Folders exist only with --tree or --deep: CWD then enters a known folder (550 otherwise) and
LIST/MLSD list the current one. --tree is JSON mapping a folder ("/a/") to its entries, each
a name (a trailing "/" makes a folder) or {"name": ..., "modify": ...}, or to a number: that
many bytes of file lines. --deep N gives every folder a subfolder "sub" down to N levels.

Hostile behaviour: --greeting-stall N sends N "120" replies before the greeting, --mdtm-stall
N sends N "150" replies before MDTM's 213 (--mdtm gives its time), --stall-interval the pause
between those; --long-reply N answers NOOP with a multi-line reply of N lines of 60,000
bytes; --slow-listing N sends a listing in N pieces, --stall-interval apart; --trickle N moves
the data of LIST, MLSD, RETR and STOR N bytes at a time, --stall-interval apart; --long-line N
adds --long-lines (1) listing lines of N bytes each (sent in pieces, never held whole).
"""
import argparse
import json
import os
import socket
import time


LISTING = (b"drwxr-xr-x    2 1000     1000         4096 Jan 02  2020 .\r\n"
           b"drwxr-xr-x    3 1000     1000         4096 Jan 02  2020 ..\r\n"
           b"drwxr-xr-x    2 1000     1000         4096 Jan 02  2020 sub\r\n"
           b"-rw-r--r--    1 1000     1000            5 Jan 02  2020 .hidden\r\n")
FILE_LINE = b"-rw-r--r--    1 1000     1000            5 Jan 02  2020 file%08d.txt\r\n"


def parse_arguments():
    parser = argparse.ArgumentParser()
    parser.add_argument("--record", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--sessions", type=int, default=1)
    parser.add_argument("--acct", action="store_true", help="answer PASS with 332")
    parser.add_argument("--refuse-pass", action="store_true", help="answer PASS with 530")
    parser.add_argument("--refuse-list-a", action="store_true", help='answer "LIST -a" with 501')
    parser.add_argument("--mlsd", action="store_true", help="announce MLST, list with MLSD")
    parser.add_argument("--tree", type=json.loads, help="folders and their entries")
    parser.add_argument("--deep", type=int, default=0, help="levels of nested 'sub' folders")
    parser.add_argument("--mdtm", default="20200102030405", help="the time MDTM answers")
    parser.add_argument("--greeting-stall", type=int, default=0)
    parser.add_argument("--mdtm-stall", type=int, default=0)
    parser.add_argument("--stall-interval", type=float, default=0.5)
    parser.add_argument("--long-reply", type=int, default=0)
    parser.add_argument("--slow-listing", type=int, default=0)
    parser.add_argument("--trickle", type=int, default=0)
    parser.add_argument("--long-line", type=int, default=0)
    parser.add_argument("--long-lines", type=int, default=1)
    parser.add_argument("--file-size", type=int, default=1000)
    return parser.parse_args()


def stall(conn, args, count, reply):
    for _ in range(count):
        conn.sendall(reply)
        time.sleep(args.stall_interval)


def folder_entries(args, folder):
    """The entries of a folder, a byte count of filler lines, or None for an unknown folder."""
    if args.tree is not None:
        return args.tree.get(folder)
    if args.deep:
        depth = folder.count("/") - 1
        if folder != "/" + "sub/" * depth:
            return None
        return ["sub/", "f.txt"] if depth < args.deep else ["f.txt"]
    return None


def entry_line(entry, mlsd):
    if isinstance(entry, str):
        entry = {"name": entry}
    name = entry["name"]
    folder = name.endswith("/")
    name = name.rstrip("/")
    if mlsd:
        facts = "type=dir;" if folder else "type=file;size=5;"
        facts += "modify=%s;" % entry.get("modify", "20200102030405")
        return ("%s %s\r\n" % (facts, name)).encode()
    kind = "drwxr-xr-x    2" if folder else "-rw-r--r--    1"
    return ("%s 1000     1000            5 Jan 02  2020 %s\r\n" % (kind, name)).encode()


def listing(args, folder, mlsd):
    if args.tree is None and not args.deep:
        return LISTING
    entries = folder_entries(args, folder)
    if isinstance(entries, int):
        lines = bytearray()
        while len(lines) < entries:
            lines += FILE_LINE % (len(lines) // len(FILE_LINE % 0))
        return bytes(lines[:entries])
    return b"".join(entry_line(entry, mlsd) for entry in entries or [])


def send_data(data, args, payload):
    if args.trickle:
        size = args.trickle
    else:
        size = -(-len(payload) // max(args.slow_listing, 1))
    for start in range(0, len(payload), size):
        data.sendall(payload[start:start + size])
        if args.trickle or args.slow_listing:
            time.sleep(args.stall_interval)


def send_long_lines(data, length, count):
    """count lines of length bytes each, sent about 1 MiB at a time and never held whole."""
    piece = 1 << 20
    if length < piece:
        line = b"x" * length + b"\r\n"
        per_piece = piece // len(line)
        for start in range(0, count, per_piece):
            data.sendall(line * min(per_piece, count - start))
        return
    filler = b"x" * piece
    for _ in range(count):
        for start in range(0, length, piece):
            data.sendall(filler[:length - start])
        data.sendall(b"\r\n")


def receive_data(data, args):
    while data.recv(args.trickle or 65536):
        if args.trickle:
            time.sleep(args.stall_interval)


def transfer(conn, listener, work):
    """150, the data connection, work(data) on it, 226; ends early when the client gave up."""
    conn.sendall(b"150 Opening data connection\r\n")
    data, _ = listener.accept()
    listener.close()
    try:
        work(data)
    except OSError:
        pass  # the client gave up, e.g. on an oversized listing or a trickle
    data.close()
    return "226 Transfer complete"


def serve(conn, args, record):
    listener = None
    folder = "/"
    reader = conn.makefile("rb")
    stall(conn, args, args.greeting_stall, b"120 Service ready in a moment\r\n")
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
            reply = "211-Features:\r\n MLST type*;size*;modify*;\r\n211 End" if args.mlsd \
                else "211-Features:\r\n211 End"
        elif verb == "TYPE":
            reply = "200 Type set"
        elif verb == "CWD":
            target = argument if argument.endswith("/") else argument + "/"
            if folder_entries(args, target) is None:
                reply = "550 No such folder"
            else:
                folder = target
                reply = "250 Folder changed"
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
        elif verb in ("LIST", "MLSD"):
            def send_listing(data):
                send_data(data, args, listing(args, folder, verb == "MLSD"))
                if args.long_line:
                    send_long_lines(data, args.long_line, args.long_lines)
            reply = transfer(conn, listener, send_listing)
        elif verb == "RETR":
            reply = transfer(conn, listener,
                             lambda data: send_data(data, args, b"r" * args.file_size))
        elif verb == "STOR":
            reply = transfer(conn, listener, lambda data: receive_data(data, args))
        elif verb == "MDTM":
            stall(conn, args, args.mdtm_stall, b"150 still thinking\r\n")
            reply = "213 " + args.mdtm
        elif verb == "NOOP" and args.long_reply:
            filler = "x" * 60000
            for _ in range(args.long_reply):
                conn.sendall(("200-" + filler + "\r\n").encode())
            reply = "200 NOOP done"
        elif verb == "NOOP":
            reply = "200 NOOP done"
        elif verb == "PWD":
            reply = '257 "%s" is the current folder' % folder
        elif verb == "ABOR":
            reply = "225 No transfer to abort"
        elif verb == "QUIT":
            conn.sendall(b"221 Bye\r\n")
            break
        else:
            reply = "500 Unknown command"
        conn.sendall((reply + "\r\n").encode())


def main():
    args = parse_arguments()
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    server.settimeout(30)
    pending = args.port_file + ".part"
    with open(pending, "w") as f:
        f.write(str(server.getsockname()[1]))
    os.rename(pending, args.port_file)  # the test reads the file only once it is complete

    with open(args.record, "w") as record:
        for _ in range(args.sessions):
            conn, _ = server.accept()
            conn.settimeout(30)
            # Replies go out at once, not held back for the client's delayed ACK.
            conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            try:
                serve(conn, args, record)
            except OSError:
                pass  # the client dropped the connection; the next session may follow
            conn.close()


if __name__ == "__main__":
    main()
