#!/usr/bin/env bash
# Runs a command under a private Xvfb; the server is stopped afterwards, also
# when the command fails or is interrupted. Many may start at once: Xvfb's own
# lock file claims a display number, and a server that finds its number taken
# exits, so the next number is tried.
set -u

xvfb_pid=""
log=$(mktemp -t glowchain-xvfb.XXXXXX)
trap '[ -n "$xvfb_pid" ] && { kill $xvfb_pid 2>/dev/null; wait $xvfb_pid 2>/dev/null; }; rm -f "$log"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Numbers well above the ones desktop sessions and other scripts take; a
# random start keeps runs that begin together from trying the same numbers.
first=$((300 + RANDOM % 600))
display=""
for n in $(seq "$first" 999) $(seq 300 $((first - 1))); do
  [ -e "/tmp/.X${n}-lock" ] && continue
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$log" 2>&1 &
  xvfb_pid=$!
  # Ours once the lock file names our server; a server that lost the number
  # to another ends at once.
  for _ in $(seq 1 300); do
    kill -0 "$xvfb_pid" 2>/dev/null || break
    [ "$(tr -d ' \n' 2>/dev/null <"/tmp/.X${n}-lock")" = "$xvfb_pid" ] && { display=$n; break; }
    sleep 0.05
  done
  [ -n "$display" ] && break
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
done
if [ -z "$display" ]; then echo "with_xvfb: no free display number"; exit 1; fi

export DISPLAY=":$display"
for _ in $(seq 1 300); do
  xdpyinfo >/dev/null 2>&1 && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
if ! xdpyinfo >/dev/null 2>&1; then
  echo "with_xvfb: Xvfb did not start on :$display"
  cat "$log"
  kill -0 "$xvfb_pid" 2>/dev/null || { wait "$xvfb_pid"; echo "with_xvfb: Xvfb ended with status $?"; xvfb_pid=""; }
  exit 1
fi

"$@"
