#!/usr/bin/env bash
# Takes the README's picture of the editor: its own Xvfb, a demonstration save
# file, the editor with slot １ loaded, and the window saved as a PNG.
#
#   scripts/screenshot.sh [BUILD_DIR] [OUTPUT] [SCALE]
#
# OUTPUT is docs/screenshot.png unless given; SCALE (1 or 2: 96 or 192 dots
# per inch) is 1 unless given.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=scripts/xvfb.sh
source "$root/scripts/xvfb.sh"
build=$(cd "${1:-$root/build}" && pwd)
out=${2:-$root/docs/screenshot.png}
scale=${3:-1}
program="$build/shell/saveedit"
savetool="$build/cli/savetool"
for f in "$program" "$savetool"; do
  [ -x "$f" ] || { echo "screenshot: $f is missing; build first (make)" >&2; exit 2; }
done
xvfb_require screenshot xdotool import

xvfb_start screenshot $((1024 * scale))x$((768 * scale))

# A save file with believable statistics in slot １.
mkdir -m 700 "$work/run" "$work/state" "$work/home" "$work/data"
save="$work/data/savedata.dat"
head -c 10000 /dev/zero >"$save"
while read -r char level vitality att def dex mov; do
  XDG_STATE_HOME="$work/state" "$savetool" set "$save" --slot 1 --char "$char" --level "$level" --vitality "$vitality" \
    --att "$att" --def "$def" --dex "$dex" --mov "$mov" >/dev/null
done <<'VALUES'
ザンベルク 2 45/52 18 14 11 5
ミルダ 1 30/38 9 7 16 6
エルシア 2 28/41 6 8 13 5
タリム 1 50/50 21 17 8 4
VALUES

(cd "$work/data" && XDG_RUNTIME_DIR="$work/run" XDG_STATE_HOME="$work/state" HOME="$work/home" \
  SAVEEDIT_SCALE="$scale" exec "$program") >"$work/app.log" 2>&1 &
app_pid=$!
editor=$(timeout 10 xdotool search --sync --all --pid "$app_pid" --name '^ヴェルノア$' | head -n 1) ||
  { echo "screenshot: the editor window did not appear" >&2; exit 2; }
xdotool mousemove --window "$editor" $((45 * scale)) $((35 * scale)) click 1  # slot １
xdotool mousemove --window "$editor" $((452 * scale)) $((28 * scale)) click 1  # the load button
dialog=$(timeout 10 xdotool search --sync --all --pid "$app_pid" --name '^ファイルを開く$' | head -n 1) ||
  { echo "screenshot: the open-file dialog did not appear" >&2; exit 2; }
xdotool windowfocus --sync "$dialog" type "$save"
xdotool key Return
# Move the pointer off the window and let it draw.
xdotool mousemove $((1000 * scale)) $((750 * scale))
sleep 1
mkdir -p "$(dirname "$out")"
import -window "$editor" "$out"
echo "screenshot: $out"
