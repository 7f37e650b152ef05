#!/usr/bin/python3
"""Interleaving whole-process timer and result tables for run-benchmarks.sh.

  bench.py run --out RESULTS.tsv --logdir DIR --workload W [--server S]
               [--runs N] [--warmup W] [--bytes B] [--files F] [--srvpid PID]
               [--count-in GLOB] --case NAME PREP CMD [--case NAME PREP CMD ...]
  bench.py probe --out PROBES.tsv --label L [--runs N] -- CMD...
  bench.py table RESULTS.tsv [PROBES.tsv]

`run` executes the cases round-robin (A B C, C B A, A B C, ... so that none
always goes first): WARMUP uncounted rounds, then RUNS counted ones.  A case's
PREP (may be "") runs before each run and is not timed; CMD is timed from
spawn to reap (`bash -c CMD`, monotonic clock).  CPU is user+sys of the reaped
tree (rusage); peak RSS comes from /usr/bin/time -f %M (the largest single
process of the tree, not a sum).  With --srvpid the server's CPU (self plus
reaped children, /proc/PID/stat) during the run is recorded as well.

The first case is the yardstick: for every other case the ratio case/first is
taken round by round, and its median and range are reported.  "bg cores" is
CPU used by OTHER processes during a run (from /proc/stat, less the command's
and the server's own), in cores: a noise gauge.  It also counts server session
processes not reaped yet, so it is only telling for single-connection cases.

A case NAME may end in "~REGEX": lines matching REGEX in the run's output are
counted, e.g. files transferred, and the median count is reported.  With
--count-in GLOB the files matching GLOB (a run report) are counted too after
each run, untimed, and then removed, so that every run counts only its own.  Each run's
output goes to LOGDIR/<workload>_<server>_<name>_<k>.log.

`probe` runs a command that prints key=value pairs RUNS times and records the
median of every numeric value (e.g. the FTP client's per-command costs).
"""
import argparse
import glob
import os
import re
import statistics
import subprocess
import sys
import time

HZ = os.sysconf("SC_CLK_TCK")
COLS = ["workload", "server", "tool", "runs", "wall_med", "wall_min", "wall_max",
        "cpu_med", "peak_mb", "srv_cpu_med", "ratio_med", "ratio_min", "ratio_max",
        "mb_s", "ms_file", "count_med", "bg_cores_med", "bg_cores_max", "exit_codes"]


def proc_cpu(pid):
    """CPU seconds of a process, itself plus its reaped children."""
    if not pid:
        return 0.0
    with open("/proc/%d/stat" % pid) as fh:
        f = fh.read().rsplit(")", 1)[1].split()
    # the fields after ')' start with field 3 (state); utime is field 14
    return sum(int(x) for x in f[11:15]) / HZ


def busy_cpu():
    """Seconds of non-idle CPU time of the whole machine so far (/proc/stat)."""
    with open("/proc/stat") as fh:
        f = [int(x) for x in fh.readline().split()[1:]]
    # user nice system idle iowait irq softirq steal (guest is inside user)
    return (f[0] + f[1] + f[2] + f[5] + f[6] + f[7]) / HZ


def run_once(prep, cmd, log, srvpid):
    if prep:
        subprocess.run(["bash", "-c", prep], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    s0 = proc_cpu(srvpid)
    b0 = busy_cpu()
    peakf = log + ".peak"
    # GNU time reports the peak RSS: a child forked by this (larger) Python
    # process would carry Python's resident size into its own high-water mark.
    with open(log, "wb") as out:
        t0 = time.monotonic()
        p = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", peakf, "bash", "-c", cmd],
                             stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)
        _, status, ru = os.wait4(p.pid, 0)
        wall = time.monotonic() - t0
    b1 = busy_cpu()
    if srvpid:
        time.sleep(0.3)  # let the server reap its session processes (untimed)
    s1 = proc_cpu(srvpid)
    try:
        with open(peakf) as fh:
            rss = float(fh.read().split()[-1]) / 1024.0
    except (OSError, ValueError, IndexError):
        rss = float("nan")
    cpu = ru.ru_utime + ru.ru_stime
    bg = max(0.0, (b1 - b0) - cpu - (s1 - s0)) / wall if wall > 0 else 0.0
    return dict(wall=wall, cpu=cpu, rss=rss, srv=s1 - s0, bg=bg,
                rc=os.waitstatus_to_exitcode(status))


def count_lines(rx, log, pattern):
    extra = sorted(glob.glob(pattern)) if pattern else []
    n = 0
    for path in [log] + extra:
        with open(path, errors="replace") as fh:
            n += sum(1 for line in fh if rx.search(line))
    for path in extra:
        os.remove(path)
    return n


def summarize(a, cases):
    base = cases[0]["res"]
    rows = []
    for c in cases:
        walls = [x["wall"] for x in c["res"]]
        med = statistics.median(walls)
        first = c is cases[0]
        ratios = [x["wall"] / b["wall"] for x, b in zip(c["res"], base)]
        counts = [x["count"] for x in c["res"] if "count" in x]
        rows.append(dict(
            workload=a.workload, server=a.server, tool=c["name"], runs=len(walls),
            wall_med=med, wall_min=min(walls), wall_max=max(walls),
            cpu_med=statistics.median(x["cpu"] for x in c["res"]),
            peak_mb=statistics.median(x["rss"] for x in c["res"]),
            srv_cpu_med=(statistics.median(x["srv"] for x in c["res"]) if a.srvpid else ""),
            ratio_med="" if first else statistics.median(ratios),
            ratio_min="" if first else min(ratios),
            ratio_max="" if first else max(ratios),
            mb_s=(a.bytes / 1e6 / med) if a.bytes else "",
            ms_file=(med * 1000.0 / a.files) if a.files else "",
            count_med=statistics.median(counts) if counts else "",
            bg_cores_med=statistics.median(x["bg"] for x in c["res"]),
            bg_cores_max=max(x["bg"] for x in c["res"]),
            exit_codes=",".join(sorted({str(x["rc"]) for x in c["res"]})),
        ))
    return rows


def cmd_run(a):
    cases = []
    for name, prep, cmd in a.case:
        rx = None
        if "~" in name:
            name, rx = name.split("~", 1)
        cases.append(dict(name=name, rx=re.compile(rx) if rx else None,
                          prep=prep, cmd=cmd, res=[]))
    os.makedirs(a.logdir, exist_ok=True)
    for r in range(a.warmup + a.runs):
        order = cases if r % 2 == 0 else list(reversed(cases))
        for c in order:
            log = os.path.join(a.logdir, "%s_%s_%s_%d.log" % (a.workload, a.server, c["name"], r))
            res = run_once(c["prep"], c["cmd"], log, a.srvpid)
            if c["rx"] is not None:
                res["count"] = count_lines(c["rx"], log, a.count_in)
            tag = "warm-up" if r < a.warmup else "run %d/%d" % (r - a.warmup + 1, a.runs)
            print("  %-6s %-10s %-8s %-9s %8.3f s  rc=%d  bg=%.2f%s" % (
                a.workload, a.server, c["name"], tag, res["wall"], res["rc"], res["bg"],
                ("  count=%d" % res["count"]) if "count" in res else ""), flush=True)
            if r >= a.warmup:
                c["res"].append(res)
    rows = summarize(a, cases)
    new = not os.path.exists(a.out)
    with open(a.out, "a") as fh:
        if new:
            fh.write("\t".join(COLS) + "\n")
        for row in rows:
            fh.write("\t".join(fmt(row[k]) for k in COLS) + "\n")
    for row in rows:
        print("  => %s %s %s: median %.3f s (min %.3f, max %.3f)%s" % (
            row["workload"], row["server"], row["tool"], row["wall_med"], row["wall_min"],
            row["wall_max"], ("  ratio to %s %.2f" % (cases[0]["name"], row["ratio_med"]))
            if row["ratio_med"] != "" else ""), flush=True)
    return 0 if all(r["exit_codes"] == "0" for r in rows) else 1


def cmd_probe(a):
    values = {}
    failed = False
    for _ in range(a.runs):
        p = subprocess.run(a.cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        failed |= p.returncode != 0
        for key, value in re.findall(r"(\w+)=([-0-9.e+]+)", p.stdout):
            values.setdefault(key, []).append(float(value))
    new = not os.path.exists(a.out)
    with open(a.out, "a") as fh:
        if new:
            fh.write("label\truns\tkey\tmedian\tmin\tmax\n")
        for key, v in values.items():
            fh.write("%s\t%d\t%s\t%s\t%s\t%s\n" % (a.label, len(v), key, fmt(statistics.median(v)),
                                                   fmt(min(v)), fmt(max(v))))
    print("  %s: %s%s" % (a.label, " ".join("%s=%s" % (k, fmt(statistics.median(v)))
                                            for k, v in values.items()),
                          "  (a run FAILED)" if failed else ""), flush=True)
    return 1 if failed or not values else 0


def fmt(v):
    if isinstance(v, float):
        return "%.4g" % v if abs(v) < 1000 else "%.0f" % v
    return str(v)


def read_tsv(path):
    with open(path) as fh:
        lines = [l.rstrip("\n").split("\t") for l in fh if l.strip()]
    head = lines[0]
    return [dict(zip(head, l)) for l in lines[1:]]


def cmd_table(a):
    def num(r, k, f):
        return (f % float(r[k])) if r[k] not in ("", None) else "-"

    out = ["| workload | server | tool | median s (min-max) | ratio to 1st (min-max) | MB/s "
           "| ms/file | cpu s | peak MB | server cpu s | count | bg cores med/max | rc |",
           "|---|---|---|---|---|---|---|---|---|---|---|---|---|"]
    for r in read_tsv(a.results):
        ratio = "-" if r["ratio_med"] == "" else "%s (%s-%s)" % (
            num(r, "ratio_med", "%.2f"), num(r, "ratio_min", "%.2f"), num(r, "ratio_max", "%.2f"))
        out.append("| %s | %s | %s | %s (%s-%s) | %s | %s | %s | %s | %s | %s | %s | %s/%s | %s |" % (
            r["workload"], r["server"], r["tool"], num(r, "wall_med", "%.3f"),
            num(r, "wall_min", "%.3f"), num(r, "wall_max", "%.3f"), ratio,
            num(r, "mb_s", "%.0f"), num(r, "ms_file", "%.3f"), num(r, "cpu_med", "%.2f"),
            num(r, "peak_mb", "%.0f"), num(r, "srv_cpu_med", "%.2f"), r["count_med"] or "-",
            num(r, "bg_cores_med", "%.2f"), num(r, "bg_cores_max", "%.2f"), r["exit_codes"]))
    if a.probes and os.path.exists(a.probes):
        out += ["", "| probe | key | median (min-max) | runs |", "|---|---|---|---|"]
        for r in read_tsv(a.probes):
            out.append("| %s | %s | %s (%s-%s) | %s |" % (
                r["label"], r["key"], r["median"], r["min"], r["max"], r["runs"]))
    print("\n".join(out))
    return 0


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = ap.add_subparsers(dest="sub", required=True)
    r = sub.add_parser("run")
    r.add_argument("--out", required=True)
    r.add_argument("--logdir", required=True)
    r.add_argument("--workload", required=True)
    r.add_argument("--server", default="-")
    r.add_argument("--runs", type=int, default=5)
    r.add_argument("--warmup", type=int, default=1)
    r.add_argument("--bytes", type=float, default=0)
    r.add_argument("--files", type=int, default=0)
    r.add_argument("--srvpid", type=int, default=0)
    r.add_argument("--count-in", default="")
    r.add_argument("--case", nargs=3, action="append", required=True,
                   metavar=("NAME", "PREP", "CMD"))
    p = sub.add_parser("probe")
    p.add_argument("--out", required=True)
    p.add_argument("--label", required=True)
    p.add_argument("--runs", type=int, default=5)
    p.add_argument("cmd", nargs=argparse.REMAINDER)
    t = sub.add_parser("table")
    t.add_argument("results")
    t.add_argument("probes", nargs="?")
    a = ap.parse_args()
    if a.sub == "probe" and a.cmd[:1] == ["--"]:
        a.cmd = a.cmd[1:]
    sys.exit({"run": cmd_run, "probe": cmd_probe, "table": cmd_table}[a.sub](a))


if __name__ == "__main__":
    main()
