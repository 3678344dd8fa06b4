#!/usr/bin/env bash
# Builds the Debian package from the build folder, unpacks it into a throwaway root with
# dpkg -x and starts the unpacked program offscreen up to its login dialog, as a user with an
# empty home: the program must find its templates in <root>/usr/share/tavomi and keep its data
# in ~/.local/share/Tavomi.
#   install_test.sh BUILD_DIR CPACK
set -euo pipefail
BUILD_DIR="$1"
CPACK="$2"
SKIP=77

if ! command -v dpkg-deb >/dev/null 2>&1; then
  echo "skipped: dpkg-deb is not installed (the package can only be built and unpacked with it)"
  exit $SKIP
fi

WORK="$(mktemp -d /tmp/tavomi-package-test.XXXXXX)"
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$CPACK" -G DEB --config "$BUILD_DIR/CPackConfig.cmake" -B "$WORK/out" >"$WORK/cpack.log" 2>&1 \
  || { cat "$WORK/cpack.log"; fail "cpack could not build the package"; }
DEB="$(ls "$WORK"/out/tavomi_*_amd64.deb 2>/dev/null | head -n 1)"
[ -n "$DEB" ] || fail "no tavomi_<version>_amd64.deb in $WORK/out"

# What the package declares.
CONTROL="$(dpkg-deb -f "$DEB" Package Depends Recommends)"
for need in libqt6sql6-sqlite libqt6sql6-psql libqt6widgets6 libsodium23 libxlsxwriter4 fonts-noto-cjk qt6-translations-l10n; do
  grep -q "$need" <<<"$CONTROL" || fail "Depends lacks $need: $CONTROL"
done
RECOMMENDS="$(dpkg-deb -f "$DEB" Recommends)"
for want in xdg-utils postgresql-client cups-client; do
  grep -q "$want" <<<"$RECOMMENDS" || fail "Recommends lacks $want: $RECOMMENDS"
done

# What it unpacks.
ROOT="$WORK/root"
dpkg -x "$DEB" "$ROOT"
for f in usr/bin/tavomi usr/bin/tavomi-check usr/share/applications/tavomi.desktop \
         usr/share/icons/hicolor/48x48/apps/tavomi.png usr/share/icons/hicolor/256x256/apps/tavomi.png \
         usr/share/tavomi/zcfrf/printreport_input_modi_new_1.frf usr/share/tavomi/icons/tavomi-64.png \
         usr/share/tavomi/docs/guide/README.md \
         usr/share/doc/tavomi/copyright usr/share/doc/tavomi/changelog.Debian.gz; do
  [ -e "$ROOT/$f" ] || fail "the package lacks /$f"
done
DOC="$ROOT/usr/share/doc/tavomi"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$DOC/copyright" || fail "copyright: not in the machine-readable format"
gzip -t "$DOC/changelog.Debian.gz" || fail "changelog.Debian.gz is not a gzip file"
VERSION="$(dpkg-deb -f "$DEB" Version)"
zcat "$DOC/changelog.Debian.gz" | head -n 1 | grep -q "^tavomi ($VERSION) " || fail "changelog does not begin with this version ($VERSION)"
DESKTOP="$ROOT/usr/share/applications/tavomi.desktop"
grep -q '^Categories=Office;Finance;' "$DESKTOP" || fail "desktop entry: category"
grep -q '^Name\[zh_CN\]=' "$DESKTOP" || fail "desktop entry: Chinese name"
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$DESKTOP" || fail "desktop entry does not validate"
fi

# The unpacked program, started by a user with an empty home, up to its login dialog.
HOME_DIR="$WORK/home"
mkdir -p "$HOME_DIR"
OUT="$WORK/start.log"
if ! env -i PATH=/usr/bin:/bin HOME="$HOME_DIR" QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 \
     timeout 120 "$ROOT/usr/bin/tavomi" --bench-exit=login >"$OUT" 2>&1; then
  cat "$OUT"
  fail "the unpacked program did not reach its login dialog"
fi
grep -q '^shown ' "$OUT" || { cat "$OUT"; fail "the login dialog never showed"; }

DATA="$HOME_DIR/.local/share/Tavomi"
[ -f "$DATA/data/REZE.db" ] || fail "no database in $DATA/data (program folder not the per-user folder)"
[ ! -e "$ROOT/usr/bin/data" ] || fail "the installed program wrote its data beside itself"
shipped=$(ls "$ROOT/usr/share/tavomi/zcfrf" | wc -l)
copied=$(ls "$DATA/zcfrf" 2>/dev/null | wc -l)
[ "$shipped" -gt 0 ] && [ "$copied" -eq "$shipped" ] || fail "templates copied on first start: $copied of $shipped"

# The installed check tool reads the same folder and finds the fresh books in order.
env -i PATH=/usr/bin:/bin HOME="$HOME_DIR" "$ROOT/usr/bin/tavomi-check" >"$WORK/check.log" 2>&1 \
  || { cat "$WORK/check.log"; fail "tavomi-check on the new company"; }

echo "ok: $(basename "$DEB") ($(stat -c %s "$DEB") bytes) unpacks, starts to the login dialog, data in ~/.local/share/Tavomi"
