#!/usr/bin/env bash
# Runs a command under a private Xvfb on a free display number; the server is
# stopped afterwards, also when the command fails or is interrupted.
set -u

display=""
for n in $(seq 90 190); do
  if [ ! -e "/tmp/.X${n}-lock" ] && [ ! -e "/tmp/.X11-unix/X${n}" ]; then display=$n; break; fi
done
if [ -z "$display" ]; then echo "with_xvfb: no free display number"; exit 1; fi

Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null; wait $xvfb_pid 2>/dev/null' EXIT INT TERM

export DISPLAY=":$display"
for _ in $(seq 1 100); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
if ! xdpyinfo >/dev/null 2>&1; then echo "with_xvfb: Xvfb did not start on :$display"; exit 1; fi

"$@"
