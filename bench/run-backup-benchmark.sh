#!/usr/bin/env bash
# run-backup-benchmark.sh - quillav-cli backup runs beside `zip -6 -r` and `7z a -tzip -mx=5
# -mem=AES256` on the same data, downloaded from vsftpd on 127.0.0.1.
#
#   sudo bench/run-backup-benchmark.sh                      # ~12 min with the defaults
#   RUNS=1 WARMUP=0 BIG_MB=4 W1_TOP=2 W1_SUB=2 W1_FILES=5 bench/run-backup-benchmark.sh  # dry run
#
# Runs as root: it installs what is missing (apt-get, idempotent), and vsftpd needs root for its
# local-user logins. vsftpd comes from the project's fixture scripts (scripts/ftp-fixtures),
# listens on 127.0.0.1 only and is stopped on exit; everything else lives in a fresh mktemp
# folder that is removed at the end (KEEP=1 keeps it).
#
# Data on the server, in one folder /bk: the tree of run-benchmarks.sh's W1 (mkdata.py, 10,000
# x 4 KiB in 100 folders) and one BIG_MB file of random data.
#
# Parts (tokens for ONLY):
#   BK     bench.py group, RUNS timed runs after WARMUP uncounted rounds, cases interleaved:
#            zip       `zip -6 -r` of the local copy (the yardstick of the ratio column)
#            7z-aes    `7z a -tzip -mx=5 -mem=AES256 -pPW` of the local copy
#            sync      `quillav-cli run sync` of /bk into an empty folder: download-only baseline
#            ours      `quillav-cli run backup`, full mode, no password
#            ours-aes  the same with an archive password (WinZip AES-256)
#          The local copy that zip and 7z read is made once by the sync task (untimed, checked).
#   UPD    bench.py group: update-mode runs (FullBackup=0, CombineEnabled=0) with nothing
#          changed, without and with an archive password (interleaved; the ratio column is the
#          password's cost), each after an untimed first run; the archives' inode, size, mtime and SHA-1 are
#          compared before and after, and the report lines of saved or deleted files counted
#   TRACE  one run each through phase_trace.py, which times the phases from the progress line
#          (listing, per-file step and downloads, zipping, verifying) and counts the loopback
#          bytes: ours, ours-aes, the no-change update run, and a no-change update run of a
#          task with an archive password (after its untimed first run)
#
# Our archive step cannot be started on its own: it is estimated per round as ours - sync (the
# same bytes downloaded by the same client; the backup downloads into TempPath, the sync into its
# folder), and it includes the verification that reads every entry back, which zip and 7z do
# not do. The traced runs split it into zipping and verifying as a cross-check.
#
# Knobs (environment):
#   RUNS=3 WARMUP=1            timed runs and uncounted warm-up rounds per group
#   W1_TOP=10 W1_SUB=10 W1_FILES=100 W1_SIZE=4096   tree shape (100 folders, 10,000 files)
#   BIG_MB=512                 size of the large file
#   PORT=2821 PASV_MIN=32800 PASV_MAX=32849   vsftpd (clear of run-benchmarks.sh and the tests)
#   ARCHIVE_PW=bench-geheim    archive password for ours-aes and 7z
#   ONLY=BK,UPD,TRACE          parts to run (TRACE: the phase-traced runs)
#   RESULTS=/tmp/quillav-backup-bench-<time>.tsv   raw results (kept, with .log and .traces)
#   SKIP_INSTALL=1 SKIP_BUILD=1   use what is installed / built already (build-bench); the build
#                              compiles the checkout as it stands, uncommitted changes included
#   CLI=path                   another quillav-cli (copied to the scratch folder before the runs,
#                              so that a rebuild meanwhile cannot change it)
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(cd "$HERE/.." && pwd)
PY=/usr/bin/python3
RUNS=${RUNS:-3}
WARMUP=${WARMUP:-1}
W1_TOP=${W1_TOP:-10}; W1_SUB=${W1_SUB:-10}; W1_FILES=${W1_FILES:-100}; W1_SIZE=${W1_SIZE:-4096}
BIG_MB=${BIG_MB:-512}
PORT=${PORT:-2821}; PASV_MIN=${PASV_MIN:-32800}; PASV_MAX=${PASV_MAX:-32849}
ARCHIVE_PW=${ARCHIVE_PW:-bench-geheim}
ONLY=${ONLY:-BK,UPD,TRACE}
KEEP=${KEEP:-0}
STAMP=$(date -u +%Y%m%dT%H%M%SZ)
RESULTS=${RESULTS:-/tmp/quillav-backup-bench-$STAMP.tsv}
CONSOLE=${RESULTS%.tsv}.log      # bench.py's per-run lines, for the per-round estimates
TRACES=${RESULTS%.tsv}.traces
BUILD=$ROOT/build-bench
CLI_BUILT=${CLI:-$BUILD/src/cli/quillav-cli}
FIXTURES=$ROOT/scripts/ftp-fixtures

log() { printf '\n### %s\n' "$*"; }
want() { [[ ",$ONLY," == *",$1,"* ]]; }

[[ $(id -u) -eq 0 ]] || { echo "run as root (apt-get; vsftpd needs root for local logins)" >&2; exit 2; }

# ---------------------------------------------------------------- install and build
if [[ "${SKIP_INSTALL:-0}" != 1 ]]; then
  "$FIXTURES/install.sh"
  need=()
  for pair in zip:zip 7z:p7zip-full unzip:unzip /usr/bin/time:time; do
    command -v "${pair%%:*}" >/dev/null 2>&1 || need+=("${pair#*:}")
  done
  if ((${#need[@]})); then
    echo "installing: ${need[*]}"
    apt_i() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -q "$@"; }
    apt_i "${need[@]}" >/dev/null ||
      { apt-get -o DPkg::Lock::Timeout=900 update -q >/dev/null; apt_i "${need[@]}" >/dev/null; }
  fi
fi
if [[ "${SKIP_BUILD:-0}" != 1 ]]; then
  log "building (Release, $BUILD)"
  (cd "$ROOT" && cmake --preset bench >/dev/null &&
    cmake --build --preset bench -j 2 --target quillav-cli | tail -n 1)
fi

# ---------------------------------------------------------------- scratch, server, cleanup
WORK=$(mktemp -d /tmp/quillav-backup-bench.XXXXXX)
chmod 755 "$WORK"   # the FTP user must reach the served folder below it
SRV=$WORK/srv; LOCAL=$WORK/local; DL=$WORK/dl; ARC=$WORK/archives; LOGS=$WORK/logs; OWN=$WORK/quillav
mkdir -p "$SRV/bk" "$LOCAL" "$DL" "$LOGS" "$OWN/tmp" "$ARC"/{zip,7z,full,aes,upd,updaes}
CLI=$WORK/quillav-cli
cp "$CLI_BUILT" "$CLI"

vs() {  # start|stop
  FTP_PORT=$PORT FTP_PASV_MIN=$PASV_MIN FTP_PASV_MAX=$PASV_MAX FTP_STATE=$WORK/vsftpd-$PORT \
    FTP_DATA=$SRV FTP_TLS=off VSFTPD_EXTRA=$'xferlog_enable=NO\nlog_ftp_protocol=NO' \
    "$FIXTURES/vsftpd/$1.sh"
}
cleanup() {
  set +e
  vs stop >/dev/null
  if [[ $KEEP != 1 ]]; then rm -rf "$WORK"; else echo "kept $WORK"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

vs start
FTPUSER=ftptest; PASS=ftptest-pw   # the fixtures' test login (a local system user)
OWNER="$FTPUSER:$(id -gn "$FTPUSER")"
VS_PID=$(cat "$WORK/vsftpd-$PORT/server.pid")

# ---------------------------------------------------------------- data
log "creating data in $SRV/bk"
W1_N=$("$PY" "$HERE/mkdata.py" "$SRV/bk/w1" "$W1_TOP" "$W1_SUB" "$W1_FILES" "$W1_SIZE")
head -c "${BIG_MB}M" /dev/urandom >"$SRV/bk/big.bin"
chown -R "$OWNER" "$SRV"
BYTES=$((W1_N * W1_SIZE + $(stat -c %s "$SRV/bk/big.bin")))   # file bytes, as MB/s counts them
echo "tree: $W1_N files x $W1_SIZE B in $((W1_TOP * W1_SUB)) folders; big.bin: $((BIG_MB)) MiB; $BYTES B in all"

# ---------------------------------------------------------------- our program's settings and tasks
export QUILLAV_SETTINGS=$OWN/settings.db XDG_DATA_HOME=$OWN/data XDG_CONFIG_HOME=$OWN/config
export TMPDIR=$OWN/tmp
REPORTS="$XDG_DATA_HOME/KELTRA Software/Quillaverendorix/Reports"
"$CLI" options FTPPort="$PORT" ShowReports=0 >/dev/null
save() {  # name, then the task's own lines
  local name=$1; shift
  printf 'Name=%s\nFTPHost=127.0.0.1\nFTPUser=%s\nAutomaticEnabled=0\n' "$name" "$FTPUSER" >"$OWN/$name.ini"
  printf '%s\n' "$@" >>"$OWN/$name.ini"
  echo "$PASS" | "$CLI" save --overwrite --password-stdin "$OWN/$name.ini" >/dev/null
}
backup() {  # name, target folder, full 1/0, then more lines
  local name=$1 target=$2 full=$3; shift 3
  save "$name" Kind=Backup Folders=/bk/ "Create=$target" Instances=1 "FullBackup=$full" \
    CombineEnabled=0 "$@"
}
save BKsync Kind=Synchronisation "LocalDir=$DL/sync" FTPDir=/bk LocalToFTP=0 DeleteFiles=1
save BKlocal Kind=Synchronisation "LocalDir=$LOCAL" FTPDir=/bk LocalToFTP=0 DeleteFiles=1
backup BKfull "$ARC/full" 1
backup BKaes "$ARC/aes" 1 "Password=$ARCHIVE_PW"
backup BKupd "$ARC/upd" 0
backup BKupdaes "$ARC/updaes" 0 "Password=$ARCHIVE_PW"

FAILED=0
bench() {
  "$PY" "$HERE/bench.py" run --out "$RESULTS" --logdir "$LOGS" --runs "$RUNS" --warmup "$WARMUP" \
    --server vsftpd --srvpid "$VS_PID" --count-in "$REPORTS/*.txt" "$@" | tee -a "$CONSOLE" ||
    FAILED=1
}
CHECKS=$WORK/checks.txt; : >"$CHECKS"
note() { echo "$*" | tee -a "$CHECKS"; }
fail() { note "$*"; FAILED=1; }
only_zip() {  # the one archive a task's folder holds after a run (call as a condition)
  local found=("$1"/*.zip)
  if [[ ${#found[@]} == 1 && -f ${found[0]} ]]; then echo "${found[0]}"; return 0; fi
  echo "$1: expected one archive, found: $(ls -A "$1" | paste -sd' ' -)" >&2
  return 1
}
treecheck() { local r; r=$("$PY" "$HERE/treecheck.py" "$2" "$3") || FAILED=1; note "$1: $r"; }  # label, source, copy
fingerprint() { echo "$(stat -c 'inode=%i size=%s mtime=%y' "$1") sha1=$(sha1sum <"$1" | cut -c1-16)"; }
clear_reports() { rm -f "$REPORTS"/*.txt; }

log "versions"
{ uname -sr; grep -m1 'model name' /proc/cpuinfo; echo "cores: $(nproc)"
  echo "commit: $(git -C "$ROOT" rev-parse --short HEAD) ($(git -C "$ROOT" log -1 --format=%cd --date=short))"
  echo "build: $(grep -m1 CMAKE_BUILD_TYPE: "$BUILD/CMakeCache.txt"), $CLI_BUILT of $(date -ur "$CLI_BUILT" '+%F %T') UTC"
  echo "uncommitted files in src/ now: $(git -C "$ROOT" status --short -- src | wc -l)"
  dpkg-query -W -f '${Package} ${Version}\n' zip p7zip-full libzip4 zlib1g libssl3
  "${QUILLAV_FTP_PREFIX:-/opt/quillav-ftp-fixtures}/usr/sbin/vsftpd" -v 0>&1
} 2>/dev/null | sed 's/^/  /'

# ---------------------------------------------------------------- BK: full runs and the archive step
if want BK; then
  log "local copy of /bk through the sync task (untimed)"
  clear_reports
  "$CLI" run sync BKlocal >"$LOGS/local-copy.log" 2>&1 || fail "local copy: quillav-cli failed"
  treecheck "local copy" "$SRV/bk" "$LOCAL"
  clear_reports

  fresh() { echo "rm -rf '$1' && mkdir -p '$1'"; }
  ZIPS="w1 big.bin"
  log "BK: full backup runs, the download-only baseline, zip -6 and 7z AES on the local copy"
  bench --workload BK --files "$W1_N" --bytes "$BYTES" \
    --case zip "rm -f '$ARC/zip/a.zip'" "cd '$LOCAL' && zip -6 -r -q '$ARC/zip/a.zip' $ZIPS" \
    --case 7z-aes "rm -f '$ARC/7z/b.zip'" \
    "cd '$LOCAL' && 7z a -tzip -mx=5 -mem=AES256 '-p$ARCHIVE_PW' -bd '$ARC/7z/b.zip' $ZIPS >/dev/null" \
    --case 'sync~^Heruntergeladen: ' "$(fresh "$DL/sync")" "'$CLI' run sync BKsync" \
    --case 'ours~^Gesichert: ' "$(fresh "$ARC/full")" "'$CLI' run backup BKfull" \
    --case 'ours-aes~^Gesichert: ' "$(fresh "$ARC/aes")" "'$CLI' run backup BKaes"

  log "checks of the archives (untimed)"
  entries() { unzip -Z1 "$1" | grep -vc '/$'; }
  treecheck "download baseline" "$SRV/bk" "$DL/sync"
  for pair in "zip:$ARC/zip/a.zip" "7z-aes:$ARC/7z/b.zip"; do
    note "${pair%%:*}: $(stat -c %s "${pair#*:}") B, $(entries "${pair#*:}") file entries"
  done
  if ! full=$(only_zip "$ARC/full"); then FAILED=1; else
    note "ours: $(stat -c %s "$full") B, $(entries "$full") file entries; unzip -tq: $(unzip -tq "$full" 2>&1 | tail -n 1)"
  fi
  if ! aes=$(only_zip "$ARC/aes"); then FAILED=1; else
    methods=$(7z l -slt "-p$ARCHIVE_PW" "$aes" | sed -n 's/^Method = //p' | sort | uniq -c | tr -s ' ' | paste -sd, -)
    if 7z t "-p$ARCHIVE_PW" "$aes" >/dev/null 2>&1; then t=ok; else t=FAILED; FAILED=1; fi
    note "ours-aes: $(stat -c %s "$aes") B, $(entries "$aes") file entries; methods:$methods; 7z t -p: $t"
    if 7z t -pwrong "$aes" >/dev/null 2>&1; then fail "ours-aes: a wrong password passed 7z t"; fi
  fi
fi

# ---------------------------------------------------------------- update runs with nothing changed
# An update task's first run (untimed; no archive yet, so it takes everything); sets ARCHIVE and
# BEFORE, its fingerprint.
first_update_run() {  # task, its folder
  clear_reports
  "$CLI" run backup "$1" >"$LOGS/$1-first.log" 2>&1 || fail "$1: first run failed"
  clear_reports
  BEFORE=""
  if ARCHIVE=$(only_zip "$2"); then
    BEFORE=$(fingerprint "$ARCHIVE")
    note "$1 archive before: $BEFORE"
  else
    FAILED=1; ARCHIVE=""
  fi
}
unchanged() {  # task, what ran since
  local now; now=$(fingerprint "$ARCHIVE")
  if [[ $now == "$BEFORE" ]]; then note "$1 archive after $2: unchanged (same inode, size, mtime, sha1)"
  else fail "$1 archive CHANGED by $2: $now"; fi
  note "$1 folder: $(ls -A "$(dirname "$ARCHIVE")" | paste -sd' ' -)"
}
if want UPD; then
  log "UPD: first update-mode runs (untimed), without and with an archive password"
  first_update_run BKupdaes "$ARC/updaes"
  ARCHIVE_AES=$ARCHIVE; BEFORE_AES=$BEFORE
  first_update_run BKupd "$ARC/upd"
  if [[ -n $ARCHIVE && -n $ARCHIVE_AES ]]; then
    log "UPD: update-mode runs with nothing changed (ratio: with password / without)"
    bench --workload UPD --files "$W1_N" \
      --case 'ours-upd~^(Gesichert|Gelöscht|Heruntergeladen): ' "" "'$CLI' run backup BKupd" \
      --case 'ours-upd-aes~^(Gesichert|Gelöscht|Heruntergeladen): ' "" "'$CLI' run backup BKupdaes"
    unchanged BKupd "the timed runs"
    SAVED=("$ARCHIVE" "$BEFORE"); ARCHIVE=$ARCHIVE_AES; BEFORE=$BEFORE_AES
    unchanged BKupdaes "the timed runs"
    ARCHIVE=${SAVED[0]}; BEFORE=${SAVED[1]}
  fi
fi

# ---------------------------------------------------------------- phase-traced runs
if want TRACE; then
  log "phase-traced runs (one each, untimed by bench.py; seconds)"
  trace() {  # label, task
    "$PY" "$HERE/phase_trace.py" --label "$1" -- "$CLI" run backup "$2" | tee -a "$TRACES" || FAILED=1
  }
  rm -rf "$ARC/full" "$ARC/aes" && mkdir -p "$ARC/full" "$ARC/aes"
  clear_reports
  trace ours BKfull
  trace ours-aes BKaes
  want UPD || first_update_run BKupd "$ARC/upd"
  clear_reports
  if [[ -n $ARCHIVE ]]; then
    trace ours-upd BKupd
    unchanged BKupd "the traced run"
    log "report of the traced no-change update run"
    for r in "$REPORTS"/*.txt; do
      if [[ -f $r ]]; then tr -d '\r' <"$r" | sed '/^$/d; s/^/  /'; fi
    done
  fi
  log "no-change update run with an archive password (first run untimed)"
  first_update_run BKupdaes "$ARC/updaes"
  if [[ -n $ARCHIVE ]]; then
    trace ours-upd-aes BKupdaes
    unchanged BKupdaes "the traced run"
  fi
fi

log "checks (untimed)"
cat "$CHECKS"
if [[ -f $RESULTS ]]; then
  log "results (whole-process figures, median of $RUNS runs after $WARMUP warm-up; raw: $RESULTS)"
  "$PY" "$HERE/bench.py" table "$RESULTS"
fi
log "archive step: per-round estimates and traced phases"
"$PY" "$HERE/backup_summary.py" "$CONSOLE" "$TRACES"
[[ $FAILED == 0 ]] || { echo "some runs or checks failed: see above and $LOGS (KEEP=1 keeps it)"; exit 1; }
