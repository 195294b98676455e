#!/usr/bin/env bash
# ddhost serve stopped by SIGTERM at random moments: while it builds the
# device and binds its sockets, idle, and with a client uploading. Every trial
# must end with exit code 0, the closing line, and nothing on stderr (no
# sanitizer report either).
#
# The moment is drawn from 0 to 200 ms after serve holds SIGTERM (read from
# /proc/PID/status), which is the first thing it does, before it builds the
# device. Before that, while the dynamic loader relocates the program (a
# sanitizer build takes a few hundred milliseconds there) and the command line
# is parsed, a signal ends ddhost as it ends any program.
#
#   tests/serve_sigterm_test.sh PATH_TO_DDHOST [TRIALS]
set -uo pipefail
ddhost=$1
trials=${2:-40}
parallel=8  # trials at a time: the whole run stays within a few seconds
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT

# True when the process holds SIGTERM (signal 15: bit 14 of SigBlk).
holds_sigterm() {
  local key value
  while read -r key value; do
    [[ $key == SigBlk: ]] && (((16#$value & 16#4000) != 0)) && return 0
  done <"/proc/$1/status" 2>/dev/null
  return 1
}

# Waits until the process is ddhost (bash's child holds SIGTERM for a moment
# before it runs the program) and holds SIGTERM; false if it ended first.
wait_held() {
  local first deadline=$((SECONDS + 20))
  while kill -0 "$1" 2>/dev/null && ((SECONDS < deadline)); do
    first=
    IFS= read -r -d '' first <"/proc/$1/cmdline" 2>/dev/null
    [[ $first == "$ddhost" ]] && holds_sigterm "$1" && return 0
  done
  return 1
}

# The port from the first line in $1, once it is there (20 s at most).
wait_port() {
  local line
  for ((i = 0; i < 2000; i++)); do
    IFS= read -r line <"$1" 2>/dev/null
    if [[ $line =~ hart-ip://127\.0\.0\.1:([0-9]+) ]]; then
      echo "${BASH_REMATCH[1]}"
      return 0
    fi
    sleep 0.01
  done
  return 1
}

random_delay() { printf '0.%03d' $((RANDOM % 201)); }

# One trial: n, and "start" (the signal while it starts or idles) or "load"
# (the signal while a client uploads). Writes its outcome to $work/n.result.
trial() {
  local n=$1 kind=$2 out=$work/$1.out err=$work/$1.err
  "$ddhost" serve --hart-ip 0 >"$out" 2>"$err" &
  local server=$! client=
  if ! wait_held "$server"; then
    kill -KILL "$server" 2>/dev/null
    echo "$n $kind FAILED: ddhost never held SIGTERM" >"$work/$n.result"
    return
  fi
  if [[ $kind == load ]]; then
    local port
    if ! port=$(wait_port "$out"); then
      kill -KILL "$server"
      echo "$n $kind FAILED: no port named" >"$work/$n.result"
      return
    fi
    "$ddhost" connect "hart-ip://127.0.0.1:$port" >/dev/null 2>&1 &
    client=$!
  fi
  sleep "$(random_delay)"
  kill -TERM "$server"
  wait "$server"
  local code=$?
  [[ -n $client ]] && { kill "$client" 2>/dev/null; wait "$client" 2>/dev/null; }
  local last
  last=$(tail -n 1 "$out")
  if [[ $code == 0 && $last == "serving ended by SIGTERM" && ! -s $err ]]; then
    echo "$n $kind ok" >"$work/$n.result"
  else
    {
      echo "$n $kind FAILED: exit code $code, last line: ${last:-none}"
      sed 's/^/  stderr: /' "$err" | head -20
    } >"$work/$n.result"
  fi
}

for ((n = 1; n <= trials; n++)); do
  kind=start
  ((n % 3 == 0)) && kind=load
  trial "$n" "$kind" &
  ((n % parallel == 0)) && wait
done
wait

failed=0
for ((n = 1; n <= trials; n++)); do
  result=$(cat "$work/$n.result" 2>/dev/null || echo "$n FAILED: no result")
  [[ $result == *FAILED* ]] && { echo "$result"; failed=$((failed + 1)); }
done
echo "$trials trials: $((trials - failed)) stopped cleanly, $failed failed"
((failed == 0))
