#!/usr/bin/env python3
"""Makes the decode target's seeds: every format and kind converted from the samples with
pixmill-cli, each main file and side file packed in the target's input layout
(format, kind, width as 16 bits little-endian, then role byte, 16-bit length, bytes per file).

    fuzz/make-decode-seeds.py out/release/pixmill-cli
"""
import os
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SEEDS = os.path.join(ROOT, "fuzz", "corpus", "decode")
# Role numbers of the target: 0 main, 1-5 side files by extension, 6-8 plane files.
SIDE_ROLES = {".dat": 1, ".pal": 2, ".p16": 3, ".p32": 4, ".bas": 5}
PLANE_ROLES = {"B": 6, "R": 7, "G": 8}


def formats(cli):
    rows = subprocess.run([cli, "formats", "--tsv"], check=True, capture_output=True,
                          text=True).stdout.splitlines()
    for row in rows:
        index, name, kinds, extensions, depths = row.split("\t")[:5]
        yield int(index), name, kinds.split(","), extensions.split(","), depths


def pack(index, kind, width, files):
    data = bytes([index, kind]) + struct.pack("<H", width)
    for role, content in files:
        data += bytes([role]) + struct.pack("<H", len(content)) + content
    return data


def role_of(path, main):
    base, ext = os.path.splitext(main)
    if path == main:
        return 0
    if path.startswith(base) and os.path.splitext(path)[1] in SIDE_ROLES and \
            os.path.splitext(path)[0] == base:
        return SIDE_ROLES[os.path.splitext(path)[1]]
    stem = os.path.basename(path)
    for letter, role in PLANE_ROLES.items():
        if letter in stem.replace(os.path.basename(base), "", 1):
            return role
    raise SystemExit(f"unknown file {path} beside {main}")


def main():
    cli = os.path.abspath(sys.argv[1])
    # The convert target's 16 x 16 seeds, without their flag byte.
    scratch = tempfile.mkdtemp()
    pictures = {}
    for label, seed, extension in (("4bit", "sample16-bmp", ".bmp"),
                                   ("24bit", "sample16-png", ".png")):
        with open(os.path.join(ROOT, "fuzz", "corpus", "convert", seed), "rb") as f:
            picture = os.path.join(scratch, label + extension)
            with open(picture, "wb") as out:
                out.write(f.read()[1:])
        pictures[label] = (picture, 16)
    for index, name, kinds, extensions, depths in formats(cli):
        for kind_index, (kind, ext) in enumerate(zip(kinds, extensions)):
            for label, (picture, width) in pictures.items():
                if label == "24bit" and depths not in ("all", "4, 8, 24 or 32"):
                    continue
                with tempfile.TemporaryDirectory() as folder:
                    main_path = os.path.join(folder, "in" + ext)
                    result = subprocess.run([cli, "convert", picture, "-f", name, "-k", kind,
                                             "-o", main_path, "--quiet"], capture_output=True)
                    if result.returncode != 0:
                        continue
                    files = []
                    for entry in sorted(os.listdir(folder)):
                        path = os.path.join(folder, entry)
                        with open(path, "rb") as f:
                            files.append((role_of(path, main_path), f.read()))
                    seed = pack(index, kind_index, width, files)
                    with open(os.path.join(SEEDS, f"{name}-{kind.lower()}-{label}"), "wb") as f:
                        f.write(seed)


if __name__ == "__main__":
    main()
