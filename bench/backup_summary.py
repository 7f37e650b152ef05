#!/usr/bin/python3
"""Our archive step beside zip and 7z, from the runs of run-backup-benchmark.sh.

  backup_summary.py CONSOLE.log [TRACES]

CONSOLE.log holds bench.py's per-run lines of the BK group. Our archive step cannot be run on
its own, so for every timed round it is estimated as

  plain:  ours     - sync   (against zip -6 of the same round)
  AES:    ours-aes - sync   (against 7z a -tzip -mx=5 -mem=AES256 of the same round)

where sync downloads the same bytes from the same server into an empty folder. The estimate
holds the whole archive phase as the user waits for it: adding, deflating (and encrypting),
closing, and the verification that reads every entry back; plus whatever the two runs do
differently outside it (report lines, the temporary files' deletion). Medians and ranges over
the rounds are printed as a Markdown table. TRACES holds phase_trace.py's lines: one run per
kind split into phases by the progress line, which separates writing from verifying.
"""
import os
import re
import statistics
import sys

RUN = re.compile(r"^\s+(\S+)\s+(\S+)\s+(\S+)\s+run (\d+)/\d+\s+([\d.]+) s\s+rc=(-?\d+)")


def read_rounds(path, workload):
    rounds = {}
    if not os.path.exists(path):
        return []
    with open(path) as fh:
        for line in fh:
            m = RUN.match(line)
            if m and m.group(1) == workload:
                rounds.setdefault(int(m.group(4)), {})[m.group(3)] = float(m.group(5))
    return [rounds[k] for k in sorted(rounds)]


def read_traces(path):
    out = {}
    if path and os.path.exists(path):
        with open(path) as fh:
            for line in fh:
                kv = dict(re.findall(r"(\w+)=(\S+)", line))
                if "label" in kv:
                    out[kv["label"]] = {k: (float(v) if k.endswith("_s") else v)
                                        for k, v in kv.items()}
    return out


def spread(values, f="%.2f"):
    if not values:
        return "-"
    return (f + " (" + f + "-" + f + ")") % (statistics.median(values), min(values), max(values))


def main():
    rounds = read_rounds(sys.argv[1], "BK")
    traces = read_traces(sys.argv[2] if len(sys.argv) > 2 else None)
    print("| | archive step estimate s, ours - sync | reference s | ratio per round |")
    print("|---|---|---|---|")
    medians = {}
    for ours, ref in (("ours", "zip"), ("ours-aes", "7z-aes")):
        full = [r for r in rounds if all(k in r for k in (ours, "sync", ref))]
        est = [r[ours] - r["sync"] for r in full]
        refs = [r[ref] for r in full]
        medians[ref] = statistics.median(refs) if refs else None
        print("| %s vs %s | %s | %s | %s |" % (
            ours, ref, spread(est, "%.2f"), spread(refs, "%.2f"),
            spread([e / z for e, z in zip(est, refs)], "%.2f")))
    if not traces:
        return 0
    phases = ["select", "files", "delete", "zip", "verify", "cleanup"]
    print()
    print("| traced run | total s | " + " | ".join(p + " s" for p in phases) +
          " | zip / ref median | (zip + verify) / ref median | download redraws | loopback MB |")
    print("|---|---|" + "---|" * len(phases) + "---|---|---|---|")
    refs = {"ours": "zip", "ours-aes": "7z-aes"}
    for label, t in traces.items():
        cells = [("%.2f" % t[p + "_s"]) if p + "_s" in t else "-" for p in phases]
        ref = medians.get(refs.get(label))
        ratio_zip = ratio_all = "-"
        if ref and "zip_s" in t:
            ratio_zip = "%.2f" % (t["zip_s"] / ref)
            ratio_all = "%.2f" % ((t["zip_s"] + t.get("verify_s", 0.0)) / ref)
        print("| %s (rc %s) | %.2f | %s | %s | %s | %s | %s |" % (
            label, t.get("rc", "?"), t["total_s"], " | ".join(cells), ratio_zip, ratio_all,
            t.get("downloads_seen", "-"), t.get("lo_mb", "-")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
