#!/usr/bin/env bash
# Run inside xvfb-run: opens the orvane client in a real X window, waits for its lobby, clicks the main menu's
# Match button once with a press and release 1 ms apart (shorter than a frame), and waits for the match scene.
# Arguments: the orvane binary, a scratch folder. Prints "window test started", then on failure the step that
# failed, then the client's output; exit status 0 once the match scene is reached, 1 otherwise. Every wait is
# bounded (at most about 150 s in all).
set -u
bin="$1"
dir="$2"
out="$dir/out.txt"
echo "window test started"

client=""
fail() {
  echo "FAILED: $1"
  if [ -n "$client" ]; then
    kill "$client" 2>/dev/null
    wait "$client" 2>/dev/null
  fi
  echo "--- the client's output:"
  cat "$out" 2>/dev/null
  exit 1
}

# A line of the client's output, within this many seconds, while the client runs.
wait_for() {
  for _ in $(seq 1 $(($2 * 10))); do
    grep -qF "$1" "$out" && return 0
    kill -0 "$client" 2>/dev/null || { grep -qF "$1" "$out"; return; }
    sleep 0.1
  done
  return 1
}

# xvfb-run waits for its server, but ask it once more before the client looks for a display.
for _ in $(seq 1 100); do
  xdotool getdisplaygeometry >/dev/null 2>&1 && break
  sleep 0.1
done
xdotool getdisplaygeometry >/dev/null 2>&1 || fail "the X server on display ${DISPLAY:-(none)} does not answer"

# The test runner's drivers are for headless runs: this client gets SDL's X11 driver, and no sound.
env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 ORVANE_PROFILE_DIR="$dir/profile" \
  "$bin" --frames 6000 --width 1280 --height 720 --name Clicker >"$out" 2>&1 &
client=$!

# The client tells when the Match button takes a click (after its 2 s connection delay).
wait_for "In the lobby: press Match to search" 60 || fail "the client did not reach the lobby within 60 s"
window=""
for _ in $(seq 1 150); do
  window=$(xdotool search --onlyvisible --name '^Orvane$' 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "windows on display $DISPLAY:"
  for w in $(xdotool search --name . 2>&1); do echo "  $w '$(xdotool getwindowname "$w" 2>&1)'"; done
  echo "the client's: $(xdotool search --pid "$client" 2>&1 | tr '\n' ' ')"
  fail "no visible window named Orvane within 15 s"
fi
# The button's centre: the screen's centre, 150 pixels down.
xdotool mousemove --window "$window" 640 510 mousedown 1 sleep 0.001 mouseup 1 ||
  fail "xdotool could not click in the window"
wait_for "Searching for a match as Clicker" 15 || fail "the click on Match did not start a search"
wait_for "Match scene loaded" 60 || fail "the match scene was not reached within 60 s of the click"

kill "$client" 2>/dev/null
wait "$client" 2>/dev/null
cat "$out"
exit 0
