#!/usr/bin/env bash
# Runs a command in a network namespace of its own that has only loopback: the
# ports a test listens on and the X server's abstract socket are its own while
# many tests run at once. Where no namespace can be made (not root, no unshare
# or ip), the command runs in the machine's own network.
set -u
if [ "${GLOWCHAIN_OWN_NET:-}" = inside ]; then
  unset GLOWCHAIN_OWN_NET
  ip link set lo up || exit 1
  exec "$@"
fi
if command -v ip >/dev/null 2>&1 && unshare --net true 2>/dev/null; then
  GLOWCHAIN_OWN_NET=inside exec unshare --net -- "$0" "$@"
fi
exec "$@"
