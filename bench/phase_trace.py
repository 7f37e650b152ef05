#!/usr/bin/python3
"""Phases of one quillav-cli backup run, timed from its progress line.

  phase_trace.py [--label L] -- CMD...

quillav-cli draws its progress line ("task | step text | percent") only on a terminal, so the
command runs on a pseudo-terminal here and the step text of every redraw is time-stamped on
arrival (monotonic clock). A phase starts at the first redraw that shows its text:

  select    from spawn: log-in, "Dateien werden gescannt..."
  files     "Datei ... wird geprüft..." / "... wird heruntergeladen...": the per-file step, the
            remote time (in update mode the comparison with the archive) and the download where
            one is due; the two texts alternate file by file, so they make one phase
  delete    "Alte Dateien werden aus Backup gelöscht..." (update mode)
  zip       "Dateien werden gezippt..." (adding entries, deflate, AES, closing the archive)
  verify    "Backup wird verifiziert..." (reading every entry back)
  cleanup   "Temporäre Dateien werden gelöscht...", then the report, until the process ends

The line is redrawn at most every 100 ms and only when the program lets messages through
(every 25 ms during downloads, zipping and verifying), so a boundary is late by up to ~0.1 s.
Prints one line: label=... total_s=... <phase>_s=... for the phases that were seen, the
number of redraws that showed a download (downloads_seen), and the bytes sent over the loopback
interface during the run (lo_mb, from /sys/class/net/lo/statistics/tx_bytes: every local
transfer, the FTP data included, counted once; other local traffic counts too).
"""
import os
import pty
import re
import sys
import time

PHASES = [
    ("files", re.compile(r"wird (heruntergeladen|geprüft)\.\.\.")),
    ("delete", re.compile(r"Alte Dateien werden aus Backup gelöscht")),
    ("zip", re.compile(r"Dateien werden gezippt")),
    ("verify", re.compile(r"Backup wird verifiziert")),
    ("cleanup", re.compile(r"Temporäre Dateien werden gelöscht")),
]
ESC = re.compile(rb"\x1b\[[0-9;]*[A-Za-z]")
DOWNLOAD = re.compile(r"wird heruntergeladen\.\.\.")
LO_TX = "/sys/class/net/lo/statistics/tx_bytes"


def lo_bytes():
    with open(LO_TX) as fh:
        return int(fh.read())


def step_text(segment):
    """The step text of one redraw "task | text | 12%[ | speed]", or None."""
    parts = ESC.sub(b"", segment).decode("utf-8", "replace").split(" | ")
    return parts[1] if len(parts) >= 3 and parts[2].rstrip().endswith("%") else None


def trace(cmd):
    t0 = time.monotonic()
    pid, fd = pty.fork()
    if pid == 0:
        os.execvp(cmd[0], cmd)
    first = {}
    downloads = 0
    pending = b""
    while True:
        try:
            data = os.read(fd, 65536)
        except OSError:  # EIO: the child closed the terminal
            data = b""
        if not data:
            break
        now = time.monotonic() - t0
        pending += data
        *segments, pending = re.split(rb"[\r\n]", pending)
        for seg in segments:
            text = step_text(seg)
            if text is None:
                continue
            downloads += 1 if DOWNLOAD.search(text) else 0
            for name, rx in PHASES:
                if name not in first and rx.search(text):
                    first[name] = now
    _, status = os.waitpid(pid, 0)
    return time.monotonic() - t0, first, downloads, os.waitstatus_to_exitcode(status)


def main():
    args = sys.argv[1:]
    label = "run"
    if args[:1] == ["--label"]:
        label, args = args[1], args[2:]
    if args[:1] == ["--"]:
        args = args[1:]
    lo0 = lo_bytes()
    total, first, downloads, rc = trace(args)
    lo_mb = (lo_bytes() - lo0) / 1e6
    starts = [("select", 0.0)] + sorted(((n, t) for n, t in first.items()), key=lambda x: x[1])
    ends = [t for _, t in starts[1:]] + [total]
    fields = ["label=%s" % label, "rc=%d" % rc, "total_s=%.3f" % total]
    fields += ["%s_s=%.3f" % (n, end - t) for (n, t), end in zip(starts, ends)]
    fields += ["downloads_seen=%d" % downloads, "lo_mb=%.1f" % lo_mb]
    print(" ".join(fields), flush=True)
    return rc


if __name__ == "__main__":
    sys.exit(main())
