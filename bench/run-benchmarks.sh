#!/usr/bin/env bash
# run-benchmarks.sh - the program's FTP client and synchronisation measured side by side with
# curl, lftp and rclone on the same workloads, against vsftpd on 127.0.0.1.
#
#   sudo bench/run-benchmarks.sh                 # everything but the 100,000-file run, ~20 min
#   RUNS=3 ONLY=F,W1 bench/run-benchmarks.sh     # a subset
#   W100K=1 ONLY=W100K bench/run-benchmarks.sh   # only the 100,000-file no-change run
#
# Runs as root: it installs packages (apt-get, idempotent), and vsftpd needs root for its
# local-user logins. The servers come from the project's fixture scripts (scripts/ftp-fixtures),
# listen on 127.0.0.1 only and are stopped on exit; everything else lives in a fresh
# mktemp folder that is removed at the end (KEEP=1 keeps it).
#
# Workloads (tokens for ONLY):
#   F      the FTP client alone (bench/ftp_transfer_bench) against curl: one 512 MiB file down
#          and up, plain and explicit TLS; NOOP round trip and MDTM/SIZE per file (probes)
#   W1     synchronisation of a tree (W1_TOP x W1_SUB folders x W1_FILES files of W1_SIZE
#          bytes, 10,000 x 4 KiB): upload into an empty folder, again with nothing changed,
#          download into an empty folder, again; quillav-cli beside lftp mirror and rclone sync
#   W2     synchronisation of one BIG_MB file, up and down, beside lftp, rclone and curl
#   W3     small files over explicit TLS (vsftpd, TLS required with session reuse): the W1
#          tree uploaded into an empty folder and downloaded into an empty folder, beside lftp
#          and rclone (all three with TLS on control and data connections)
#   BK     (only with ONLY naming it, or SMALL=1) run-backup-benchmark.sh beside zip and 7z; with
#          SMALL=1 on 200 files and 16 MiB, one run of each
#   W100K  (only with W100K=1) an upload with nothing changed over 100,000 files, ours and
#          lftp, with peak memory; the server copy is made with cp -a, untimed
#
# Knobs (environment):
#   SMALL=1                    a quick pass under five minutes: W1 and W3 with 1,000 x 4 KiB
#                              (W1_TOP=1), F and W2 with 64 MiB, BK small, RUNS=3 WARMUP=0, no
#                              W100K, no lftp in W3 (each settable; W1_TOP=5: 5,000 files)
#   W3_LFTP=1                  0 leaves lftp out of W3 (10 ms per file up, 55 ms down over TLS
#                              here; 0 under SMALL=1)
#   W1_RCLONE=1                0 leaves rclone out of W1: the run after rclone's is slowed while
#                              its four sessions wind down, which skews an A/B next to it
#   W3_RCLONE1=0               1 adds rclone with one transfer and one checker ("rclone-1"):
#                              rclone's default runs 4 transfers at once, we and lftp one
#   BASE_CLI=path              another quillav-cli (e.g. the commit before a change) run as case
#                              "base" beside ours in W1 and W3, interleaved: an A/B in one go
#   RUNS=5 WARMUP=1            timed runs and uncounted warm-up rounds per group
#   ONLY=F,W1,W2,W100K         workloads to run (W100K also needs W100K=1)
#   W100K=0 W100K_RUNS=3       the 100,000-file run and its number of timed runs
#   W1_TOP=10 W1_SUB=10 W1_FILES=100 W1_SIZE=4096   W1 shape (100 folders, 10,000 files)
#   W100K_TOP=10 W100K_SUB=100 W100K_FILES=100 W100K_SIZE=4096   (1,000 folders)
#   BIG_MB=512                 size of the large file (random data)
#   META_FILES=1000            files in the folder of the MDTM/SIZE probe
#   PORT_BASE=2121             vsftpd plain on BASE, explicit TLS (required) on BASE+1
#   PASV_BASE=21000            passive ranges BASE..+999 and BASE+1000..+1999
#   RESULTS=/tmp/quillav-bench-<time>.tsv   raw results (kept; probes in *.probes.tsv)
#   SKIP_INSTALL=1 SKIP_BUILD=1   use what is installed / built already (build-bench)
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(cd "$HERE/.." && pwd)
PY=/usr/bin/python3
if [[ ${SMALL:-0} == 1 ]]; then
  RUNS=${RUNS:-3}; WARMUP=${WARMUP:-0}; ONLY=${ONLY:-F,W1,W3,W2,BK}; W1_TOP=${W1_TOP:-1}
  BIG_MB=${BIG_MB:-64}; W3_LFTP=${W3_LFTP:-0}
fi
RUNS=${RUNS:-5}
WARMUP=${WARMUP:-1}
ONLY=${ONLY:-F,W1,W3,W2,W100K}
BASE_CLI=${BASE_CLI:-}
W100K=${W100K:-0}
W100K_RUNS=${W100K_RUNS:-3}
W1_TOP=${W1_TOP:-10}; W1_SUB=${W1_SUB:-10}; W1_FILES=${W1_FILES:-100}; W1_SIZE=${W1_SIZE:-4096}
W100K_TOP=${W100K_TOP:-10}; W100K_SUB=${W100K_SUB:-100}; W100K_FILES=${W100K_FILES:-100}
W100K_SIZE=${W100K_SIZE:-4096}
BIG_MB=${BIG_MB:-512}
META_FILES=${META_FILES:-1000}
PORT_BASE=${PORT_BASE:-2121}
PASV_BASE=${PASV_BASE:-21000}
KEEP=${KEEP:-0}
STAMP=$(date -u +%Y%m%dT%H%M%SZ)
RESULTS=${RESULTS:-/tmp/quillav-bench-$STAMP.tsv}
PROBES=${RESULTS%.tsv}.probes.tsv
P_VS=$PORT_BASE; P_VST=$((PORT_BASE + 1))
BUILD=$ROOT/build-bench
DRIVER=$BUILD/bench/ftp_transfer_bench
CLI=$BUILD/src/cli/quillav-cli
FIXTURES=$ROOT/scripts/ftp-fixtures

want() { [[ ",$ONLY," == *",$1,"* ]]; }
log() { printf '\n### %s\n' "$*"; }

[[ $(id -u) -eq 0 ]] || { echo "run as root (apt-get; vsftpd needs root for local logins)" >&2; exit 2; }

# ---------------------------------------------------------------- install and build
if [[ "${SKIP_INSTALL:-0}" != 1 ]]; then
  "$ROOT/scripts/install-deps.sh"
  "$FIXTURES/install.sh"
  need=()
  for pair in lftp:lftp rclone:rclone curl:curl openssl:openssl /usr/bin/time:time; do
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
    cmake --build "$BUILD" -j 2 --target ftp_transfer_bench quillav-cli | tail -n 1)
fi

# ---------------------------------------------------------------- scratch, servers, cleanup
WORK=$(mktemp -d /tmp/quillav-bench.XXXXXX)
chmod 755 "$WORK"   # the FTP user must reach the served folder below it
DATA=$WORK/data; SRV=$WORK/srv; DL=$WORK/dl; LOGS=$WORK/logs; OWN=$WORK/quillav
mkdir -p "$DATA" "$SRV" "$DL" "$LOGS" "$OWN/tmp"

# vsftpd from the project's fixtures, once plain and once with TLS required, both serving $SRV.
# Their protocol and transfer logs are switched off: the anchor figures had none either.
vs() {  # start|stop, port, pasv_min, tls mode
  FTP_PORT=$2 FTP_PASV_MIN=$3 FTP_PASV_MAX=$(($3 + 999)) FTP_STATE=$WORK/vsftpd-$2 \
    FTP_DATA=$SRV FTP_TLS=$4 VSFTPD_EXTRA=$'xferlog_enable=NO\nlog_ftp_protocol=NO' \
    "$FIXTURES/vsftpd/$1.sh"
}
cleanup() {
  set +e
  vs stop "$P_VS" "$PASV_BASE" off >/dev/null
  vs stop "$P_VST" $((PASV_BASE + 1000)) required >/dev/null
  if [[ $KEEP != 1 ]]; then rm -rf "$WORK"; else echo "kept $WORK"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

vs start "$P_VS" "$PASV_BASE" off
vs start "$P_VST" $((PASV_BASE + 1000)) required
FTPUSER=ftptest; PASS=ftptest-pw   # the fixtures' test login (a local system user)
OWNER="$FTPUSER:$(id -gn "$FTPUSER")"
VS_PID=$(cat "$WORK/vsftpd-$P_VS/server.pid"); VST_PID=$(cat "$WORK/vsftpd-$P_VST/server.pid")

# ---------------------------------------------------------------- data
log "creating data in $WORK"
W1_N=$("$PY" "$HERE/mkdata.py" "$DATA/w1" "$W1_TOP" "$W1_SUB" "$W1_FILES" "$W1_SIZE")
W1_BYTES=$((W1_N * W1_SIZE))
mkdir -p "$DATA/w2" "$SRV/w2src" "$SRV/meta"
head -c "${BIG_MB}M" /dev/urandom >"$DATA/w2/big.bin"
BIG_BYTES=$(stat -c %s "$DATA/w2/big.bin")
# server-side download sources: the tree with its times, the large file, and the probe folder
cp -a "$DATA/w1" "$SRV/w1src"
cp "$DATA/w2/big.bin" "$SRV/w2src/big.bin"
for i in $(seq -w 1 "$META_FILES"); do echo "$i" >"$SRV/meta/m$i.txt"; done
chown -R "$OWNER" "$SRV"
echo "W1: $W1_N files x $W1_SIZE B in $((W1_TOP * W1_SUB)) folders; W2: $BIG_BYTES B"

# ---------------------------------------------------------------- the tools' settings
# lftp and rclone keep and compare time stamps on vsftpd only with these settings
# (vsftpd sets times with "MDTM time path" and has no MLSD).
LFTP_PLAIN="set net:max-retries 1; set ftp:ssl-allow no; set ftp:use-mdtm-overloaded yes"
export RCLONE_CONFIG=$OWN/rclone.conf; : >"$RCLONE_CONFIG"
R=":ftp,host=127.0.0.1,port=$P_VS,user=$FTPUSER,pass=$(rclone obscure "$PASS"),writing_mdtm=true"
lftp_cmd() { echo "lftp -c '$LFTP_PLAIN; open -u $FTPUSER,$PASS ftp://127.0.0.1:$P_VS; mirror --verbose=1 $*'"; }
# rclone 1.60 fetches files over 250 MiB in ranged parallel streams, which vsftpd breaks off
# with 426: switched off everywhere
rclone_cmd() { echo "rclone sync -v --stats 0 --multi-thread-streams 0 $*"; }
fresh() { echo "rm -rf '$1' && mkdir -p '$1' && chown $2 '$1'"; }  # an empty folder, owner

# Our program keeps its settings, reports and event log below $OWN, not in root's home.
export QUILLAV_SETTINGS=$OWN/settings.db XDG_DATA_HOME=$OWN/data XDG_CONFIG_HOME=$OWN/config
export TMPDIR=$OWN/tmp QUILLAV_BENCH_PASS=$PASS
REPORTS="$XDG_DATA_HOME/KELTRA Software/Quillaverendorix/Reports"
"$CLI" options FTPPort="$P_VS" ShowReports=0 >/dev/null
save_task() {  # name, local folder, remote folder, 1 = upload[, 1 = TLS]
  cat >"$OWN/$1.ini" <<EOF
Kind=Synchronisation
Name=$1
FTPHost=127.0.0.1
FTPUser=$FTPUSER
LocalDir=$2
FTPDir=$3
LocalToFTP=$4
DeleteFiles=1
AutomaticEnabled=0
SSL=${5:-0}
EOF
  echo "$PASS" | "$CLI" save --overwrite --password-stdin "$OWN/$1.ini" >/dev/null
}
ours() { echo "'$CLI' run sync $1"; }
# The A/B case: the other binary, copied so that a rebuild meanwhile cannot change it.
if [[ -n $BASE_CLI ]]; then cp "$BASE_CLI" "$OWN/base-cli"; BASE_CLI=$OWN/base-cli; fi
AB=()
ab() {  # prep, task: sets AB to the "base" case's arguments (none without BASE_CLI)
  AB=(); [[ -z $BASE_CLI ]] || AB=(--case "base$RX_O" "$1" "'$BASE_CLI' run sync $2")
}
DRV_STORE=$OWN/driver-trust.db
driver() {  # tls|plain, operation...
  local t=$1; shift
  if [[ $t == tls ]]; then
    echo "'$DRIVER' --port $P_VST --tls --user $FTPUSER --store '$DRV_STORE' $*"
  else
    echo "'$DRIVER' --port $P_VS --user $FTPUSER --store '$DRV_STORE' $*"
  fi
}
curl_url() { echo "ftp://$FTPUSER:$PASS@127.0.0.1:$1/$2"; }

FAILED=0
bench() { "$PY" "$HERE/bench.py" run --out "$RESULTS" --logdir "$LOGS" --runs "$RUNS" --warmup "$WARMUP" "$@" || FAILED=1; }
probe() { "$PY" "$HERE/bench.py" probe --out "$PROBES" --runs "$RUNS" "$@" || FAILED=1; }
CHECKS=$WORK/checks.txt; : >"$CHECKS"
check() { local r; r=$("$PY" "$HERE/treecheck.py" "$2" "$3") || FAILED=1; echo "$1: $r" | tee -a "$CHECKS"; }
same() { if cmp -s "$2" "$3"; then echo "$1: identical" >>"$CHECKS"; else echo "$1: DIFFERS" >>"$CHECKS"; FAILED=1; fi; }
RX_L='~^Transferring file'; RX_R='~: Copied \('; RX_O='~^(Hochgeladen|Heruntergeladen): '

log "versions"
{ uname -sr; grep -m1 'model name' /proc/cpuinfo; echo "cores: $(nproc)"
  echo "commit: $(git -C "$ROOT" rev-parse --short HEAD) ($(git -C "$ROOT" log -1 --format=%cd --date=short))"
  echo "build: $(grep -m1 CMAKE_BUILD_TYPE: "$BUILD/CMakeCache.txt")"
  dpkg-query -W -f '${Package} ${Version}\n' lftp rclone curl openssl
  # vsftpd prints its version on file descriptor 0
  "${QUILLAV_FTP_PREFIX:-/opt/quillav-ftp-fixtures}/usr/sbin/vsftpd" -v 0>&1
} 2>/dev/null | sed 's/^/  /'

# ---------------------------------------------------------------- F: the FTP client alone
if want F; then
  for mode in plain tls; do
    port=$P_VS; opt=""; pid=$VS_PID
    [[ $mode == tls ]] && { port=$P_VST; opt="--ssl-reqd -k"; pid=$VST_PID; }
    log "F: 512 MiB download through the FTP client and curl ($mode)"
    bench --workload F-down --server "vsftpd-$mode" --srvpid "$pid" --bytes "$BIG_BYTES" \
      --case curl "rm -f '$DL/big_curl'" "curl -sS --fail $opt -o '$DL/big_curl' '$(curl_url "$port" w2src/big.bin)'" \
      --case ours "rm -f '$DL/big_ours'" "$(driver "$mode" get /w2src/big.bin "'$DL/big_ours'")"
    same "F-down $mode curl" "$DATA/w2/big.bin" "$DL/big_curl"
    same "F-down $mode ours" "$DATA/w2/big.bin" "$DL/big_ours"
    rm -f "$DL/big_curl" "$DL/big_ours"
    log "F: 512 MiB upload through the FTP client and curl ($mode)"
    bench --workload F-up --server "vsftpd-$mode" --srvpid "$pid" --bytes "$BIG_BYTES" \
      --case curl "rm -f '$SRV/big_curl'" "curl -sS --fail $opt -T '$DATA/w2/big.bin' '$(curl_url "$port" big_curl)'" \
      --case ours "rm -f '$SRV/big_ours'" "$(driver "$mode" put "'$DATA/w2/big.bin'" /big_ours)"
    same "F-up $mode curl" "$DATA/w2/big.bin" "$SRV/big_curl"
    same "F-up $mode ours" "$DATA/w2/big.bin" "$SRV/big_ours"
    rm -f "$SRV/big_curl" "$SRV/big_ours"
    log "F: per-command costs ($mode; medians over $RUNS connections)"
    probe --label "noop-$mode" -- bash -c "$(driver "$mode" noop 1000)"
    probe --label "mdtm-size-$mode" -- bash -c "$(driver "$mode" meta /meta)"
  done
fi

# ---------------------------------------------------------------- W1: synchronisation of a tree
if want W1; then
  save_task W1up "$DATA/w1" /up_ours 1
  mkdir -p "$DL/w1_ours"; save_task W1down "$DL/w1_ours" /w1src 0
  log "W1a upload into an empty folder"
  W1R=(); [[ ${W1_RCLONE:-1} != 1 ]] || W1R=(--case "rclone$RX_R" "$(fresh "$SRV/up_rclone" "$OWNER")" "$(rclone_cmd "$DATA/w1" "$R:up_rclone")")
  ab "$(fresh "$SRV/up_ours" "$OWNER")" W1up
  bench --workload W1a --server vsftpd --srvpid "$VS_PID" --files "$W1_N" --bytes "$W1_BYTES" --count-in "$REPORTS/*.txt" \
    --case "lftp$RX_L" "$(fresh "$SRV/up_lftp" "$OWNER")" "$(lftp_cmd -R --delete "$DATA/w1" up_lftp)" \
    "${W1R[@]}" \
    --case "ours$RX_O" "$(fresh "$SRV/up_ours" "$OWNER")" "$(ours W1up)" "${AB[@]}"
  log "W1b upload again, nothing changed"
  W1R=(); [[ ${W1_RCLONE:-1} != 1 ]] || W1R=(--case "rclone$RX_R" "" "$(rclone_cmd "$DATA/w1" "$R:up_rclone")")
  ab "" W1up
  bench --workload W1b --server vsftpd --srvpid "$VS_PID" --files "$W1_N" --count-in "$REPORTS/*.txt" \
    --case "lftp$RX_L" "" "$(lftp_cmd -R --delete "$DATA/w1" up_lftp)" \
    "${W1R[@]}" \
    --case "ours$RX_O" "" "$(ours W1up)" "${AB[@]}"
  for t in lftp ${W1R[0]:+rclone} ours; do check "W1a/b $t" "$DATA/w1" "$SRV/up_$t"; done
  log "W1c download into an empty folder"
  W1R=(); [[ ${W1_RCLONE:-1} != 1 ]] || W1R=(--case "rclone$RX_R" "$(fresh "$DL/w1_rclone" root)" "$(rclone_cmd "$R:w1src" "$DL/w1_rclone")")
  ab "$(fresh "$DL/w1_ours" root)" W1down
  bench --workload W1c --server vsftpd --srvpid "$VS_PID" --files "$W1_N" --bytes "$W1_BYTES" --count-in "$REPORTS/*.txt" \
    --case "lftp$RX_L" "$(fresh "$DL/w1_lftp" root)" "$(lftp_cmd --delete w1src "$DL/w1_lftp")" \
    "${W1R[@]}" \
    --case "ours$RX_O" "$(fresh "$DL/w1_ours" root)" "$(ours W1down)" "${AB[@]}"
  log "W1d download again, nothing changed"
  W1R=(); [[ ${W1_RCLONE:-1} != 1 ]] || W1R=(--case "rclone$RX_R" "" "$(rclone_cmd "$R:w1src" "$DL/w1_rclone")")
  ab "" W1down
  bench --workload W1d --server vsftpd --srvpid "$VS_PID" --files "$W1_N" --count-in "$REPORTS/*.txt" \
    --case "lftp$RX_L" "" "$(lftp_cmd --delete w1src "$DL/w1_lftp")" \
    "${W1R[@]}" \
    --case "ours$RX_O" "" "$(ours W1down)" "${AB[@]}"
  for t in lftp ${W1R[0]:+rclone} ours; do check "W1c/d $t" "$DATA/w1" "$DL/w1_$t"; done
  rm -rf "$SRV"/up_* "$DL"/w1_*
fi

# ---------------------------------------------------------------- W3: small files over TLS
if want W3; then
  fp=$(openssl x509 -in "$WORK/vsftpd-$P_VST/cert.pem" -noout -fingerprint -sha256 | cut -d= -f2)
  "$CLI" trust "127.0.0.1:$P_VST" --fingerprint "$fp" >/dev/null
  "$CLI" options FTPPort="$P_VST" >/dev/null
  save_task W3up "$DATA/w1" /tls_ours 1 1
  mkdir -p "$DL/w3_ours"; save_task W3down "$DL/w3_ours" /w1src 0 1
  LT="set net:max-retries 1; set ftp:ssl-force yes; set ftp:ssl-protect-data yes; set ssl:verify-certificate no; set ftp:use-mdtm-overloaded yes"
  lftp_tls() { echo "lftp -c '$LT; open -u $FTPUSER,$PASS ftp://127.0.0.1:$P_VST; mirror --verbose=1 $*'"; }
  # rclone 1.60's TLS 1.3 handshake is refused by vsftpd 3.0.3 ("illegal parameter"): TLS 1.2
  RT=":ftp,host=127.0.0.1,port=$P_VST,user=$FTPUSER,pass=$(rclone obscure "$PASS"),writing_mdtm=true,explicit_tls=true,no_check_certificate=true,disable_tls13=true"
  W3T=(rclone ours); W3L=()
  if [[ ${W3_LFTP:-1} == 1 ]]; then
    W3T=(lftp rclone ours)
    W3L=(--case "lftp$RX_L" "$(fresh "$SRV/tls_lftp" "$OWNER")" "$(lftp_tls -R --delete "$DATA/w1" tls_lftp)")
  fi
  W3R=()
  [[ ${W3_RCLONE1:-0} != 1 ]] || W3T+=(rclone1)
  r1() {  # prep, source and destination: the "rclone-1" case's arguments, or none
    if [[ ${W3_RCLONE1:-0} == 1 ]]; then
      W3R=(--case "rclone-1$RX_R" "$1" "$(rclone_cmd --transfers 1 --checkers 1 "$2")")
    fi
  }
  log "W3a upload into an empty folder over TLS"
  r1 "$(fresh "$SRV/tls_rclone1" "$OWNER")" "$DATA/w1 $RT:tls_rclone1"
  ab "$(fresh "$SRV/tls_ours" "$OWNER")" W3up
  bench --workload W3a --server vsftpd-tls --srvpid "$VST_PID" --files "$W1_N" --bytes "$W1_BYTES" --count-in "$REPORTS/*.txt" \
    "${W3L[@]}" \
    --case "rclone$RX_R" "$(fresh "$SRV/tls_rclone" "$OWNER")" "$(rclone_cmd "$DATA/w1" "$RT:tls_rclone")" \
    "${W3R[@]}" \
    --case "ours$RX_O" "$(fresh "$SRV/tls_ours" "$OWNER")" "$(ours W3up)" "${AB[@]}"
  for t in "${W3T[@]}"; do check "W3a $t" "$DATA/w1" "$SRV/tls_$t"; done
  log "W3c download into an empty folder over TLS"
  [[ ${#W3L[@]} == 0 ]] ||
    W3L=(--case "lftp$RX_L" "$(fresh "$DL/w3_lftp" root)" "$(lftp_tls --delete w1src "$DL/w3_lftp")")
  ab "$(fresh "$DL/w3_ours" root)" W3down
  r1 "$(fresh "$DL/w3_rclone1" root)" "$RT:w1src $DL/w3_rclone1"
  bench --workload W3c --server vsftpd-tls --srvpid "$VST_PID" --files "$W1_N" --bytes "$W1_BYTES" --count-in "$REPORTS/*.txt" \
    "${W3L[@]}" \
    --case "rclone$RX_R" "$(fresh "$DL/w3_rclone" root)" "$(rclone_cmd "$RT:w1src" "$DL/w3_rclone")" \
    "${W3R[@]}" \
    --case "ours$RX_O" "$(fresh "$DL/w3_ours" root)" "$(ours W3down)" "${AB[@]}"
  for t in "${W3T[@]}"; do check "W3c $t" "$DATA/w1" "$DL/w3_$t"; done
  rm -rf "$SRV"/tls_* "$DL"/w3_*
  "$CLI" options FTPPort="$P_VS" >/dev/null
fi

# ---------------------------------------------------------------- W2: synchronisation of one large file
if want W2; then
  save_task W2up "$DATA/w2" /w2_ours 1
  mkdir -p "$DL/w2_ours"; save_task W2down "$DL/w2_ours" /w2src 0
  log "W2 upload of one ${BIG_MB} MiB file"
  bench --workload W2-up --server vsftpd --srvpid "$VS_PID" --bytes "$BIG_BYTES" --count-in "$REPORTS/*.txt" \
    --case "lftp$RX_L" "$(fresh "$SRV/w2_lftp" "$OWNER")" "$(lftp_cmd -R "$DATA/w2" w2_lftp)" \
    --case "rclone$RX_R" "$(fresh "$SRV/w2_rclone" "$OWNER")" "$(rclone_cmd "$DATA/w2" "$R:w2_rclone")" \
    --case curl "$(fresh "$SRV/w2_curl" "$OWNER")" "curl -sS --fail -T '$DATA/w2/big.bin' '$(curl_url "$P_VS" w2_curl/big.bin)'" \
    --case "ours$RX_O" "$(fresh "$SRV/w2_ours" "$OWNER")" "$(ours W2up)"
  for t in lftp rclone curl ours; do same "W2-up $t" "$DATA/w2/big.bin" "$SRV/w2_$t/big.bin"; done
  rm -rf "$SRV"/w2_lftp "$SRV"/w2_rclone "$SRV"/w2_curl "$SRV"/w2_ours
  log "W2 download of one ${BIG_MB} MiB file"
  bench --workload W2-down --server vsftpd --srvpid "$VS_PID" --bytes "$BIG_BYTES" --count-in "$REPORTS/*.txt" \
    --case "lftp$RX_L" "$(fresh "$DL/w2_lftp" root)" "$(lftp_cmd w2src "$DL/w2_lftp")" \
    --case "rclone$RX_R" "$(fresh "$DL/w2_rclone" root)" "$(rclone_cmd "$R:w2src" "$DL/w2_rclone")" \
    --case curl "$(fresh "$DL/w2_curl" root)" "curl -sS --fail -o '$DL/w2_curl/big.bin' '$(curl_url "$P_VS" w2src/big.bin)'" \
    --case "ours$RX_O" "$(fresh "$DL/w2_ours" root)" "$(ours W2down)"
  for t in lftp rclone curl ours; do same "W2-down $t" "$DATA/w2/big.bin" "$DL/w2_$t/big.bin"; done
  rm -rf "$DL"/w2_*
fi

# ---------------------------------------------------------------- W100K: scale of a no-change run
if want W100K && [[ $W100K == 1 ]]; then
  log "W100K: creating $((W100K_TOP * W100K_SUB * W100K_FILES)) files and their server copy (untimed)"
  N100=$("$PY" "$HERE/mkdata.py" "$DATA/w100k" "$W100K_TOP" "$W100K_SUB" "$W100K_FILES" "$W100K_SIZE")
  cp -a "$DATA/w100k" "$SRV/w100k_ours"
  cp -a "$DATA/w100k" "$SRV/w100k_lftp"
  chown -R "$OWNER" "$SRV/w100k_ours" "$SRV/w100k_lftp"
  save_task W100Kup "$DATA/w100k" /w100k_ours 1
  log "W100K upload, nothing changed ($N100 files)"
  "$PY" "$HERE/bench.py" run --out "$RESULTS" --logdir "$LOGS" --runs "$W100K_RUNS" --warmup 1 \
    --workload W100K --server vsftpd --srvpid "$VS_PID" --files "$N100" --count-in "$REPORTS/*.txt" \
    --case "lftp$RX_L" "" "$(lftp_cmd -R --delete "$DATA/w100k" w100k_lftp)" \
    --case "ours$RX_O" "" "$(ours W100Kup)" || FAILED=1
  check "W100K ours" "$DATA/w100k" "$SRV/w100k_ours"
  rm -rf "$SRV"/w100k_* "$DATA/w100k"
fi

# ---------------------------------------------------------------- BK: backup beside zip and 7z
if [[ ",$ONLY," == *",BK,"* ]]; then
  log "BK: run-backup-benchmark.sh"
  small=(ONLY=BK,UPD,TRACE)
  [[ ${SMALL:-0} == 1 ]] && small=(ONLY=BK,UPD RUNS=1 WARMUP=0 BIG_MB=16 W1_TOP=1 W1_SUB=2 W1_FILES=100)
  env "${small[@]}" RESULTS="${RESULTS%.tsv}.backup.tsv" SKIP_INSTALL=1 SKIP_BUILD=1 \
    "$HERE/run-backup-benchmark.sh" || FAILED=1
fi

log "checks (untimed): content and time stamps after the runs"
cat "$CHECKS"
log "results (whole-process figures, median of $RUNS runs after $WARMUP warm-up; raw: $RESULTS)"
"$PY" "$HERE/bench.py" table "$RESULTS" "$PROBES"
[[ $FAILED == 0 ]] || { echo "some runs or checks failed: see above and $LOGS (KEEP=1 keeps it)"; exit 1; }
