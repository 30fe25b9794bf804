#!/usr/bin/env bash
# Makes the pictures of the colour-fitting quality comparison (bench/quality.sh): fetches the
# Debian packages that ship them (apt-get download, unpacked with dpkg -x, never installed),
# then crops or scales each to a sensible size and writes it as an opaque 24-bit PNG
# (transparent parts put on black) into the cache folder. Pictures already there are kept.
#
#   bench/quality-pictures.sh [CACHE_DIR]     (default: out/quality/pictures)
#
# Prints the cache folder. The sources and their licences are listed in docs/quality.md.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cache=$(realpath -m "${1:-$root/out/quality/pictures}")
magick=/usr/bin/convert-im6.q16
command -v "$magick" >/dev/null || {
  echo "quality-pictures: $magick is missing (scripts/setup-deps.sh installs imagemagick)" >&2
  exit 1
}

# NAME PACKAGE FILE-IN-PACKAGE IMAGEMAGICK-OPERATIONS
pictures=(
  "astronaut|python3-skimage|usr/lib/python3/dist-packages/skimage/data/astronaut.png|-resize 320x320^ -gravity center -extent 320x320"
  "chelsea|python3-skimage|usr/lib/python3/dist-packages/skimage/data/chelsea.png|-resize 360x240^ -gravity center -extent 360x240"
  "coffee|python3-skimage|usr/lib/python3/dist-packages/skimage/data/coffee.png|-resize 360x240^ -gravity center -extent 360x240"
  "rocket|python3-skimage|usr/lib/python3/dist-packages/skimage/data/rocket.jpg|-resize 360x240^ -gravity center -extent 360x240"
  "hubble|python3-skimage|usr/lib/python3/dist-packages/skimage/data/hubble_deep_field.jpg|-crop 640x400+180+240"
  "retina|python3-skimage|usr/lib/python3/dist-packages/skimage/data/retina.jpg|-resize 320x320^ -gravity center -extent 320x320"
  "rescue-tiles|mrrescue|usr/share/games/mrrescue/mrrescue.love:data/tiles.png|"
  "rescue-splash|mrrescue|usr/share/games/mrrescue/mrrescue.love:data/splash.png|"
  "tecno-shop|tecnoballz-data|usr/share/games/tecnoballz/lores/shop.png|"
  "tecno-tiles|tecnoballz-data|usr/share/games/tecnoballz/lores/tilesmap.png|-crop 256x256+0+0"
  "crawl-items|crawl-tiles-data|usr/share/crawl/dat/tiles/main.png|-crop 256x256+0+0"
  "crawl-walls|crawl-tiles-data|usr/share/crawl/dat/tiles/wall.png|-crop 256x256+256+256"
  "crawl-dragon|crawl-tiles-data|usr/share/crawl/dat/tiles/title_denzi_dragon.png|"
  "crawl-firemage|crawl-tiles-data|usr/share/crawl/dat/tiles/title_firemage.png|"
)

mkdir -p "$cache"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Unpacks PACKAGE into $work/PACKAGE once (apt-get download runs as the caller; the lists must
# have been updated once on this machine).
unpack() {
  local package=$1
  [ -d "$work/$package" ] && return
  (cd "$work" && apt-get download -q "$package" >/dev/null 2>&1) || {
    echo "quality-pictures: cannot download $package (run apt-get update once)" >&2
    exit 1
  }
  dpkg -x "$work/${package}"_*.deb "$work/$package"
}

# The picture file itself: FILE, or MEMBER of the zip archive FILE for "FILE:MEMBER".
source_file() {
  local package=$1 path=$2
  case $path in
    *:*)
      local archive=${path%%:*} member=${path#*:}
      unzip -q -o -d "$work/$package.zip" "$work/$package/$archive" "$member"
      echo "$work/$package.zip/$member"
      ;;
    *) echo "$work/$package/$path" ;;
  esac
}

for entry in "${pictures[@]}"; do
  IFS='|' read -r name package path operations <<<"$entry"
  out="$cache/$name.png"
  [ -s "$out" ] && continue
  unpack "$package"
  src=$(source_file "$package" "$path")
  # shellcheck disable=SC2086 # the operations are several words on purpose
  "$magick" -quiet "${src}[0]" $operations +repage -background black -alpha remove -alpha off \
    -type TrueColor -define png:color-type=2 "PNG24:$out.tmp"
  mv "$out.tmp" "$out"
done
echo "$cache"
