#!/usr/bin/env bash
# ddhost session under a real terminal (tmux): a person's keys go in, the
# screen is read back. Line editing, Tab completion, history, the menus, an
# edit, the trim method to its end and aborted, the access code.
#
#   tests/session_terminal_test.sh PATH_TO_DDHOST
set -euo pipefail
ddhost=$1
command -v tmux >/dev/null || { echo "tmux is not installed (scripts/install-deps.sh installs it)"; exit 1; }

socket=ddhost-session-test-$$
terminal() { tmux -L "$socket" "$@"; }
# The session's writes go into an audit trail: a store of the test's own, not the user's.
store=$(mktemp -d)
trap 'terminal kill-server 2>/dev/null || true; rm -rf "$store"' EXIT

terminal -f /dev/null new-session -d -x 150 -y 50 \
  "'$ddhost' session --store '$store/store.sqlite'; echo \"ddhost ended: \$?\"; sleep 60"
keys() { terminal send-keys -t 0 "$@"; }
screen() { terminal capture-pane -p -t 0 -S -300; }

# Waits until the screen (with what scrolled off since the last clear) shows the text.
wait_for() {
  local deadline=$((SECONDS + ${2:-60}))
  until screen | grep -qF -- "$1"; do
    if ((SECONDS >= deadline)); then
      echo "FAILED: the screen never showed: $1"
      screen
      exit 1
    fi
    sleep 0.2
  done
}

# A clean screen for the next step: Ctrl-L at the prompt, the scrollback dropped.
fresh() {
  keys C-l
  sleep 0.3
  terminal clear-history -t 0
}

step() { echo "- $*"; }

step "the session starts on the root menu"
wait_for "Online>" 120
screen | grep -qF "   4  VOLUME FLOW: 36.25" || { echo "FAILED: no flow in the root menu"; screen; exit 1; }

step "Tab completes a menu's name"
fresh
keys "cd currOutp" Tab
wait_for "Online> cd currOutpBlock7_Menu"
keys Enter
wait_for "Online / CURRENT OUTPUT"
wait_for "CURRENT OUTPUT>"

step "the access code typed at the prompt is not echoed, and opens the device"
fresh
keys "edit HMIACCESSCODE_LOCAL" Enter
wait_for "new value (empty: keep):"
keys "8261"
sleep 0.5
screen | grep -qF "8261" && { echo "FAILED: the access code was echoed"; screen; exit 1; }
keys Enter
wait_for "access: ACCESS SERVICE"
screen | grep -qF "8261" && { echo "FAILED: the access code was shown"; screen; exit 1; }

step "the assignment of the current output changes; the root menu follows"
fresh
keys "edit 1" Enter
wait_for "new value (empty: keep):"
screen | grep -qF "    0  OFF" || { echo "FAILED: the choices are not shown"; screen; exit 1; }
keys "OFF" Enter
wait_for "sent with command 175; read back: 0 (OFF)"

step "an answer at a prompt is not kept in the history; the command is"
fresh
keys C-p
wait_for "CURRENT OUTPUT> edit 1"
screen | grep -qF "CURRENT OUTPUT> OFF" && { echo "FAILED: the answer is in the history"; screen; exit 1; }
keys C-u
fresh
keys "cd /" Enter
wait_for "   4  OffValue: 0"
fresh
keys "cd currOutpBlock7_Menu" Enter
wait_for "CURRENT OUTPUT>"
keys "edit 1 1" Enter
wait_for "read back: 1 (VOLUME FLOW)"

step "the 4 mA trim to its end"
fresh
keys "edit 9 1" Enter
wait_for "WARN-Loop should be removed from automatic control"
keys Enter
wait_for "Connect reference meter"
keys Enter
wait_for "Enter meter value"
keys "4.2x" Enter
wait_for '"4.2x" is not a number; again, or abort'
keys "4.02" Enter
wait_for "  value (abort: abort) 4.02"
wait_for "   9  CURRENT ADJUST: 1 (4 mA)"

step "the trim aborted runs its abort method"
fresh
keys "run TrimmCurrOutp1" Enter
wait_for "WARN-Loop should be removed from automatic control"
keys Enter
wait_for "Connect reference meter"
keys "abort" Enter
wait_for "abort method return_to_normal"
wait_for "NOTE-Loop may be returned to automatic control"
keys Enter
wait_for "ended by an abort"

step "a value out of range is refused, and again from the history"
fresh
keys "edit varSubIdx 300" Enter
wait_for "Subindex: 300 does not fit its 1 byte (-128 to 127); nothing sent"
keys C-p Enter
wait_for "CURRENT OUTPUT> edit varSubIdx 300"
[ "$(screen | grep -cF 'does not fit its 1 byte')" -ge 2 ] || sleep 1
[ "$(screen | grep -cF 'does not fit its 1 byte')" -ge 2 ] || { echo "FAILED: history"; screen; exit 1; }

step "another code locks the device; the history keeps the line without the code"
fresh
keys "edit HMIACCESSCODE_LOCAL 1" Enter
wait_for "access: LOCKED"
wait_for "   1  ASSIGN CURRENT: 1 (VOLUME FLOW)  [read-only]"
fresh
keys C-p
wait_for "CURRENT OUTPUT> edit HMIACCESSCODE_LOCAL"
sleep 0.3
screen | grep -qF "CURRENT OUTPUT> edit HMIACCESSCODE_LOCAL 1" && { echo "FAILED: the code is in the history"; screen; exit 1; }
keys C-u

step "Ctrl-C at an access code's prompt gives the echo back"
fresh
keys "edit HMIACCESSCODE_LOCAL" Enter
wait_for "new value (empty: keep):"
keys C-c
wait_for "CURRENT OUTPUT>"
keys "show varSubIdx" Enter
wait_for "CURRENT OUTPUT> show varSubIdx"

step "Ctrl-C at the prompt drops the line typed; the session goes on"
fresh
keys "edit HMIACC" C-c
keys "ls" Enter
wait_for "CURRENT OUTPUT> ls"
screen | grep -qF "HMIACCls" && { echo "FAILED: the line was kept"; screen; exit 1; }

step "Ctrl-C at a method's prompt aborts the method"
fresh
keys "run TrimmCurrOutp1" Enter
wait_for "WARN-Loop should be removed from automatic control"
keys C-c
wait_for "ended by an abort"

step "quit"
keys "quit" Enter
wait_for "ddhost ended: 0"
echo "passed"
