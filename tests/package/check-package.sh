#!/usr/bin/env bash
# Installs a pixmill .deb into a scratch root with dpkg-deb -x and checks what a user finds:
# the programs run from there, both manual pages render without warnings, the desktop
# entry is valid, bash completion offers the format names after "-f ", and the CMake
# package builds the example project.
set -euo pipefail
deb=$(realpath "$1")
sample=$(realpath "$(dirname "$0")/../../sample/sample.bmp")
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "check-package: $*" >&2; exit 1; }

dpkg-deb -x "$deb" "$root"
cli=$root/usr/bin/pixmill-cli
version=$(dpkg-deb -f "$deb" Version)
[[ $("$cli" --version) == "pixmill-cli $version" ]] || fail "--version does not say $version"
dpkg-deb -f "$deb" Depends | grep -q libpng || fail "the package does not depend on libpng"

"$cli" convert "$sample" -f fc4 -k c -o "$root/sample.c"
grep -q "unsigned char sample\[128\]" "$root/sample.c" || fail "the conversion gave no FC data"

pages=("$root/usr/share/man/man1/pixmill-cli.1")
[[ -x $root/usr/bin/pixmill ]] && pages+=("$root/usr/share/man/man1/pixmill.1")
for page in "${pages[@]}"; do
  [[ -f $page ]] || fail "missing manual page $page"
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "man warns about $(basename "$page"): $warnings"
done
MANWIDTH=80 man -l "${pages[0]}" 2>/dev/null | grep -q "mz2200-8-nx4" ||
  fail "the manual page lacks the format table"

if [[ -x $root/usr/bin/pixmill ]]; then
  desktop-file-validate "$root/usr/share/applications/pixmill.desktop" ||
    fail "desktop-file-validate refuses the entry"
  [[ -f $root/usr/share/icons/hicolor/scalable/apps/pixmill.svg ]] || fail "no icon"
fi
[[ -f $root/usr/share/doc/pixmill/README.md ]] || fail "no README in share/doc/pixmill"

offered=$(PATH="$root/usr/bin:$PATH" bash -c '
  source "$1/usr/share/bash-completion/completions/pixmill-cli"
  COMP_WORDS=(pixmill-cli convert pic.bmp -f ""); COMP_CWORD=4
  _pixmill_cli; printf "%s\n" "${COMPREPLY[@]}"' _ "$root")
for name in fc4 gba32768 mz2200-8 picross; do
  grep -qx "$name" <<<"$offered" || fail "completion does not offer $name after -f"
done
# The CMake package: the example project finds it in the unpacked root and builds three
# times (all pictures, nothing, the one picture touched).
[[ -n $(find "$root/usr/lib" -path "*/cmake/pixmill/pixmillConfig.cmake") ]] || fail "no CMake package"
"$(dirname "$0")/../../examples/graphics/check-builds.sh" "$root/usr" ||
  fail "the example project does not build with the CMake package as it should"
echo "check-package: $(basename "$deb") installs and works"
