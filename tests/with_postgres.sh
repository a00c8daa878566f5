#!/usr/bin/env bash
# Runs a command with a throw-away PostgreSQL cluster of its own (pg_virtualenv
# sets PGHOST, PGPORT, PGUSER, PGPASSWORD and PGDATABASE for it): its files and
# its socket are in temporary folders, even as root, so that many run at once.
set -eu
sockets=$(mktemp -d -t glowchain-pg.XXXXXX)
trap 'rm -rf "$sockets"' EXIT
[ "$(id -u)" = 0 ] && chown postgres:postgres "$sockets"
pg_virtualenv -t -c "--socketdir=$sockets" "$@"
