#!/usr/bin/env bash
# check_install.sh <build dir> <application id>
set -euo pipefail
build="$1"
app_id="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr >/dev/null
root="$scratch/root/usr"
for f in bin/ambrell lib/ambrell/ambrell-sound.so lib/ambrell/ambrell-modem.so lib/ambrell/ambrell-spelling.so lib/ambrell/ambrell-print.so lib/ambrell/ambrell-keyring.so lib/ambrell/ambrell-cabinet.so share/ambrell/LN_Files/English.ln share/ambrell/Templates.RPT/Notes1.rep share/ambrell/help/index.html \
         share/ambrell/appointments.wav share/ambrell/address.wav \
         "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml" \
         "share/icons/hicolor/scalable/apps/$app_id.svg" "share/icons/hicolor/48x48/apps/$app_id.png"; do
    [ -f "$root/$f" ] || fail "not installed: $f"
done
[ -e "$root/share/ambrell/CMakeLists.txt" ] && fail "build file installed"
# What the modules bring is loaded with them, not linked into the program.
linked="$(ldd "$root/bin/ambrell")"
for lib in libQt6PrintSupport libQt6Multimedia libQt6SerialPort libhunspell libsecret-1 libgcab-1 libQt6Network; do
    echo "$linked" | grep -q "$lib" && fail "the program links $lib"
done

# A fresh user: nothing of this machine's own settings or data.
home="$scratch/home"
mkdir -p "$home"
run() { env -i PATH="$PATH" HOME="$home" QT_QPA_PLATFORM=offscreen "$@"; }

version="$(run "$root/bin/ambrell" --version)"
echo "$version" | grep -qx "Resources: $root/share/ambrell" || fail "resources not found in the install tree: $version"

# A program copied away from its resources says where it looked.
mkdir -p "$scratch/moved/bin"
cp "$root/bin/ambrell" "$scratch/moved/bin/"
moved="$(run "$scratch/moved/bin/ambrell" --version)"
echo "$moved" | grep -q "Resources: not found (searched $scratch/moved/share/ambrell, $scratch/moved/bin)" \
    || fail "missing resources not reported: $moved"

# The installed program starts (still running after a few seconds) as the launcher starts it.
exec_line="$(sed -n 's/^Exec=//p' "$root/share/applications/$app_id.desktop")"
[ "$exec_line" = "ambrell" ] || fail "unexpected Exec line: $exec_line"
set +e
mkdir -m 700 "$scratch/runtime"
run PATH="$root/bin:$PATH" XDG_RUNTIME_DIR="$scratch/runtime" timeout 5 "$exec_line" >/dev/null 2>&1
rc=$?
set -e
[ "$rc" -eq 124 ] || fail "the installed program ended at start (exit $rc)"
[ -f "$home/.local/share/Halvex/Ambrell/ambrell.abx" ] || fail "no default database made for the new user"

if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/share/applications/$app_id.desktop" || fail "desktop-file-validate"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$root/share/metainfo/$app_id.metainfo.xml" >/dev/null || fail "appstreamcli validate"
fi
echo "install tree OK"
