#!/usr/bin/env bash
# scripts/install-deps.sh on a machine that lacks packages: what apt prints goes
# to build/install.log, nothing to stdout, one line to stderr; a failing apt
# ends it with exit 1 and the log's end on stderr. apt-get, dpkg-query and
# sudo are stand-ins on PATH, so nothing is installed.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/clone/scripts" "$work/bin"
cp "$source_dir/scripts/install-deps.sh" "$work/clone/scripts/"
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
exit 1
STUB
cat >"$work/bin/apt-get" <<'STUB'
#!/bin/sh
for i in $(seq 1 700); do echo "Get:$i http://deb.example/debian bookworm/main amd64 package $i"; done
echo "E: stand-in failure" >&2
[ -z "${APT_FAILS:-}" ]
STUB
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin/"*

failed=0
check() { if eval "$2"; then echo "ok   $1"; else echo "FAIL $1"; failed=1; fi; }

PATH="$work/bin:$PATH" "$work/clone/scripts/install-deps.sh" >"$work/out" 2>"$work/err"
check "nothing on stdout" '[ ! -s "$work/out" ]'
check "one line on stderr, naming the log" \
  '[ "$(wc -l <"$work/err")" -eq 1 ] && grep -q "^installing g++ .*(log: build/install.log)$" "$work/err"'
check "apt's lines in the log" '[ "$(grep -c "^Get:" "$work/clone/build/install.log")" -eq 1400 ]'

status=0
APT_FAILS=1 PATH="$work/bin:$PATH" "$work/clone/scripts/install-deps.sh" >"$work/out" 2>"$work/err" || status=$?
check "a failing apt: exit 1" '[ "$status" -eq 1 ]'
check "a failing apt: nothing on stdout, the log's end on stderr" \
  '[ ! -s "$work/out" ] && grep -q "^install-deps: apt-get failed" "$work/err" && grep -q "stand-in failure" "$work/err"'
[ "$failed" -eq 0 ] && echo "install_quiet_test: passed" || { echo "install_quiet_test: failed"; exit 1; }
