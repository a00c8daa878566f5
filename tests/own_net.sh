#!/usr/bin/env bash
# Runs a command in a network namespace of its own that leads nowhere else: the
# ports a test listens on and the X server's abstract socket are its own while
# many tests run at once. Where no namespace can be made (not root, no unshare
# or ip), the command runs in the machine's own network.
set -u
if [ "${GLOWCHAIN_OWN_NET:-}" = inside ]; then
  unset GLOWCHAIN_OWN_NET
  ip link set lo up || exit 1
  # A link besides loopback, up, with an address that leads nowhere (the tests
  # take 192.0.2.1 for another machine): the board's tests reach it as a client
  # from outside loopback, and Chromium counts loopback alone as offline.
  ip link add glow0 type veth peer name glow1 && ip addr add 192.0.2.2/24 dev glow0 &&
    ip link set glow1 up && ip link set glow0 up || exit 1
  exec "$@"
fi
if command -v ip >/dev/null 2>&1 && unshare --net true 2>/dev/null; then
  GLOWCHAIN_OWN_NET=inside exec unshare --net -- "$0" "$@"
fi
exec "$@"
