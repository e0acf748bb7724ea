#!/usr/bin/env bash
# The installed program: `cmake --install` into a temporary prefix that is then made read-only;
# the installed programs run from there (the window program offscreen against its simulated
# instrument, vantorctl against vantorsim) and work, and nothing below the prefix changes;
# the desktop entry and the metainfo pass their validators, the manual page names every
# vantorctl command, and the Debian package holds what it must.
#   install_test.sh BUILD_FOLDER
set -euo pipefail
build="$(cd "$1" && pwd)"

work="$(mktemp -d)"
sim_pid=""
cleanup() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" > "$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }

app=org.qmr.VantorTools
for f in bin/vantortools bin/vantorctl bin/vantorsim \
  share/vantortools/default/default_m.dbf share/vantortools/default/default_F.dbf \
  share/vantortools/default/default_view.vtb share/vantortools/default/Germany.ftb \
  share/vantortools/prog/zeduduze.h20 share/vantortools/GERMAN_ZeduduZe.LNG \
  share/applications/$app.desktop share/metainfo/$app.metainfo.xml \
  share/icons/hicolor/scalable/apps/$app.svg share/icons/hicolor/48x48/apps/$app.png \
  share/icons/hicolor/256x256/apps/$app.png \
  share/man/man1/vantorctl.1.gz share/man/man1/vantorsim.1.gz share/man/man1/vantortools.1.gz; do
  [ -s "$prefix/$f" ] || fail "not installed: $f"
done
[ -x "$prefix/bin/vantortools" ] || fail "vantortools is not executable"
png_size() { /usr/bin/python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' "$1"; }
for size in 48 256; do
  [ "$(png_size "$prefix/share/icons/hicolor/${size}x$size/apps/$app.png")" = "${size}x$size" ] || fail "icon size $size"
done

# Hints and warnings count as failures: the entry must be clean.
out="$(desktop-file-validate "$prefix/share/applications/$app.desktop")" || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
grep -q '^Name\[de\]=' "$prefix/share/applications/$app.desktop" || fail "no German name"
grep -q '^Comment\[de\]=' "$prefix/share/applications/$app.desktop" || fail "no German comment"
appstreamcli validate --no-net "$prefix/share/metainfo/$app.metainfo.xml" > "$work/as.log" 2>&1 ||
  { cat "$work/as.log"; fail "appstreamcli validate"; }

# Every command vantorctl knows has its entry in the manual page.
export ASAN_OPTIONS=detect_leaks=0
"$prefix/bin/vantorctl" > "$work/usage.txt" 2>&1 || true
commands="$(sed -n 's/^  \([a-z][a-z]*\) .*/\1/p' "$work/usage.txt")"
[ "$(echo "$commands" | wc -w)" -ge 10 ] || fail "vantorctl lists no commands: $(cat "$work/usage.txt")"
# The first word of every tagged paragraph: the commands and the exit codes.
entries="$(zcat "$prefix/share/man/man1/vantorctl.1.gz" |
  awk '/^\.TP/ { getline; sub(/^\.[A-Z]+ /, ""); gsub(/"/, ""); print $1 }')"
for c in $commands 0 1 2 3; do
  grep -qx -- "$c" <<< "$entries" || fail "man vantorctl has no entry for $c"
done

# From here on the prefix is read-only; its listing with sizes and times must not change.
snapshot() { find "$prefix" -printf '%P %s %T@ %m\n' | sort; }
chmod -R a-w "$prefix"
snapshot > "$work/before.txt"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data"
export XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$work/out"
chmod 700 "$XDG_RUNTIME_DIR"
cd "$work/out"

# The window program starts, talks to its simulated instrument, saves its picture and ends.
timeout 120 "$prefix/bin/vantortools" --simulate --screenshot "$work/out/main.png" > "$work/app.log" 2>&1 ||
  { cat "$work/app.log"; fail "vantortools --simulate"; }
[ -s "$work/out/main.png" ] || fail "no picture from the installed program"

# vantorctl against vantorsim: a table read into a file and a download.
"$prefix/bin/vantorsim" > "$work/sim.txt" 2> "$work/sim.err" &
sim_pid=$!
for _ in $(seq 100); do [ -s "$work/sim.txt" ] && break; sleep 0.1; done
device="$(head -n 1 "$work/sim.txt")"
[ -e "$device" ] || fail "vantorsim gave no device: $(cat "$work/sim.err")"
ctl() { timeout 120 "$prefix/bin/vantorctl" --device "$device" "$@"; }
ctl adjust read "$work/out/adjust.atb" > /dev/null || fail "vantorctl adjust read"
[ -s "$work/out/adjust.atb" ] || fail "no adjustments file"
ctl memory list > "$work/list.txt" || fail "vantorctl memory list"
entry="$(awk '$2 == "continuous" && $3 > 0 { print $1; exit }' "$work/list.txt")"
[ -n "$entry" ] || fail "no continuous measurement listed: $(cat "$work/list.txt")"
ctl memory download "$entry" "$work/out/run.dbf" > /dev/null || fail "vantorctl memory download"
[ -s "$work/out/run.dbf" ] || fail "no downloaded table"
# vantorctl downloads into a private temporary folder; the windows' working tables go to the
# user's data folder (tests/link/program_folder_test.cpp). Below the prefix nothing may change:
snapshot > "$work/after.txt"
diff "$work/before.txt" "$work/after.txt" || fail "something below the prefix changed"

# The Debian package, built from the same build folder, holds the program's files.
cd "$work"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" > "$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb="$(ls "$work"/package/vantortools_*.deb)"
dpkg-deb -c "$deb" | awk '{ print $6 }' > "$work/contents.txt"
for f in ./usr/bin/vantortools ./usr/bin/vantorctl ./usr/bin/vantorsim \
  ./usr/share/applications/$app.desktop ./usr/share/icons/hicolor/scalable/apps/$app.svg \
  ./usr/share/icons/hicolor/48x48/apps/$app.png ./usr/share/vantortools/default/default_m.dbf \
  ./usr/share/vantortools/ENGLISH_ZeduduZe.LNG ./usr/share/man/man1/vantorctl.1.gz \
  ./usr/share/doc/vantortools/copyright; do
  grep -qx "$f" "$work/contents.txt" || fail "the package lacks $f"
done
depends="$(dpkg-deb -f "$deb" Depends)"
grep -q "libqt6widgets6" <<< "$depends" || fail "dependencies not computed: $depends"
echo "install test passed"
