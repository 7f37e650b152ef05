#!/usr/bin/python3
"""Create a benchmark tree: TOP x SUB leaf folders holding FILES files of SIZE bytes each.

Usage: mkdata.py DEST [TOP SUB FILES SIZE SEED]
Defaults: 10 x 10 = 100 leaf folders of 100 files of 4096 bytes (10,000 files, 41 MB), the
shape the synchronisation benchmark asks for. The content is pseudo-random (seeded), so it
does not compress; the modification times are the creation times. Prints the file count.
"""
import os
import random
import sys


def main():
    dest = sys.argv[1]
    given = list(map(int, sys.argv[2:7]))
    top, sub, files, size, seed = given + [10, 10, 100, 4096, 42][len(given):]
    rng = random.Random(seed)
    n = 0
    for t in range(top):
        for s in range(sub):
            d = os.path.join(dest, "t%02d" % t, "s%02d" % s)
            os.makedirs(d, exist_ok=True)
            for f in range(files):
                with open(os.path.join(d, "f%04d.bin" % f), "wb") as fh:
                    fh.write(rng.randbytes(size))
                n += 1
    print(n)


if __name__ == "__main__":
    main()
