#!/usr/bin/env bash
# Checks that the on-screen keyboard types Chinese through an input method:
# Fcitx 5 with its pinyin engine, on an X server of its own, in a fresh
# profile. Presses the panel's language key, "n", "i" and the space key in the
# window and reads the upper stored text back; exits 0 only when it holds 你.
#   scripts/check-ime.sh [BUILD]    BUILD: the build folder (default build);
#                                   its tests are built when the probe is missing
#   WINSCREEN_IME_PICTURE=FILE.png  also saves the field with 你 in it (docs/ime-ni.png)
# Installs what it needs first (Debian 12, through apt-get; sudo when not root).
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/xserver.sh
. scripts/xserver.sh
own_process_group scripts/check-ime.sh "$@"
build="${1:-build}"

# Fcitx 5, its pinyin engine and its Qt 6 module, without the recommended
# packages (a desktop's worth), and the X server and D-Bus session to run it in.
packages=(fcitx5 fcitx5-chinese-addons fcitx5-frontend-qt6 xvfb dbus)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

probe="$build/tests/ime_probe"
if [ ! -x "$probe" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWINSCREEN_TESTS=ON >/dev/null
  cmake --build "$build" --target ime_probe -j"$(nproc)" >/dev/null
fi

work="$(mktemp -d)"
cleanup() {
  stop_xvfb
  end_process_group
  rm -rf "$work"
}
trap cleanup EXIT

# A fresh profile: the keyboard first (the input method off), pinyin second,
# so that the trigger key (Ctrl+Space, the panel's language key) turns pinyin on.
mkdir -p "$work/home/.config/fcitx5" "$work/runtime"
chmod 700 "$work/runtime"
cat > "$work/home/.config/fcitx5/profile" <<'PROFILE'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=pinyin

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=pinyin
Layout=

[GroupOrder]
0=Default
PROFILE

# An X server of its own, on the display it chooses.
start_xvfb check-ime 1280x1024x24 "$work/xvfb.log"

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime" DISPLAY="$display"
export LANG=C.UTF-8 LC_ALL=C.UTF-8 QT_IM_MODULE=fcitx QT_QPA_PLATFORM=xcb
[ -n "${WINSCREEN_IME_PICTURE:-}" ] && export WINSCREEN_IME_PICTURE="$(realpath -m "$WINSCREEN_IME_PICTURE")"
unset WAYLAND_DISPLAY
# The session bus's own complaints go to its log; the check speaks on fd 3.
exec 3>&2
dbus-run-session -- bash -c '
  set -u
  fcitx5 --disable=notificationitem,kimpanel,clipboard >"$0/fcitx5.log" 2>&1 &
  fcitx=$!
  # Fcitx is ready when it holds its name on the session bus (asked without
  # starting a second one, as fcitx5-remote would through D-Bus activation).
  owned() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
      string:org.fcitx.Fcitx5 2>/dev/null | grep -q "boolean true"
  }
  for _ in $(seq 1 100); do owned && break; sleep 0.1; done
  if ! owned; then
    echo "check-ime: Fcitx 5 did not start:" >&3; cat "$0/fcitx5.log" >&3; kill $fcitx 2>/dev/null; exit 2
  fi
  typed="$("$1" 2>"$0/probe.log")"; status=$?
  kill $fcitx 2>/dev/null; wait $fcitx 2>/dev/null
  if [ $status -eq 0 ]; then
    echo "check-ime: the panel typed $typed through Fcitx 5 pinyin"
  else
    echo "check-ime: the field holds \"$typed\", not 你" >&3
    cat "$0/probe.log" "$0/fcitx5.log" >&3
  fi
  exit $status
' "$work" "$probe" 2>"$work/dbus.log"
