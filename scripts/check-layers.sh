#!/usr/bin/env bash
# Checks that no folder of the core includes a folder above it, and that the operating
# system's own headers are included only by the platform layer. From the bottom:
#   platform  the calls of the operating system (files, standard streams, signals, waits),
#             POSIX and Windows, behind one interface
#   base      shared vocabulary: status, format rows, names, colour words, output files,
#             each text writer beside its reader
#   picture   pictures and their BMP and PNG loaders and writer
#   convert, decode, edit   the two directions of a format, and the edits
#   formats   the format families (both directions) and the table of the 30 formats
#   doc       the document that drives all of them
set -euo pipefail
cd "$(dirname "$0")/../src/core"
rank() {
  case $1 in
    platform) echo -1 ;; base) echo 0 ;; picture) echo 1 ;; convert | decode | edit) echo 2 ;;
    formats) echo 3 ;; doc) echo 4 ;; *) echo 99 ;;
  esac
}
status=0
while IFS=: read -r file include; do
  from=${file%%/*}
  to=$(sed -E 's@.*#include "([a-z]+)/.*@\1@' <<<"$include")
  if [ "$(rank "$to")" -gt "$(rank "$from")" ] ||
     { [ "$(rank "$to")" -eq "$(rank "$from")" ] && [ "$to" != "$from" ]; }; then
    echo "layers: $file includes ${include#*#include } (a folder that is not below $from)"
    status=1
  fi
done < <(grep -rHoE '#include "[a-z]+/[^"]+"' --include=*.h --include=*.cpp .| sed 's@^\./@@')

# The system's headers: POSIX ones, Windows ones, and the C runtime's descriptor calls.
system_headers='#include <(unistd|fcntl|poll|signal|pthread|termios|dirent|pwd|grp|windows|io|direct|shellapi)\.h>|#include <sys/'
while IFS= read -r found; do
  echo "layers: $found (operating system calls belong in src/core/platform)"
  status=1
done < <(cd .. && grep -rnE "$system_headers" --include=*.h --include=*.cpp core cli app |
           grep -v '^core/platform/' || true)
exit $status
