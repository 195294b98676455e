#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages the build needs and the machine lacks.
# What apt prints goes to build/install.log; one line on stderr says what is installed.
#   scripts/install-deps.sh [--fuzz]    --fuzz: also clang and its libFuzzer runtime
set -euo pipefail
cd "$(dirname "$0")/.."

needed=(g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libcli11-dev nlohmann-json3-dev libasio-dev libedit-dev libsqlite3-dev
        libcpp-httplib-dev binutils tmux
        # The web console's page in a real browser, and its printed report read back.
        chromium chromium-driver fonts-liberation poppler-utils)
# Node.js and npm fetch the page's chart library and drive the browser; the
# machine's own are used where it has them.
command -v node >/dev/null || needed+=(nodejs)
command -v npm >/dev/null || needed+=(npm)
if [ "${1:-}" = --fuzz ]; then
  needed+=(clang libclang-rt-14-dev)
fi
missing=()
for package in "${needed[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if ((${#missing[@]})); then
  mkdir -p build
  log=build/install.log
  echo "installing ${missing[*]} (log: $log)" >&2
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  if ! { "${sudo_cmd[@]}" apt-get update -qq &&
         DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; } \
       >>"$log" 2>&1; then
    echo "install-deps: apt-get failed; the end of $log:" >&2
    tail -n 20 "$log" >&2
    exit 1
  fi
fi
