#!/bin/sh
# Turns the panel computer's control screen, and its touch input with it, to
# the side of the machine the screen is mounted on. One script under three
# names, installed as /bin/rotateLeft.sh, /bin/rotateRight.sh and
# /bin/rotateTop.sh; the name tells the mount. The application runs them
# through "sudo -n"; the X tools then run as the user who asked, on that
# user's display (":0" unless DISPLAY is kept).
# /etc/default/korvex-panel may name the screen (PANEL_OUTPUT, an xrandr
# output) and the touch device (PANEL_TOUCH, an xinput device); otherwise the
# connected 720x720 output and the first device named "touch" are used.
set -eu
case $(basename "$0") in
  rotateLeft.sh) rotation=left; matrix="0 -1 1 1 0 0 0 0 1" ;;
  rotateRight.sh) rotation=right; matrix="0 1 0 -1 0 1 0 0 1" ;;
  rotateTop.sh) rotation=normal; matrix="1 0 0 0 1 0 0 0 1" ;;
  *) echo "run as rotateLeft.sh, rotateRight.sh or rotateTop.sh" >&2; exit 2 ;;
esac
as_user() {
  if [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then runuser -u "$SUDO_USER" -- "$@"; else "$@"; fi
}
export DISPLAY="${DISPLAY:-:0}"
PANEL_OUTPUT=
PANEL_TOUCH=
# shellcheck source=/dev/null
if [ -r /etc/default/korvex-panel ]; then . /etc/default/korvex-panel; fi
output=${PANEL_OUTPUT:-$(as_user xrandr --query | awk '$2 == "connected" && / 720x720\+/ { print $1; exit }')}
[ -n "$output" ] || { echo "no 720x720 control screen is connected" >&2; exit 1; }
touch=${PANEL_TOUCH:-$(as_user xinput list --name-only | grep -i -m 1 touch || true)}
as_user xrandr --output "$output" --rotate "$rotation"
# Without its matrix the touch input would still point as before the turn.
if [ -n "$touch" ]; then
  # shellcheck disable=SC2086 # the matrix is nine separate numbers
  as_user xinput set-prop "$touch" "Coordinate Transformation Matrix" $matrix
else
  echo "no touch device found: only the picture was turned" >&2
fi
