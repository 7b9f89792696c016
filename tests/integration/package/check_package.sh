#!/usr/bin/env bash
# check_package.sh BUILD_DIR IDENTIFIER E2E_RUN TEST_DIR
set -euo pipefail
build=$1 id=$2 e2e_run=$3 here=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/out/*.deb)
echo "built $(basename "$deb")"

depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
echo "Depends: $depends"
[[ $depends == *libwebkit2gtk-4.1-0* && $depends == *libgtk-3-0* ]] ||
  fail "Depends are not those of the linked libraries"
[[ $recommends == *speech-dispatcher* && $recommends == *xdg-utils* ]] || fail "Recommends: $recommends"

root=$work/root
dpkg-deb -x "$deb" "$root"
entry=$root/usr/share/applications/$id.desktop
for f in usr/bin/ravlo-velquin "usr/lib/$id/libplatform-webext.so" "usr/share/applications/$id.desktop" \
         "usr/share/icons/hicolor/32x32/apps/$id.png" "usr/share/icons/hicolor/128x128/apps/$id.png" \
         "usr/share/icons/hicolor/256x256/apps/$id.png" usr/share/doc/ravlo-velquin/copyright; do
  [[ -e $root/$f ]] || fail "missing /$f"
done
desktop-file-validate "$entry" || fail "desktop entry does not validate"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
icon_name=$(sed -n 's/^Icon=//p' "$entry")
[[ -x $root/usr/bin/$exec_name ]] || fail "Exec=$exec_name is not the installed program"
[[ $icon_name == "$id" ]] || fail "Icon=$icon_name is not the installed icon"
for size in 32 128 256; do
  got=$(file -b "$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png")
  [[ $got == *"$size x $size"* ]] || fail "the ${size}x${size} icon is $got"
done

lintian --fail-on error --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian reports errors"; }
grep -E '^[EW]:' "$work/lintian.log" || true

# The installed program, started from where the entry puts it, against the fake platform.
cd "$here"
RAVLO_SHELL_BIN=$root/usr/bin/$exec_name PYTHONDONTWRITEBYTECODE=1 \
  "$e2e_run" -- python3 -m unittest -v installed_shell
