#!/bin/sh
# The wine prefix the Windows tests run in, fresh for every run of the tests.
#   prefix.sh start STATE   makes a prefix in a temporary folder and writes its path to STATE
#   prefix.sh stop STATE    stops its wine server and removes it
# Headless and repeatable: a 32-bit prefix, wine's null graphics driver (real windows
# without a display), no crash debugger (a crash ends the program with a non-zero status
# instead of hanging or racing a debugger), and a wine server started apart from the
# test's output.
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
    # No debugger for a crash: the program prints wine's one line on the fault ("wine:
    # Unhandled page fault on read access to ... at address ...") and ends itself with
    # the exception's code. The debugger wine starts by default attaches on the side and
    # kills the program when it has printed its backtrace, and on a busy machine that
    # kill could come first, with status 0: a crash that passed. For a backtrace, run
    # the program under winedbg by hand.
    if ! quiet wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d '' /f; then
      echo "wine: cannot turn off the crash debugger in $dir" >&2
      rm -rf "$dir"
      exit 1
    fi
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
