# shellcheck shell=bash
# Shared helpers of the FTP test-fixture scripts. Source it; do not run it.
# Every server listens on 127.0.0.1 only. Nothing here touches system services.
#
# Environment (all optional):
#   QUILLAV_FTP_PREFIX  where install.sh unpacked the servers  (default /opt/quillav-ftp-fixtures)
#   FTP_PORT            control port                             (default per server, 22210..)
#   FTP_PASV_MIN/MAX    passive port range                       (default per server, 31000..)
#   FTP_STATE           runtime folder: config, pid, log, cert   (default /tmp/quillav-ftp-<port>-<server>)
#   FTP_DATA            folder served as the user's root        (default $FTP_STATE/data)
#   FTP_DATA_RESET      1: empty $FTP_STATE/data before starting (only that folder, never a given FTP_DATA)
#   FTP_USER/FTP_PASS   login                                    (default ftptest / ftptest-pw)
#   FTP_TLS             off | explicit (AUTH TLS offered) | required      (default explicit)
#   FTP_START_TIMEOUT   seconds to wait for the 220 greeting     (default 10)
#   FTP_CERT_DIR        where the self-signed cert is made once  (default $QUILLAV_FTP_PREFIX/cert,
#                       for a user other than root $FTP_STATE/cert-cache)

# shellcheck disable=SC2034  # used by the scripts that source this file
FTP_FIXTURE_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
QUILLAV_FTP_PREFIX=${QUILLAV_FTP_PREFIX:-/opt/quillav-ftp-fixtures}
FTP_USER=${FTP_USER:-ftptest}
FTP_PASS=${FTP_PASS:-ftptest-pw}
FTP_TLS=${FTP_TLS:-explicit}
FTP_START_TIMEOUT=${FTP_START_TIMEOUT:-10}
# serialises user and certificate creation when several fixtures start at once
FTP_LOCK_FILE=/tmp/quillav-ftp-fixtures-$(id -u).lock

fail() { echo "$FTP_NAME: $*" >&2; exit 1; }

# fixture_init NAME DEFAULT_PORT DEFAULT_PASV_MIN PROCESS_PATTERN
# PROCESS_PATTERN is matched against a pid's command line before it is ever killed, so that a
# stale pid file cannot make stop.sh kill an unrelated process that got the same pid.
fixture_init() {
  FTP_NAME=$1
  FTP_PORT=${FTP_PORT:-$2}
  FTP_PASV_MIN=${FTP_PASV_MIN:-$3}
  FTP_PASV_MAX=${FTP_PASV_MAX:-$((FTP_PASV_MIN + 49))}
  FTP_PROCESS_PATTERN=$4
  FTP_STATE=${FTP_STATE:-/tmp/quillav-ftp-$FTP_PORT-$FTP_NAME}
  FTP_DATA=${FTP_DATA:-$FTP_STATE/data}
  FTP_PIDFILE=$FTP_STATE/server.pid
  FTP_LOG=$FTP_STATE/server.log
  case $FTP_TLS in off | explicit | required) ;; *) fail "FTP_TLS must be off|explicit|required" ;; esac
  mkdir -p "$FTP_STATE"
  # the default lives in /tmp: refuse a folder someone else planted there
  if [ -L "$FTP_STATE" ] || [ ! -O "$FTP_STATE" ]; then
    fail "$FTP_STATE is a symlink or not owned by $(id -un)"
  fi
  chmod 755 "$FTP_STATE"
}

is_root() { [ "$(id -u)" = 0 ]; }
require_root() { is_root || fail "must run as root (the server switches to user $FTP_USER)"; }

server_binary() {
  local bin=$QUILLAV_FTP_PREFIX/usr/sbin/$1
  [ -x "$bin" ] || fail "$bin missing: run scripts/ftp-fixtures/install.sh"
  echo "$bin"
}

# Stops a server that an earlier run left on this state folder, empties the served folder when
# asked to, and makes sure the port is free.
prepare_start() {
  fixture_stop
  if [ "${FTP_DATA_RESET:-0}" = 1 ]; then
    [ "$FTP_DATA" = "$FTP_STATE/data" ] || fail "FTP_DATA_RESET only empties \$FTP_STATE/data"
    rm -rf "$FTP_DATA"
  fi
  mkdir -p "$FTP_DATA"
  if ! port_free "$FTP_PORT"; then
    ss -ltnp "sport = :$FTP_PORT" >&2 2>/dev/null || true
    fail "port $FTP_PORT is in use by a process this state folder did not start"
  fi
}

# The local system user the servers switch to for sessions; pyftpdlib drops to it as well.
ensure_user() {
  (
    flock 9
    if ! id -u "$FTP_USER" >/dev/null 2>&1; then
      useradd --system --no-create-home --home-dir "$QUILLAV_FTP_PREFIX/home" \
        --shell /usr/sbin/nologin "$FTP_USER"
    fi
    # vsftpd changes into the user's home before its local_root and refuses the log-in when
    # that fails, so the home must exist, whoever created the user
    local home
    home=$(getent passwd "$FTP_USER" | cut -d: -f6)
    if [ -n "$home" ] && [ ! -d "$home" ]; then
      mkdir -p "$home" && chmod 755 "$home"
    fi
    # SHA-512 crypt: far quicker to check per login than the yescrypt default of Debian 12
    echo "$FTP_USER:$FTP_PASS" | chpasswd -c SHA512
  ) 9>"$FTP_LOCK_FILE"
  FTP_UID=$(id -u "$FTP_USER")
  FTP_GID=$(id -g "$FTP_USER")
  chown "$FTP_UID:$FTP_GID" "$FTP_DATA"
  # mktemp -d makes 0700 folders: every parent of $FTP_DATA needs o+x for the session user
  if ! runuser -u "$FTP_USER" -- test -w "$FTP_DATA" -a -x "$FTP_DATA"; then
    fail "user $FTP_USER cannot reach $FTP_DATA (chmod o+x its parent folders)"
  fi
}

# Self-signed RSA certificate for 127.0.0.1, made once in $FTP_CERT_DIR (key generation takes up
# to 1.5 s) and copied into $FTP_STATE as cert.pem, key.pem and combined.pem.
make_cert() {
  local dir=${FTP_CERT_DIR:-$QUILLAV_FTP_PREFIX/cert}
  is_root || dir=${FTP_CERT_DIR:-$FTP_STATE/cert-cache}
  mkdir -p "$dir"
  (
    flock 9
    if [ ! -s "$dir/combined.pem" ]; then
      openssl req -x509 -newkey rsa:2048 -nodes -days 3650 \
        -keyout "$dir/key.pem" -out "$dir/cert.pem" \
        -subj "/CN=127.0.0.1" -addext "subjectAltName=IP:127.0.0.1,DNS:localhost" 2>/dev/null
      cat "$dir/cert.pem" "$dir/key.pem" >"$dir/combined.pem"
      chmod 600 "$dir/key.pem" "$dir/combined.pem"
    fi
  ) 9>"$FTP_LOCK_FILE"
  install -m 644 "$dir/cert.pem" "$FTP_STATE/cert.pem"
  install -m 600 "$dir/key.pem" "$FTP_STATE/key.pem"
  install -m 600 "$dir/combined.pem" "$FTP_STATE/combined.pem"
}

# A pid that still runs (a zombie whose parent does not reap it counts as gone).
alive() { [ -r "/proc/$1/status" ] && ! grep -q '^State:[[:space:]]*Z' "/proc/$1/status" 2>/dev/null; }

port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# launch_server COMMAND...: runs the server in the foreground of its own session, writes its pid
# and waits for the greeting. A server that does not come up is stopped again, so a failed start
# leaves nothing running.
launch_server() {
  : >"$FTP_LOG"
  local t0
  t0=$(date +%s%N)
  echo "$*" >"$FTP_STATE/command"
  setsid "$@" >>"$FTP_LOG" 2>&1 </dev/null &
  echo $! >"$FTP_PIDFILE"
  if ! wait_ready "$t0"; then
    fixture_stop
    exit 1
  fi
}

# Waits until the server sends its 220 greeting; prints the time it took.
wait_ready() {
  local t0=$1 line pid deadline=$(($(date +%s) + FTP_START_TIMEOUT))
  pid=$(cat "$FTP_PIDFILE")
  while [ "$(date +%s)" -le "$deadline" ]; do
    line=$( (exec 3<>"/dev/tcp/127.0.0.1/$FTP_PORT" && read -r -t 2 l <&3 && echo "$l") 2>/dev/null) || true
    case $line in 220*)
      echo "$FTP_NAME ready on 127.0.0.1:$FTP_PORT pid $pid in $((($(date +%s%N) - t0) / 1000000)) ms (state $FTP_STATE)"
      return 0
      ;;
    esac
    if ! alive "$pid"; then
      local status=0
      wait "$pid" 2>/dev/null || status=$?
      echo "$FTP_NAME exited during start with status $status (command: $(cat "$FTP_STATE/command"))" >&2
      break
    fi
    sleep 0.02
  done
  echo "$FTP_NAME did not greet on 127.0.0.1:$FTP_PORT (waited up to ${FTP_START_TIMEOUT}s); tail of $FTP_LOG:" >&2
  if [ -s "$FTP_LOG" ]; then tail -n 30 "$FTP_LOG" >&2; else echo "(empty)" >&2; fi
  return 1
}

# All descendants of a pid (a forking server's sessions and their helpers), deepest first.
descendants() {
  local child
  for child in $(pgrep -P "$1" 2>/dev/null); do
    descendants "$child"
    echo "$child"
  done
}

# Stops the server named in the pid file, with its session processes, if the pid still is that
# server; then waits until the port is closed.
fixture_stop() {
  local pid pids
  [ -s "$FTP_PIDFILE" ] || return 0
  pid=$(cat "$FTP_PIDFILE")
  rm -f "$FTP_PIDFILE"
  alive "$pid" || return 0
  tr '\0' ' ' <"/proc/$pid/cmdline" | grep -q -- "$FTP_PROCESS_PATTERN" || return 0
  pids="$(descendants "$pid") $pid"
  # shellcheck disable=SC2086  # a list of pids
  kill $pids 2>/dev/null
  for _ in $(seq 1 100); do
    alive "$pid" || break
    sleep 0.05
  done
  # shellcheck disable=SC2086
  alive "$pid" && kill -9 $pids 2>/dev/null
  echo "$FTP_NAME stopped (pid $pid)"
  for _ in $(seq 1 100); do
    port_free "$FTP_PORT" && return 0
    sleep 0.05
  done
  echo "$FTP_NAME: port $FTP_PORT still answers after stop" >&2
  return 1
}
