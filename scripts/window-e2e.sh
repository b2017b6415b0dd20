#!/usr/bin/env bash
# Runs the built program on the emulated kit under Xvfb with a window manager (openbox), on a
# 1000-pixel-high screen at 1.5x scaling, and keeps screenshots in build/artifacts/window_e2e/:
# started, a tall tab (the window stays on the screen), maximised across tab changes, and the next
# start with the place and tab it was closed with. Fails when the window leaves the screen, a tab
# change resizes the maximised window, or the tab does not come back.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TS8840_BUILD_DIR:-$root/build}
out=$build/artifacts/window_e2e
display=:${TS8840_E2E_DISPLAY:-}
screen_height=1000
title="Target Device Setup and Operation"
convert_tool=$(command -v convert-im6.q16 || command -v convert)
mkdir -p "$out"
rm -f "$out"/*.png

config=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$config"
}
trap cleanup EXIT

if [ -n "${TS8840_E2E_DISPLAY:-}" ]; then
  Xvfb "$display" -screen 0 1600x${screen_height}x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
else
  # A display number no other X server holds, so that two runs at once (two builds) cannot meet.
  Xvfb -displayfd 3 -screen 0 1600x${screen_height}x24 -nolisten tcp 3>"$config/display" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$config/display" ] && break; sleep 0.1; done
  display=":$(tr -d '[:space:]' <"$config/display")"
fi
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

export XDG_CONFIG_HOME=$config QT_SCALE_FACTOR=1.5 QT_QPA_PLATFORM=xcb

shot() { xwd -root -silent | "$convert_tool" xwd:- "$out/$1.png"; }
fail() { echo "window-e2e: $*" >&2; shot failure; exit 1; }

# Starts the program and waits until the kit runs (the title then drops "EVAL").
start() {
  "$build/bin/ts8840" --emulator >/dev/null 2>&1 &
  app=$!
  pids+=("$app")
  win=""
  for _ in $(seq 200); do
    win=$(xdotool search --onlyvisible --name "^$title" 2>/dev/null | head -1 || true)
    if [ -n "$win" ] && [ "$(xdotool getwindowname "$win")" != "$title EVAL" ]; then break; fi
    sleep 0.1
  done
  [ -n "$win" ] || fail "no window"
  xdotool windowactivate --sync "$win" >/dev/null 2>&1 || true
  sleep 0.5
}

# Width, height and the absolute place of the window's client area (xwininfo, as xdotool counts the
# frame twice for a reparented window).
geometry() {
  xwininfo -id "$win" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                            /^  Width/ {w=$NF} /^  Height/ {h=$NF} END {print w, h, x, y}'
}

on_screen() {
  read -r w h x y <<<"$(geometry)"
  [ $((y + h)) -le $screen_height ] || fail "$1: the window ends at $((y + h)), below the screen"
}

next_tab() { xdotool key --window "$win" ctrl+Tab; sleep 0.4; }

start
shot 1_started
on_screen started
next_tab
shot 2_tall_tab
on_screen "tall tab"

wmctrl -i -r "$win" -b add,maximized_vert,maximized_horz
sleep 0.8
shot 3_maximised_tall_tab
maximised=$(geometry)
next_tab
next_tab
shot 4_maximised_normal_tab
[ "$(geometry)" = "$maximised" ] || fail "a tab change resized the maximised window: $maximised, then $(geometry)"

wmctrl -i -c "$win"
for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "the window did not close"
grep -q '^Tab=3' "$config/Norvik/TS8840.conf" || fail "the tab was not kept"

start
shot 5_next_start
[ "$(geometry)" = "$maximised" ] || fail "the next start did not come back maximised: $(geometry)"
wmctrl -i -c "$win"
for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
echo "window-e2e: screenshots in $out"
