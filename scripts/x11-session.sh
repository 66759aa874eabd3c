# Sourced by scripts/test.sh (bash): a virtual X server (Xvfb) with the openbox
# window manager for the tests of label x11, proven to manage windows before
# any test runs.
#
#   x11_start <folder>  starts both; on success DISPLAY and XDG_RUNTIME_DIR are
#                       exported and X11_PIDS holds the processes to end. On
#                       failure it says which step failed, shows the programs'
#                       own output and returns 1.
#   x11_stop            ends what x11_start started.
#
# What went wrong before, on a busy machine (11 runs in 408 here, each time
# with every x11 test failing):
#  * Xvfb resets itself whenever its last client leaves, and refuses
#    connections meanwhile: the first readiness check was that last client, so
#    openbox, started right after it, could fail to open the display and end
#    at once. Hence -noreset.
#  * A window mapped while openbox is still starting (after it announced itself
#    with _NET_SUPPORTING_WM_CHECK) can wait in openbox's own event queue until
#    some further event wakes it up. So the window manager counts as ready only
#    once a probe window of its own (xev, from x11-utils) is listed in the root
#    window's _NET_CLIENT_LIST; while waiting, a property change on the root
#    window wakes openbox up.
# Openbox runs with configuration and cache folders of its own under <folder>
# (the system's default rc.xml, no session manager), so that neither the
# user's settings nor a first start in an empty home change what the tests see.
# A window manager that dies or does not manage the probe is started once more.
# Every wait ends after VLN_X11_DEADLINE seconds (default 90).

X11_PIDS=()

# Runs "$@" every 0.1 s until it succeeds (0), the process $1 ends (2) or the
# deadline passes (1).
_x11_wait() {
  local pid=$1
  shift
  local end=$((SECONDS + ${VLN_X11_DEADLINE:-90}))
  until "$@" >/dev/null 2>&1; do
    kill -0 "$pid" 2>/dev/null || return 2
    [ "$SECONDS" -ge "$end" ] && return 1
    sleep 0.1
  done
  return 0
}

_x11_show() {
  local f
  for f in "$@"; do
    echo "---- $f" >&2
    if [ -s "$f" ]; then cat "$f" >&2; else echo "(empty)" >&2; fi
  done
}

# The server of display number $1 is ours (process $2: its lock file names it)
# and accepts connections.
_x11_own_server() {
  [ "$(tr -d ' \n' <"/tmp/.X$1-lock" 2>/dev/null)" = "$2" ] && xdpyinfo -display ":$1" >/dev/null 2>&1
}

_x11_wm_announced() {
  xprop -display "$1" -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# The probe window's id, as a number.
_x11_probe_id() {
  local id
  id=$(xwininfo -display "$1" -name "$2" 2>/dev/null | sed -n 's/.*Window id: \(0x[0-9a-fA-F]*\).*/\1/p')
  [ -n "$id" ] && echo $((id))
}

_x11_lists() {  # display, window id (number): the id is in _NET_CLIENT_LIST
  local w
  for w in $(xprop -display "$1" -root _NET_CLIENT_LIST 2>/dev/null | grep -o '0x[0-9a-fA-F]*'); do
    [ $((w)) -eq "$2" ] && return 0
  done
  return 1
}

_x11_probe_managed() {  # display, probe name
  local id
  id=$(_x11_probe_id "$1" "$2") && _x11_lists "$1" "$id" && return 0
  # Wake the window manager up: an event on the root window, which it watches.
  xprop -display "$1" -root -f _VLN_X11_PROBE 32c -set _VLN_X11_PROBE "$SECONDS" 2>/dev/null
  return 1
}

x11_start() {
  local dir=$1 n xvfb wm probe attempt why=""
  mkdir -p "$dir/runtime" && chmod 700 "$dir/runtime"

  # 1. Xvfb on the first free display from :90 (another test run may take the
  #    same number at the same moment: then the next one).
  n=90
  for _ in $(seq 20); do
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$dir/xvfb.log" 2>&1 &
    xvfb=$!
    if _x11_wait "$xvfb" _x11_own_server "$n" "$xvfb"; then
      X11_PIDS+=("$xvfb")
      break
    fi
    if ! kill -0 "$xvfb" 2>/dev/null && grep -qE 'already active|already running' "$dir/xvfb.log"; then
      n=$((n + 1))
      xvfb=""
      continue
    fi
    if kill "$xvfb" 2>/dev/null; then
      echo "x11 step failed: the virtual X server (Xvfb :$n) did not accept connections within ${VLN_X11_DEADLINE:-90} s." >&2
    else
      echo "x11 step failed: the virtual X server (Xvfb :$n) ended at its start." >&2
    fi
    _x11_show "$dir/xvfb.log"
    return 1
  done
  if [ -z "$xvfb" ]; then
    echo "x11 step failed: no free display number for Xvfb (from :90 on)." >&2
    return 1
  fi

  # 2. Openbox, proven to manage a window; started once more when it cannot.
  for attempt in 1 2; do
    mkdir -p "$dir/openbox/config" "$dir/openbox/cache"
    env -u SESSION_MANAGER DISPLAY=":$n" XDG_RUNTIME_DIR="$dir/runtime" \
      XDG_CONFIG_HOME="$dir/openbox/config" XDG_CACHE_HOME="$dir/openbox/cache" \
      openbox --sm-disable >"$dir/openbox-$attempt.log" 2>&1 &
    wm=$!
    probe=""
    if ! _x11_wait "$wm" _x11_wm_announced ":$n"; then
      kill -0 "$wm" 2>/dev/null && why="openbox did not announce itself (_NET_SUPPORTING_WM_CHECK) within ${VLN_X11_DEADLINE:-90} s" \
                                 || why="openbox ended before it announced itself"
    else
      xev -display ":$n" -name vln-x11-probe >/dev/null 2>&1 &
      probe=$!
      if _x11_wait "$wm" _x11_probe_managed ":$n" vln-x11-probe; then
        kill "$probe" 2>/dev/null
        wait "$probe" 2>/dev/null
        X11_PIDS+=("$wm")
        [ "$attempt" -gt 1 ] && { echo "x11: openbox managed windows at its second start; its first start:" >&2; _x11_show "$dir/openbox-1.log"; }
        export DISPLAY=":$n" XDG_RUNTIME_DIR="$dir/runtime"
        return 0
      fi
      if ! kill -0 "$wm" 2>/dev/null; then
        why="openbox ended before it managed the probe window"
      elif [ -z "$(_x11_probe_id ":$n" vln-x11-probe)" ]; then
        why="the probe window (xev) did not appear within ${VLN_X11_DEADLINE:-90} s"
      else
        why="openbox did not manage the probe window (not in _NET_CLIENT_LIST) within ${VLN_X11_DEADLINE:-90} s"
      fi
      kill "$probe" 2>/dev/null
      wait "$probe" 2>/dev/null
    fi
    kill "$wm" 2>/dev/null
    wait "$wm" 2>/dev/null
    echo "x11: $why (start $attempt of 2)." >&2
  done
  echo "x11 step failed: the window manager does not manage windows: $why." >&2
  echo "Root window properties:" >&2
  xprop -display ":$n" -root _NET_SUPPORTING_WM_CHECK _NET_CLIENT_LIST >&2 2>&1
  _x11_show "$dir/openbox-1.log" "$dir/openbox-2.log" "$dir/openbox/cache/openbox/openbox.log" "$dir/xvfb.log"
  return 1
}

x11_stop() {
  local pid
  for pid in "${X11_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${X11_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  X11_PIDS=()
}
