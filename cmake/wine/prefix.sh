#!/bin/sh
# The wine prefix the Windows tests run in, fresh for every run of the tests.
#   prefix.sh start STATE   makes a prefix in a temporary folder and writes its path to STATE
#   prefix.sh stop STATE    stops its wine server and removes it
# Headless and repeatable: a 32-bit prefix, wine's null graphics driver (real windows
# without a display), no crash dialog (a crash prints a backtrace and the test fails
# instead of hanging), and a wine server started apart from the test's output.
set -u
action=$1
state=$2

quiet() { "$@" </dev/null >/dev/null 2>&1; }

use() {
  export WINEPREFIX="$1" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
}

stop() {
  old=$(cat "$state" 2>/dev/null) || return 0
  rm -f "$state"
  [ -n "$old" ] && [ -d "$old" ] || return 0
  use "$old"
  quiet wineserver -k
  quiet wineserver -w
  rm -rf "$old"
}

case "$action" in
  start)
    stop
    mkdir -p "$(dirname "$state")"
    dir=$(mktemp -d "${TMPDIR:-/tmp}/ombrix-wine.XXXXXX") || exit 1
    use "$dir"
    if ! quiet wineboot -i; then
      echo "wine: cannot prepare a prefix in $dir" >&2
      rm -rf "$dir"
      exit 1
    fi
    quiet wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f
    quiet wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
    # The driver is read when the server starts the desktop: restart it, and keep it
    # running between the test programs (each then starts in a tenth of a second).
    quiet wineserver -k
    quiet wineserver -w
    quiet wineserver -p60
    echo "$dir" >"$state"
    echo "wine prefix $dir"
    ;;
  stop)
    stop
    ;;
  *)
    echo "usage: prefix.sh start|stop STATE" >&2
    exit 2
    ;;
esac
