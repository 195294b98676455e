#!/usr/bin/env bash
# ddhost serve stopped by SIGTERM at random moments: while it starts (the
# device built, the sockets bound), idle, and with a client uploading. Every
# trial must end with exit code 0, the closing line, and nothing on stderr (no
# sanitizer report either).
#
# A moment is drawn from 0 to 200 ms after the process has become ddhost.
# Before serve's own code runs (the dynamic loader, the command line parsed)
# the signal can only end the process as it ends any other: a trial whose
# signal comes while ddhost does not hold SIGTERM yet (read from
# /proc/PID/status just before the kill) may end so, and is counted. Serve
# holds its signals before it builds the device; if at least half the trials
# came before that, it does not, and the script fails.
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

# Waits until the process is ddhost (its exec done); false if it ended first.
wait_exec() {
  local first deadline=$((SECONDS + 20))
  while kill -0 "$1" 2>/dev/null && ((SECONDS < deadline)); do
    first=
    IFS= read -r -d '' first <"/proc/$1/cmdline" 2>/dev/null
    [[ $first == "$ddhost" ]] && return 0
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
  local server=$! client= held=yes
  if ! wait_exec "$server"; then
    echo "$n $kind FAILED: ddhost did not start" >"$work/$n.result"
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
  holds_sigterm "$server" || held=no
  kill -TERM "$server"
  wait "$server"
  local code=$?
  [[ -n $client ]] && { kill "$client" 2>/dev/null; wait "$client" 2>/dev/null; }
  local last
  last=$(tail -n 1 "$out")
  if [[ $code == 0 && $last == "serving ended by SIGTERM" && ! -s $err ]]; then
    echo "$n $kind ok" >"$work/$n.result"
  elif [[ $held == no && $code == 143 && ! -s $out && ! -s $err ]]; then
    echo "$n $kind early" >"$work/$n.result"
  else
    {
      echo "$n $kind FAILED: exit code $code, SIGTERM held: $held, last line: ${last:-none}"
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
early=0
for ((n = 1; n <= trials; n++)); do
  result=$(cat "$work/$n.result" 2>/dev/null || echo "$n FAILED: no result")
  case $result in
    *FAILED*) echo "$result"; failed=$((failed + 1)) ;;
    *early) early=$((early + 1)) ;;
  esac
done
echo "$trials trials: $((trials - failed - early)) stopped cleanly, $early before serve held its signals, $failed failed"
if ((early * 2 >= trials)); then
  echo "FAILED: at least half the signals came before serve held its signals"
  exit 1
fi
((failed == 0))
