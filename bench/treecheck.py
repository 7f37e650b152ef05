#!/usr/bin/python3
"""Compare two folder trees after a mirror or synchronisation run (an untimed check).

Usage: treecheck.py SRC DST
Prints files/missing/extra/different-content counts and how many files kept
the source modification time (to the second).  Exit 1 if the trees differ.
"""
import filecmp
import os
import sys


def files(root):
    out = {}
    for d, _, names in os.walk(root):
        for n in names:
            p = os.path.join(d, n)
            out[os.path.relpath(p, root)] = p
    return out


def main():
    src, dst = files(sys.argv[1]), files(sys.argv[2])
    missing = sorted(set(src) - set(dst))
    extra = sorted(set(dst) - set(src))
    common = sorted(set(src) & set(dst))
    differ = [k for k in common if not filecmp.cmp(src[k], dst[k], shallow=False)]
    kept = sum(1 for k in common
               if int(os.stat(src[k]).st_mtime) == int(os.stat(dst[k]).st_mtime))
    print("files=%d missing=%d extra=%d differ=%d mtime_kept=%d/%d" % (
        len(src), len(missing), len(extra), len(differ), kept, len(common)))
    return 1 if (missing or extra or differ) else 0


if __name__ == "__main__":
    sys.exit(main())
