#!/usr/bin/env bash
# Rewrites the conformance tables in docs/robustness.md: every BMP Suite (g, q, b, x) and
# PngSuite file loaded or refused, and the loaded pixels against ImageMagick's decode under
# the program's load rules (tests/conformance/ConformanceReport.cpp says how). Exits non-zero
# when a difference is left unexplained; the tables are written either way.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-deps.sh
cmake -S . -B out/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIXMILL_WERROR=ON >/dev/null
cmake --build out/release -j2 --target conformance_report

tables=$(mktemp)
trap 'rm -f "$tables"' EXIT
status=0
out/release/tests/conformance_report tests/data/third_party >"$tables" || status=$?

doc=docs/robustness.md
begin='<!-- conformance tables: written by scripts/conformance.sh -->'
end='<!-- end of conformance tables -->'
# Everything between the two marker lines is replaced; the rest of the document stays.
awk -v begin="$begin" -v end="$end" -v tables="$tables" '
  $0 == begin { print; while ((getline line < tables) > 0) print line; skipping = 1; next }
  $0 == end { skipping = 0 }
  !skipping { print }
' "$doc" >"$doc.new"
mv "$doc.new" "$doc"
tail -n 1 "$tables"
exit "$status"
