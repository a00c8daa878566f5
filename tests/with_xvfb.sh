#!/usr/bin/env bash
# Runs a command under a private Xvfb; the server is stopped afterwards, also
# when the command fails or is interrupted. Many may start at once: Xvfb's own
# lock file claims a display number, and a server that finds its number taken
# exits, so the next number is tried.
set -u

xvfb_pid=""
xvfb_start=""
log=$(mktemp -t glowchain-xvfb.XXXXXX)
# The state and start time of process $xvfb_pid ("" when there is none).
state() { [ -n "$xvfb_pid" ] && cut -d' ' -f"$1" "/proc/$xvfb_pid/stat" 2>/dev/null; }
# Whether our server still runs. The shell reaps a child that ends, and its pid
# may soon be another process's: its start time tells them apart, so that a
# signal meant for our server reaches no one else.
running() { [ -n "$xvfb_start" ] && [ "$(state 22)" = "$xvfb_start" ] && [ "$(state 3)" != Z ]; }
stop() { running && kill "$xvfb_pid" 2>/dev/null; [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null; xvfb_pid=""; }
trap 'stop; rm -f "$log"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
# Waits for an ended server and says how it ended.
ended() {
  wait "$xvfb_pid" 2>/dev/null
  echo "with_xvfb: Xvfb on :$1 ended with status $? before it was ready"
  cat "$log"
  xvfb_pid=""
  xvfb_start=""
}

# Numbers well above the ones desktop sessions and other scripts take; a
# random start keeps runs that begin together from trying the same numbers.
first=$((300 + RANDOM % 600))
display=""
for n in $(seq "$first" 999) $(seq 300 $((first - 1))); do
  [ -e "/tmp/.X${n}-lock" ] && continue
  # -noreset: by default the server starts over each time its last client
  # goes (a probe below, a tool of the test's, a game between two games), and
  # a loaded machine's restart refuses whoever connects meanwhile.
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$log" 2>&1 &
  xvfb_pid=$!
  xvfb_start=$(state 22)
  # Ours once the lock file names our server; a server that lost the number
  # to another ends at once.
  for _ in $(seq 1 300); do
    running || break
    [ "$(tr -d ' \n' 2>/dev/null <"/tmp/.X${n}-lock")" = "$xvfb_pid" ] && { display=$n; break; }
    sleep 0.05
  done
  if [ -n "$display" ]; then
    export DISPLAY=":$display"
    answered=""
    for _ in $(seq 1 300); do
      xdpyinfo >/dev/null 2>&1 && running && { answered=1; break; }
      running || break
      sleep 0.1
    done
    [ -n "$answered" ] && break
    # Our server, gone before the command starts: said, and another number tried.
    if running; then echo "with_xvfb: Xvfb did not answer on :$display"; cat "$log"; exit 1; fi
    ended "$display"
    display=""
    continue
  fi
  stop
done
if [ -z "$display" ]; then echo "with_xvfb: no free display number"; exit 1; fi

"$@"
