#!/usr/bin/env bash
# The documents hold: every command block of README.md, HACKING.md and docs/
# marked "sh runnable" runs and succeeds, and both manual pages render without
# a warning, and README.md and the manual pages name the day's run as it is.
#   docs_check.sh SOURCE_DIR BUILD_DIR
# The blocks run from a copy of the tree made of links, whose build/ is
# BUILD_DIR, with a home and XDG folders of their own: they see the tree as a
# reader who built it does, and touch no one's files.
set -u
src=$1
build=$2
work=$(mktemp -d -t glowchain-docs.XXXXXX)
trap 'rm -rf "$work"' EXIT
tree=$work/tree
mkdir -p "$tree" "$work/home"
for entry in "$src"/* "$src"/.[!.]*; do
  [ -e "$entry" ] || continue
  name=$(basename "$entry")
  case $name in build|build-*|.git) continue ;; esac
  ln -s "$entry" "$tree/$name"
done
ln -s "$build" "$tree/build"
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config
export SDL_AUDIODRIVER=dummy

failed=0
blocks=0
# Writes each runnable block of file $1 to $work/blocks/N with its first line
# number in $work/blocks/N.line.
extract() {
  rm -rf "$work/blocks"
  mkdir -p "$work/blocks"
  awk -v dir="$work/blocks" '
    /^```sh runnable[ \t]*$/ { n++; inside = 1; print NR + 1 > (dir "/" n ".line"); close(dir "/" n ".line"); next }
    inside && /^```[ \t]*$/ { inside = 0; close(dir "/" n); next }
    inside { print > (dir "/" n) }
    END { if (inside) { print "unclosed block" > "/dev/stderr"; exit 1 } }
  ' "$1"
}
for doc in "$src/README.md" "$src/HACKING.md" "$src"/docs/*.md; do
  [ -f "$doc" ] || continue
  if ! extract "$doc"; then
    echo "docs_check: ${doc#"$src"/}: a runnable block is not closed"
    failed=1
    continue
  fi
  for block in "$work"/blocks/*; do
    case $block in *.line|*'*') continue ;; esac
    blocks=$((blocks + 1))
    where="${doc#"$src"/}:$(cat "$block.line")"
    if ! out=$(cd "$tree" && timeout 300 bash -euo pipefail "$block" 2>&1); then
      echo "docs_check: FAILED $where"
      sed 's/^/  | /' "$block"
      echo "$out" | tail -n 20 | sed 's/^/  > /'
      failed=1
    else
      echo "docs_check: ran $where"
    fi
  done
done
if [ "$blocks" = 0 ]; then
  echo "docs_check: no runnable block found"
  failed=1
fi

# Every link from one document to a file of the tree leads to one.
for doc in "$src/README.md" "$src/HACKING.md" "$src"/docs/*.md; do
  [ -f "$doc" ] || continue
  for target in $(grep -o '](\([^)#: ]*\))' "$doc" | sed 's/^](//; s/)$//'); do
    [ -n "$target" ] || continue
    if [ ! -e "$(dirname "$doc")/$target" ]; then
      echo "docs_check: ${doc#"$src"/} links to $target, which is not there"
      failed=1
    fi
  done
done

# The manual pages as man shows them: no troff warning, the sections a reader looks for.
for page in "$build/packaging/glowchain.6" "$build/packaging/glowchain-board.8"; do
  if ! warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || [ -n "$warnings" ]; then
    echo "docs_check: ${page##*/} does not render cleanly: $warnings"
    failed=1
    continue
  fi
  text=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES; do
    if ! grep -q "^$section" <<<"$text"; then
      echo "docs_check: ${page##*/} has no $section section"
      failed=1
    fi
  done
done
# The day's run as a player and an operator find it: its keys, its lines, the
# live mark and the limits of what it prevents.
says() {  # FILE-LABEL TEXT PHRASE...
  local label=$1 text=$2
  shift 2
  for phrase in "$@"; do
    if ! grep -qF -- "$phrase" <<<"$text"; then
      echo "docs_check: $label does not say \"$phrase\""
      failed=1
    fi
  done
}
flat() { tr -s ' \n' '  ' <<<"$1"; }
readme=$(flat "$(cat "$src/README.md")")
says README.md "$readme" "--daily" "Daily run (Y)" "daily: DAY ranked from URL" "daily: DAY practice from URL" \
  "not reached (REASON)" "practice: your ranked run of today is done" "live" "slower than real time" \
  "second identity"
game=$(flat "$(MANWIDTH=2000 man -l "$build/packaging/glowchain.6" 2>/dev/null)")
says glowchain.6 "$game" "--daily" "Daily run (Y)" "daily: DAY ranked from URL" "daily: DAY practice from URL" \
  "not reached (REASON)" "practice: your ranked run of today is done" "live mark" "slower than real time"
board=$(flat "$(MANWIDTH=2000 man -l "$build/packaging/glowchain-board.8" 2>/dev/null)")
says glowchain-board.8 "$board" "POST /api/daily/start" "ranked attempt" "live" "slower-than-real-time" \
  "--ranked-live-only" "second identity" "glowchain_board_answers_waiting"
exit $failed
