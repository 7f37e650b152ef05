#!/usr/bin/env bash
# run-gui-benchmark.sh - how responsive the window stays: the longest gap between two turns of
# its event loop while it uploads a 10,000-file tree and while it backs up a 512 MiB file
# (goal < 100 ms each), and the time from the start of the process to the first painted window
# with 500 stored tasks (goal < 1 s). Against vsftpd on 127.0.0.1, offscreen.
#
#   sudo bench/run-gui-benchmark.sh            # the full sizes
#   sudo SMALL=1 bench/run-gui-benchmark.sh    # quick: 1,000 files, 32 MiB, 500 tasks
#
# Knobs: ONLY=sync,backup,startup (the parts to run), RUNS=3 (startup runs), PORT=27291, PASV_MIN=37900 PASV_MAX=37949, KEEP=1,
# SKIP_BUILD=1 (use the build in BUILD, default build-bench, as it is).
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(cd "$HERE/.." && pwd)
PY=/usr/bin/python3
SMALL=${SMALL:-0}
if [[ $SMALL == 1 ]]; then W_SUB=1; BIG_MB=32; else W_SUB=10; BIG_MB=512; fi
TASKS=${TASKS:-500}
RUNS=${RUNS:-3}
PORT=${PORT:-27291}; PASV_MIN=${PASV_MIN:-37900}; PASV_MAX=${PASV_MAX:-37949}
KEEP=${KEEP:-0}
ONLY=${ONLY:-sync,backup,startup}
want() { [[ ",$ONLY," == *",$1,"* ]]; }
BUILD=${BUILD:-$ROOT/build-bench}
FIXTURES=$ROOT/scripts/ftp-fixtures

[[ $(id -u) -eq 0 ]] || { echo "run as root (vsftpd needs root for local logins)" >&2; exit 2; }
if [[ "${SKIP_BUILD:-0}" != 1 ]]; then
  (cd "$ROOT" && cmake --preset bench >/dev/null &&
    cmake --build --preset bench -j 2 --target gui_latency_bench quillav-cli | tail -n 1)
fi
DRIVER=$BUILD/bench/gui_latency_bench
CLI=$BUILD/src/cli/quillav-cli

WORK=$(mktemp -d /tmp/quillav-gui-bench.XXXXXX)
chmod 755 "$WORK"
SRV=$WORK/srv; LOCAL=$WORK/local; ARC=$WORK/archives; OWN=$WORK/quillav
mkdir -p "$SRV/up" "$SRV/bk" "$LOCAL" "$ARC" "$OWN/tmp" "$OWN/runtime"
chmod 700 "$OWN/runtime"
vs() {
  FTP_PORT=$PORT FTP_PASV_MIN=$PASV_MIN FTP_PASV_MAX=$PASV_MAX FTP_STATE=$WORK/vsftpd \
    FTP_DATA=$SRV FTP_TLS=off VSFTPD_EXTRA=$'xferlog_enable=NO\nlog_ftp_protocol=NO' \
    "$FIXTURES/vsftpd/$1.sh"
}
cleanup() { set +e; vs stop >/dev/null; if [[ $KEEP != 1 ]]; then rm -rf "$WORK"; else echo "kept $WORK"; fi; }
trap cleanup EXIT
vs start >/dev/null
FTPUSER=ftptest; PASS=ftptest-pw
FILES=$("$PY" "$HERE/mkdata.py" "$LOCAL/tree" 10 "$W_SUB" 100 4096)
head -c "${BIG_MB}M" /dev/urandom >"$SRV/bk/big.bin"
chown -R "$FTPUSER:$(id -gn "$FTPUSER")" "$SRV"

export QUILLAV_SETTINGS=$OWN/settings.db XDG_DATA_HOME=$OWN/data XDG_CONFIG_HOME=$OWN/config
export TMPDIR=$OWN/tmp XDG_RUNTIME_DIR=$OWN/runtime QT_QPA_PLATFORM=offscreen
"$CLI" options FTPPort="$PORT" ShowReports=2 CheckForUpdates=0 >/dev/null
save() {  # name, then the task's own lines
  local name=$1; shift
  printf 'Name=%s\nFTPHost=127.0.0.1\nFTPUser=%s\nAutomaticEnabled=0\n' "$name" "$FTPUSER" >"$OWN/t.ini"
  printf '%s\n' "$@" >>"$OWN/t.ini"
  echo "$PASS" | "$CLI" save --overwrite --password-stdin "$OWN/t.ini" >/dev/null
}
save Baum Kind=Synchronisation "LocalDir=$LOCAL/tree" FTPDir=/up LocalToFTP=1
save Gross Kind=Backup Folders=/bk/ "Create=$ARC" Instances=1 FullBackup=1

echo "## one run each from the window ($FILES files upload; ${BIG_MB} MiB backup)"
if want sync; then echo "### synchronisation"; "$DRIVER" run sync Baum; fi
if want backup; then echo "### backup"; "$DRIVER" run backup Gross; fi
want startup || exit 0

# Stored tasks for the start-up: daily at a time, half backups, half synchronisations.
for i in $(seq 1 $((TASKS - 2))); do
  if ((i % 2)); then
    save "Auftrag $i" Kind=Backup Folders=/bk/ "Create=$ARC" AutomaticEnabled=1 TypeMulti=0 MultiTime=18:00
  else
    save "Auftrag $i" Kind=Synchronisation "LocalDir=$LOCAL/tree" FTPDir=/up LocalToFTP=1 AutomaticEnabled=1 TypeMulti=0 MultiTime=18:00
  fi
done
echo "## start-up with $TASKS stored tasks ($RUNS runs)"
for r in $(seq 1 "$RUNS"); do echo "### start $r"; "$DRIVER" startup; done
