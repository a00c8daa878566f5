#!/usr/bin/env bash
# Runs a command in a network namespace of its own that leads nowhere else: the
# ports a test listens on and the X server's abstract socket are its own while
# many tests run at once. Where no such namespace can be made (not root, no
# unshare, ip or veth links), the command runs in the machine's own network.
set -u
# Loopback, and a link besides it, up, with an address that leads nowhere (the
# tests take 192.0.2.1 for another machine): the board's tests reach it as a
# client from outside loopback, and Chromium counts loopback alone as offline.
links='ip link set lo up && ip link add glow0 type veth peer name glow1 &&
  ip addr add 192.0.2.2/24 dev glow0 && ip link set glow1 up && ip link set glow0 up'
if [ "${GLOWCHAIN_OWN_NET:-}" = inside ]; then
  unset GLOWCHAIN_OWN_NET
  sh -c "$links" || exit 1
  exec "$@"
fi
if command -v ip >/dev/null 2>&1 && unshare --net sh -c "$links" 2>/dev/null; then
  GLOWCHAIN_OWN_NET=inside exec unshare --net -- "$0" "$@"
fi
exec "$@"
