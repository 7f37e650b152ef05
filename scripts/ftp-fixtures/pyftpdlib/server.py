#!/usr/bin/python3
"""FTP/FTPS test server on pyftpdlib that can misbehave on purpose, for reliability tests.

Runs with Debian's /usr/bin/python3, for which python3-pyftpdlib and python3-openssl (TLS) are
installed. Fault injection:

  --disable MDTM,SIZE   the commands answer "500 ... not understood" and vanish from FEAT
                        (MLST also takes MLSD with it)
  --broken MDTM,SIZE    the commands stay in FEAT but answer "550 <CMD> refused (fault injection)."
  --dos-list            LIST lines as a DOS/IIS server writes them
                        ("12-10-26  08:00PM       <DIR>          folder"), SYST says Windows_NT
  --cut-after N         the data connection is reset (RST) after N bytes in either direction;
                        the control connection gets "426 Connection cut (fault injection)"
  --cut-control         with --cut-after: reset the control connection at the same moment
  --together MODE       what becomes of several commands that arrive in one read (each such
                        read is logged as "fault injection: N commands in one read"):
                        answer  all are carried out and answered, as by an honest server
                        first   the first is carried out, the rest dropped unanswered
                        close   the connection is closed, nothing carried out
                        close-once  like close the first time, then like answer
                        last    all are carried out, only the last is answered
  --mdtm-set            vsftpd's "MDTM YYYYMMDDhhmmss path" sets the time; MFMT leaves FEAT
"""
import argparse
import logging
import os
import re
import socket
import struct
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer

# SO_LINGER with a zero timeout: close() sends RST instead of FIN
RST_LINGER = struct.pack("ii", 1, 0)


def parse_args():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--pasv", required=True, help="passive port range MIN-MAX")
    p.add_argument("--root", required=True, help="folder served as the user's root")
    p.add_argument("--user", required=True)
    p.add_argument("--password", required=True)
    p.add_argument("--tls", choices=["off", "explicit", "required"], default="off")
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--log")
    p.add_argument("--disable", default="", help="comma-separated commands to remove")
    p.add_argument("--broken", default="", help="comma-separated commands that always fail")
    p.add_argument("--dos-list", action="store_true")
    p.add_argument("--cut-after", type=int, default=0, metavar="N")
    p.add_argument("--cut-control", action="store_true")
    p.add_argument("--tls-max", choices=["1.2", "1.3"], default="1.3",
                   help="newest TLS version offered (1.2 lets clients be tested on it)")
    p.add_argument("--together", choices=["answer", "first", "close", "close-once", "last"])
    p.add_argument("--mdtm-set", action="store_true")
    return p.parse_args()


def command_list(text):
    return [c for c in text.upper().split(",") if c]


class DosListFS(AbstractedFS):
    """LIST output in the DOS/IIS style, times in UTC."""

    def format_list(self, basedir, listing, ignore_err=True):
        for name in listing:
            path = os.path.join(basedir, name)
            try:
                st = self.stat(path)  # the DOS style shows no links: follow them
            except OSError:
                if ignore_err:
                    continue
                raise
            stamp = time.strftime("%m-%d-%y  %I:%M%p", time.gmtime(st.st_mtime))
            if os.path.isdir(path):
                line = "%s       <DIR>          %s\r\n" % (stamp, name)
            else:
                line = "%s %20d %s\r\n" % (stamp, st.st_size, name)
            yield line.encode("utf8", self.cmd_channel.unicode_errors)


def make_cutting_dtp(base, limit, cut_control):
    """A data-channel class that resets the connection after `limit` bytes."""

    class CuttingDTP(base):
        _cut_count = 0

        def use_sendfile(self):
            return False  # sendfile would pass the limit without us seeing the bytes

        def _cut(self):
            if self._closed:
                return
            logging.warning("fault injection: cutting data connection after %d bytes", self._cut_count)
            ctrl = self.cmd_channel
            try:
                self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, RST_LINGER)
            except OSError:
                pass
            self.transfer_finished = False
            self._resp = () if cut_control else (
                "426 Connection cut (fault injection); %d bytes transmitted." % self._cut_count,
                logging.info)
            DTPHandler.close(self)  # skips the TLS close_notify of TLS_DTPHandler
            if cut_control:
                try:
                    ctrl.socket.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, RST_LINGER)
                except OSError:
                    pass
                FTPHandler.close(ctrl)

        def send(self, data):
            room = limit - self._cut_count
            if room <= 0:
                self._cut()
                return 0
            n = super().send(data[:room])
            self._cut_count += n or 0
            if self._cut_count >= limit:
                self._cut()
            return n

        def handle_read(self):
            if self._cut_count >= limit:
                self._cut()
                return
            before = self.tot_bytes_received
            super().handle_read()
            self._cut_count += self.tot_bytes_received - before
            if self._cut_count >= limit:
                self._cut()

        handle_read_event = handle_read

    return CuttingDTP


def with_together(base, mode):
    """A control channel that treats several commands in one read as --together says."""

    class Together(base):
        _muted = 0
        _closed_once = [False]  # shared by every session of the server

        def recv(self, buffer_size):
            chunk = super().recv(buffer_size)
            lines = chunk.split(b"\r\n")
            complete = len(lines) - 1
            if complete < 2:
                return chunk
            logging.warning("fault injection: %d commands in one read", complete)
            if mode == "first":
                return lines[0] + b"\r\n"
            if mode == "close" or (mode == "close-once" and not self._closed_once[0]):
                self._closed_once[0] = True
                self.close()
                return b""
            if mode == "last":
                self._muted = complete - 1
            return chunk

        def respond(self, resp, *args, **kwargs):
            if self._muted:
                self._muted -= 1
                return
            super().respond(resp, *args, **kwargs)

    return Together


def with_mdtm_set(base):
    """MDTM with a time before the path sets that time, as vsftpd does."""

    class MdtmSet(base):
        def pre_process_command(self, line, cmd, arg):
            match = re.match(r"^(\d{14}) (.+)$", arg or "") if cmd == "MDTM" else None
            if not match or not self.authenticated:
                return super().pre_process_command(line, cmd, arg)
            path = self.fs.ftp2fs(match.group(2))
            if not self.fs.validpath(path) or \
                    not self.authorizer.has_perm(self.username, "T", path):
                self.respond("550 Not enough privileges.")
                return None
            return self.ftp_MFMT(path, match.group(1))

    return MdtmSet


def refuse(cmd):
    def handler(self, *args):
        self.respond("550 %s refused (fault injection)." % cmd)
    return handler


def dos_syst(self, line):
    self.respond("215 Windows_NT")


def make_handler(a):
    authorizer = DummyAuthorizer()
    # e l r a d f m w M T: every read and write permission, SITE CHMOD (M) and MFMT (T) included
    authorizer.add_user(a.user, a.password, a.root, perm="elradfmwMT")

    if a.tls == "off":
        base = FTPHandler
    else:
        from pyftpdlib.handlers import TLS_FTPHandler
        base = TLS_FTPHandler

    class Handler(base):
        pass

    Handler.authorizer = authorizer
    low, high = (int(p) for p in a.pasv.split("-"))
    Handler.passive_ports = range(low, high + 1)
    Handler.masquerade_address = None
    Handler.permit_foreign_addresses = False
    Handler.use_gmt_times = True
    Handler.banner = "pyftpdlib fixture ready."
    Handler.proto_cmds = dict(base.proto_cmds)  # our own copy: --disable must not touch the base
    if a.tls != "off":
        Handler.certfile = a.cert
        Handler.keyfile = a.key
        Handler.tls_control_required = a.tls == "required"
        Handler.tls_data_required = a.tls == "required"
        if a.tls_max == "1.2":
            from OpenSSL import SSL
            Handler.ssl_options = Handler.ssl_options | SSL.OP_NO_TLSv1_3

    for cmd in command_list(a.disable):
        Handler.proto_cmds.pop(cmd, None)
        if cmd == "MLST":
            Handler.proto_cmds.pop("MLSD", None)
    for cmd in command_list(a.broken):
        setattr(Handler, "ftp_" + cmd, refuse(cmd))
    if a.dos_list:
        Handler.abstracted_fs = DosListFS
        Handler.ftp_SYST = dos_syst
    if a.cut_after > 0:
        Handler.dtp_handler = make_cutting_dtp(base.dtp_handler, a.cut_after, a.cut_control)
    if a.mdtm_set:
        Handler.proto_cmds.pop("MFMT", None)
        Handler = with_mdtm_set(Handler)
    if a.together:
        Handler = with_together(Handler, a.together)
    return Handler


def main():
    a = parse_args()
    logging.basicConfig(filename=a.log, level=logging.INFO,
                        format="%(asctime)s %(levelname)s %(message)s")
    server = FTPServer(("127.0.0.1", a.port), make_handler(a))
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    sys.exit(main())
