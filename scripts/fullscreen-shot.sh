#!/usr/bin/env bash
# The client's window in fullscreen, as a player sees it: a virtual X screen
# of WIDTHxHEIGHT with a small window manager (evilwm, which carries out the
# fullscreen request; Xvfb alone has nobody to do it), the window opened,
# F11 pressed, and the whole screen saved as a PNG. Fails when the window
# does not fill the screen.
#   scripts/fullscreen-shot.sh OUT.png [BIN_DIR] [WIDTHxHEIGHT]
# Needs xvfb, evilwm, xdotool, x11-apps and netpbm (the test set of
# scripts/packages.txt).
set -euo pipefail
out=$1
bin=${2:-build/bin}
size=${3:-1280x800}
if [[ ${INSIDE_DISPLAY:-} != 1 ]]; then
    for tool in xvfb-run evilwm xdotool xwd xwdtopnm pnmtopng; do
        command -v "$tool" >/dev/null || { echo "fullscreen-shot: $tool is missing (make deps)" >&2; exit 77; }
    done
    exec env INSIDE_DISPLAY=1 xvfb-run -a -s "-screen 0 ${size}x24 -nolisten tcp" "$0" "$out" "$bin" "$size"
fi

work=$(mktemp -d)
wm=
client=
cleanup() {
    [[ -n $client ]] && kill "$client" 2>/dev/null && wait "$client" 2>/dev/null
    [[ -n $wm ]] && kill "$wm" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
# Xvfb has only its built-in fonts, which evilwm's default does not name.
evilwm -fn fixed &
wm=$!
env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$work" XDG_STATE_HOME="$work" \
    "$bin/pixora" --demo --data-dir "$work/data" >"$work/out" 2>"$work/err" &
client=$!
# The window, once it is mapped and drawn.
window=
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name Pixora 2>/dev/null | head -1) && [[ -n $window ]] && break
    sleep 0.1
done
[[ -n $window ]] || { echo "fullscreen-shot: no window appeared" >&2; cat "$work/err" >&2; exit 1; }
sleep 1
geometry() { xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p'; }
echo "windowed: $(geometry)"
xdotool key --window "$window" F11
filled=
for _ in $(seq 50); do
    [[ $(geometry) == "$size" ]] && filled=1 && break
    sleep 0.1
done
echo "fullscreen: $(geometry)"
# One more frame at the new size before the picture.
sleep 1
xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$out"
echo "screenshot: $out"
[[ -n $filled ]] || { echo "fullscreen-shot: the window does not fill the $size screen" >&2; exit 1; }
