#!/usr/bin/env bash
# Run inside xvfb-run: opens the orvane client in a real X window, waits for its lobby, clicks the main menu's
# Match button once with a press and release 1 ms apart (shorter than a frame), and waits for the match scene.
# Arguments: the orvane binary, a scratch folder. Prints the client's output; exit status 0 once the match
# scene is reached, 1 otherwise. Every wait is bounded.
set -u
bin="$1"
dir="$2"
out="$dir/out.txt"

wait_for() {  # a line, and at most this many tenths of a second
  for _ in $(seq 1 "$2"); do
    grep -q "$1" "$out" && return 0
    sleep 0.1
  done
  return 1
}

# The test runner's own drivers are for headless runs: this client gets the X display, and no sound.
env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 ORVANE_PROFILE_DIR="$dir/profile" \
  "$bin" --frames 6000 --width 1280 --height 720 --name Clicker >"$out" 2>&1 &
client=$!
status=1
if wait_for "Connected to the room service" 300; then
  sleep 3  # the lobby follows the connection; before it the button takes no click
  window=""
  for _ in $(seq 1 150); do
    window=$(xdotool search --onlyvisible --name '^Orvane$' 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || echo "no window named Orvane"
  # The button's centre: the screen's centre, 150 pixels down.
  if [ -n "$window" ] && xdotool mousemove --window "$window" 640 510 mousedown 1 sleep 0.001 mouseup 1; then
    wait_for "Match scene loaded" 900 && status=0
  else
    echo "the click could not be made"
  fi
fi
kill "$client" 2>/dev/null
wait "$client" 2>/dev/null
cat "$out"
exit $status
