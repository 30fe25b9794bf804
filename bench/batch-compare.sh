#!/usr/bin/env bash
# `pixmill-cli batch` against one `pixmill-cli convert` process a picture: 500 small
# pictures (32 x 32 up to 256 x 240, 4 and 24 bits, BMP and PNG) converted to gba16 or
# gba32768 C and fc4 binary, timed by hyperfine as whole runs on the machine's cores:
#   - batch -j 2 (one process, two workers);
#   - 500 convert processes, two at a time (xargs -P 2), the way make -j2 would run them;
#   - 500 convert processes one after another.
# Then the peak memory of the batch run (/usr/bin/time -v) against its rule: the rule of
# one conversion of the largest picture (twice its file + 32 MiB, as bench/compare.sh
# holds every conversion to) + 32 MiB a worker. Prints markdown tables.
#
#   bench/batch-compare.sh [BUILD_DIR]    BUILD_DIR defaults to out/release
#   PIXMILL_COMPARE_RUNS=N                timed runs per command (default 5)
#   PIXMILL_BATCH_MEMORY_ONLY=1           only the peak memory
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-out/release}
runs=${PIXMILL_COMPARE_RUNS:-5}
count=500
for tool in hyperfine /usr/bin/time python3 xargs; do
  command -v "$tool" >/dev/null || { echo "batch-compare: $tool is missing; run scripts/setup-deps.sh" >&2; exit 1; }
done
cmake --build "$build" -j2 --target pixmill-cli >/dev/null
cli=$(realpath "$build/pixmill-cli")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The pictures, the manifest and the same conversions as convert argument lines.
python3 - "$work" "$count" <<'PY'
import os, random, struct, sys, zlib
work, count = sys.argv[1], int(sys.argv[2])
random.seed(7)
def bmp(path, w, h, bits, pixel):
    palette = b''.join(bytes([i * 17 % 256, i * 53 % 256, i * 97 % 256, 0]) for i in range(16)) if bits == 4 else b''
    row = ((w * bits + 31) // 32) * 4
    rows = []
    for y in range(h - 1, -1, -1):
        if bits == 4:
            r = bytes((pixel(x, y) & 15) << 4 | (pixel(x + 1, y) & 15) for x in range(0, w, 2))
        else:
            r = b''.join(struct.pack('<I', pixel(x, y))[:3] for x in range(w))
        rows.append(r + b'\0' * (row - len(r)))
    data = b''.join(rows)
    offset = 54 + len(palette)
    head = b'BM' + struct.pack('<IHHI', offset + len(data), 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, bits, 0, len(data), 2835, 2835, 16 if bits == 4 else 0, 0)
    open(path, 'wb').write(head + info + palette + data)
def png(path, w, h, pixel):
    raw = b''.join(b'\0' + b''.join(struct.pack('>I', pixel(x, y))[1:] for x in range(w)) for y in range(h))
    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
    open(path, 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
                           chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))
sizes = [(32, 32), (64, 64), (128, 96), (160, 144), (256, 240)]
manifest = open(os.path.join(work, 'm.toml'), 'w')
lines = open(os.path.join(work, 'args.txt'), 'w')
os.mkdir(os.path.join(work, 'out'))
for i in range(count):
    w, h = sizes[i % len(sizes)]
    seed = random.randrange(1 << 20)
    pixel = lambda x, y, s=seed: (x * 7 + y * 13 + s) * 0x010305 & 0xFFFFFF
    if i % 3 == 0:
        name, fmt, kind, ext = f'p{i}.bmp', 'gba16', 'c', 'c'
        bmp(os.path.join(work, name), w, h, 4, pixel)
    elif i % 3 == 1:
        name, fmt, kind, ext = f'p{i}.png', 'gba32768', 'c', 'c'
        png(os.path.join(work, name), w, h, pixel)
    else:
        name, fmt, kind, ext = f'p{i}.bmp', 'fc4', 'bin', 'bin'
        bmp(os.path.join(work, name), w, h, 4, lambda x, y, s=seed: (x // 8 + y // 8 + s) % 4)
    out = f'out/p{i}.{ext}'
    manifest.write(f'[[convert]]\ninput = "{name}"\noutput = "{out}"\nformat = "{fmt}"\nkind = "{kind}"\n')
    lines.write(f'convert {name} -f {fmt} -k {kind} -o {out} --quiet\n')
PY

cd "$work"
if [ -z "${PIXMILL_BATCH_MEMORY_ONLY:-}" ]; then
# The entries warn about colours; the separate runs are quiet, so the batch's warnings go
# to /dev/null with hyperfine's --output.
hyperfine --style basic --warmup 1 --runs "$runs" --export-json times.json --output=null \
  -n "batch -j 2" "$cli batch m.toml -j 2" \
  -n "500 processes, xargs -P 2" "xargs -P 2 -L 1 $cli < args.txt" \
  -n "500 processes, one by one" "xargs -P 1 -L 1 $cli < args.txt" >/dev/null
echo "### $count small pictures: one batch against one process a picture ($(nproc) cores)"
echo
echo "| run | mean (s) | min (s) | batch is faster by |"
echo "|---|---|---|---|"
python3 - <<'PY'
import json
results = json.load(open('times.json'))['results']
batch = results[0]['mean']
for r in results:
    print(f"| {r['command']} | {r['mean']:.3f} | {r['min']:.3f} | {r['mean'] / batch:.2f} x |")
PY
echo
fi

/usr/bin/time -v "$cli" batch m.toml -j 2 2>time.txt >/dev/null || true
peak=$(awk -F': ' '/Maximum resident set size/ { print $2 }' time.txt)
file=$(find . -maxdepth 1 -name 'p*' -printf '%s\n' | sort -n | tail -n 1)
echo "### Peak memory of the batch (-j 2)"
echo
echo "| peak (MiB) | rule: 2 x largest file + 32 MiB + 32 MiB a worker (MiB) | within |"
echo "|---|---|---|"
awk -v p="$peak" -v s="$file" 'BEGIN {
  peak = p / 1024; limit = (2 * s) / 1048576 + 32 + 2 * 32
  printf "| %.1f | %.1f | %s |\n", peak, limit, peak <= limit ? "yes" : "NO" }'
