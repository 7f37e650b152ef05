#!/usr/bin/env python3
"""FTP-aware TCP proxy on 127.0.0.1 that breaks data connections on purpose (plain FTP only).

  cutproxy.py --listen 22299 --upstream 22210 --after 100000 [--mode rst|fin|stall] [--control]
              [--nth 1] [--pidfile FILE]

The client connects to --listen; the proxy forwards to the server on --upstream, rewrites 227
(PASV) and 229 (EPSV) replies so that data connections pass through it too, and on the --nth
data connection (1 = the first, 0 = every one) it stops after --after bytes (both directions
added up):
  rst    abort both sides with a TCP RST (SO_LINGER 0)
  fin    close the receiving side normally and read the sending side to its end, so that the
         sender sees a transfer that went well and the receiver a short one, whatever the
         sizes of the socket buffers
  stall  stop forwarding but keep the sockets open (for timeout tests)
--control also drops (or stalls) the control connection at that moment.
After AUTH the control bytes are encrypted: the proxy then only relays them and can no longer
rewrite PASV/EPSV, so data connections bypass it. For TLS use pyftpdlib/server.py --cut-after,
or kill the server's session process. Standard library only; any python3 >= 3.8.
"""
import argparse
import asyncio
import os
import re
import socket
import struct
import sys

ARGS = None
DATA_COUNT = 0


def hard_close(writer, mode):
    if writer is None:
        return
    if mode == "rst":
        sock = writer.get_extra_info("socket")
        try:
            sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        except OSError:
            pass
        writer.transport.abort()
    else:
        writer.close()


class Session:
    def __init__(self):
        self.cw = None  # client side of the control connection
        self.sw = None  # server side
        self.tls = False
        self.stalled = False

    def cut_control(self):
        if ARGS.mode == "stall":
            self.stalled = True
            return
        hard_close(self.cw, ARGS.mode)
        hard_close(self.sw, ARGS.mode)


async def pipe_data(reader, writer, state, sess, peer_writer):
    try:
        while True:
            if state["cut"]:
                return
            chunk = await reader.read(65536)
            if not chunk:
                break
            room = ARGS.after - state["n"] if state["armed"] else len(chunk)
            if state["armed"] and len(chunk) >= room:
                if room > 0:
                    writer.write(chunk[:room])
                    await writer.drain()
                state["n"] += max(room, 0)
                state["cut"] = True
                print("cutproxy: cutting data connection after %d bytes (%s)" % (state["n"], ARGS.mode),
                      file=sys.stderr, flush=True)
                if ARGS.mode == "stall":
                    if ARGS.control:
                        sess.cut_control()
                    await asyncio.sleep(3600)
                    return
                if ARGS.mode == "fin":
                    hard_close(writer, "fin")
                    if ARGS.control:
                        sess.cut_control()
                    while await reader.read(65536):
                        pass
                    return
                hard_close(writer, ARGS.mode)
                hard_close(peer_writer, ARGS.mode)
                if ARGS.control:
                    sess.cut_control()
                return
            state["n"] += len(chunk)
            writer.write(chunk)
            await writer.drain()
    except (ConnectionError, OSError):
        pass
    finally:
        if not state["cut"]:
            try:
                writer.write_eof()
            except (OSError, RuntimeError):
                pass


async def data_listener(sess, upstream_port):
    """Listen on a free port for exactly one data connection and relay it to upstream_port."""
    global DATA_COUNT
    DATA_COUNT += 1
    armed = ARGS.nth == 0 or DATA_COUNT == ARGS.nth
    done = asyncio.get_running_loop().create_future()

    async def on_conn(cr, cw):
        server.close()
        try:
            sr, sw = await asyncio.open_connection("127.0.0.1", upstream_port)
        except OSError:
            hard_close(cw, "rst")
            return
        state = {"n": 0, "cut": False, "armed": armed}
        await asyncio.gather(pipe_data(cr, sw, state, sess, cw), pipe_data(sr, cw, state, sess, sw))
        for w in (cw, sw):
            if not state["cut"] or ARGS.mode != "stall":
                try:
                    w.close()
                except OSError:
                    pass
        if not done.done():
            done.set_result(True)

    server = await asyncio.start_server(on_conn, "127.0.0.1", 0)
    return server.sockets[0].getsockname()[1]


async def relay_server_to_client(sess, sr, cw):
    try:
        await _relay_server_to_client(sess, sr, cw)
    finally:
        if not sess.stalled:
            cw.close()  # the server hung up: so does the proxy, towards the client


async def _relay_server_to_client(sess, sr, cw):
    while True:
        line = await sr.readline()
        if not line:
            break
        while sess.stalled:
            await asyncio.sleep(3600)
        if not sess.tls:
            text = line.decode("latin-1")
            m = re.match(r"227 .*?(\d+),(\d+),(\d+),(\d+),(\d+),(\d+)", text)
            if m:
                port = await data_listener(sess, int(m.group(5)) * 256 + int(m.group(6)))
                line = ("227 Entering Passive Mode (127,0,0,1,%d,%d).\r\n" % (port // 256, port % 256)).encode()
            m = re.match(r"229 .*\(\|\|\|(\d+)\|\)", text)
            if m:
                port = await data_listener(sess, int(m.group(1)))
                line = ("229 Entering Extended Passive Mode (|||%d|).\r\n" % port).encode()
            if text.startswith("234"):
                sess.tls = True  # from here on the bytes are TLS records
                cw.write(line)
                await cw.drain()
                await relay_raw(sr, cw, sess)
                return
        cw.write(line)
        await cw.drain()


async def relay_raw(r, w, sess):
    try:
        while True:
            chunk = await r.read(65536)
            if not chunk:
                break
            while sess.stalled:
                await asyncio.sleep(3600)
            w.write(chunk)
            await w.drain()
    except (ConnectionError, OSError):
        pass


async def relay_client_to_server(sess, cr, sw):
    try:
        while not sess.tls:
            line = await cr.readline()
            if not line:
                return
            while sess.stalled:
                await asyncio.sleep(3600)
            sw.write(line)
            await sw.drain()
            if line[:4].upper() == b"AUTH":
                # wait until the server's answer flips the session into pass-through mode
                for _ in range(200):
                    if sess.tls:
                        break
                    await asyncio.sleep(0.01)
        await relay_raw(cr, sw, sess)
    except (ConnectionError, OSError):
        pass
    finally:
        try:
            sw.write_eof()
        except (OSError, RuntimeError):
            pass


async def on_control(cr, cw):
    sess = Session()
    sess.cw = cw
    try:
        sr, sw = await asyncio.open_connection("127.0.0.1", ARGS.upstream)
    except OSError:
        hard_close(cw, "rst")
        return
    sess.sw = sw
    try:
        await asyncio.gather(relay_server_to_client(sess, sr, cw), relay_client_to_server(sess, cr, sw))
    except (ConnectionError, OSError):
        pass
    for w in (cw, sw):
        try:
            w.close()
        except OSError:
            pass


async def main():
    global ARGS
    p = argparse.ArgumentParser()
    p.add_argument("--listen", type=int, required=True)
    p.add_argument("--upstream", type=int, required=True)
    p.add_argument("--after", type=int, default=0)
    p.add_argument("--mode", choices=["rst", "fin", "stall"], default="rst")
    p.add_argument("--control", action="store_true")
    p.add_argument("--nth", type=int, default=1)
    p.add_argument("--pidfile")
    ARGS = p.parse_args()
    server = await asyncio.start_server(on_control, "127.0.0.1", ARGS.listen)
    if ARGS.pidfile:
        with open(ARGS.pidfile, "w") as f:
            f.write("%d\n" % os.getpid())
    print("cutproxy: 127.0.0.1:%d -> 127.0.0.1:%d" % (ARGS.listen, ARGS.upstream), file=sys.stderr, flush=True)
    async with server:
        await server.serve_forever()


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        pass
