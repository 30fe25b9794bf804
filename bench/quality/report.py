"""Markdown tables and verdicts of the colour-fitting quality comparison (bench/quality.sh).

Usage: python3 bench/quality/report.py SCORES.tsv

SCORES.tsv has the columns picture, colours, target, tool, butteraugli, ssim; the other tools'
lines have target "-". For each colour count it prints a table, one line per picture and
target format, each cell "butteraugli / SSIM" with the best of the line in bold, then the
verdicts: for each pixmill variant (the format's own dither, --dither floyd) and each metric,
on how many pictures it is better than each other tool (strictly for ImageMagick and at 4
colours, "at least as good" for pngquant at 16 and 256 colours; two exact results tie as a
win), and which pictures lose.
"""

import csv
import sys
from collections import defaultdict

OTHERS = ["pngquant", "im", "im-fs"]
OURS = ["pixmill", "pixmill-floyd"]
# (metric, True when lower is better)
METRICS = [("butteraugli", True), ("ssim", False)]


def load(path):
    scores = defaultdict(dict)  # (picture, colours, target) -> tool -> (butteraugli, ssim)
    with open(path, newline="") as f:
        for row in csv.DictReader(f, delimiter="\t"):
            value = (float(row["butteraugli"]), float(row["ssim"]))
            scores[(row["picture"], int(row["colours"]), row["target"])][row["tool"]] = value
    return scores


def rows_of(scores, colours):
    """(picture, target, {tool: scores}) for every pixmill target at that count, the other
    tools' scores added; with no pixmill line, one line per picture with the others alone."""
    pictures = sorted({p for (p, c, _) in scores if c == colours})
    out = []
    for picture in pictures:
        theirs = scores.get((picture, colours, "-"), {})
        targets = sorted(t for (p, c, t) in scores if p == picture and c == colours and t != "-")
        for target in targets or ["-"]:
            out.append((picture, target, {**theirs, **scores.get((picture, colours, target), {})}))
    return out


def better(a, b, lower, ties_win):
    """a beats b; a tie wins when ties_win or when both are perfect (both tools exact)."""
    perfect = 0.0 if lower else 1.0
    if a == b:
        return ties_win or a == perfect
    return a < b if lower else a > b


def table(rows, colours):
    tools = OURS + OTHERS
    lines = [f"### {colours} colours", "",
             "| picture | target | " + " | ".join(tools) + " |",
             "|---|---|" + "---|" * len(tools)]
    for picture, target, results in rows:
        best = [min(v[0] for v in results.values()), max(v[1] for v in results.values())]
        cells = []
        for tool in tools:
            if tool not in results:
                cells.append("")
                continue
            b, s = results[tool]
            b_text = f"**{b:.3f}**" if b == best[0] else f"{b:.3f}"
            s_text = f"**{s:.4f}**" if s == best[1] else f"{s:.4f}"
            cells.append(f"{b_text} / {s_text}")
        lines.append(f"| {picture} | {target} | " + " | ".join(cells) + " |")
    return "\n".join(lines)


def verdicts(rows, colours):
    lines = []
    for ours in OURS:
        by_target = defaultdict(list)
        for picture, target, results in rows:
            if ours in results:
                by_target[target].append((picture, results))
        for target, entries in sorted(by_target.items()):
            for index, (metric, lower) in enumerate(METRICS):
                parts = []
                for other in OTHERS:
                    ties_win = other == "pngquant" and colours != 4
                    losers = [p for p, r in entries
                              if not better(r[ours][index], r[other][index], lower, ties_win)]
                    wins = len(entries) - len(losers)
                    text = f"{'>=' if ties_win else '>'} {other} {wins}/{len(entries)}"
                    if losers:
                        text += " (not: " + ", ".join(losers) + ")"
                    parts.append(text)
                lines.append(f"- {ours} {target}, {metric}: " + "; ".join(parts))
    return "\n".join(lines)


def main():
    scores = load(sys.argv[1])
    for colours in (4, 16, 256):
        rows = rows_of(scores, colours)
        if not rows:
            continue
        print(table(rows, colours))
        print()
        text = verdicts(rows, colours)
        if text:
            print(text)
            print()


if __name__ == "__main__":
    main()
