#!/usr/bin/python3
"""Cuts the interface's fonts down to the characters its atlas bakes, for the page.

    cut-fonts.py UIFONTS_CPP FONT_FOLDER OUT_FOLDER

The characters are the ranges in the atlas's source (kRanges, kLargeRanges of UiFonts.cpp), so
the page draws exactly what the desktop draws. Hinting and the layout tables go: the atlas's
rasteriser reads outlines and advances only.
"""
import re
import sys
from pathlib import Path

from fontTools import subset

FONTS = ["DejaVuSans.ttf", "DejaVuSans-Bold.ttf"]


def atlas_characters(source: str) -> set[int]:
    chars = set()
    lists = re.findall(r"const ImWchar k\w*Ranges\[\]\s*=\s*\{([^}]*)\}", source)
    if not lists:
        raise SystemExit("cut-fonts: no ImWchar ranges found in the atlas's source")
    for body in lists:
        numbers = [int(n, 0) for n in re.findall(r"0x[0-9A-Fa-f]+|\d+", body)]
        if not numbers or numbers[-1] != 0 or len(numbers) % 2 != 1:
            raise SystemExit("cut-fonts: a range list that is not pairs ending in 0: " + body.strip())
        for lo, hi in zip(numbers[0:-1:2], numbers[1:-1:2]):
            chars.update(range(lo, hi + 1))
    return chars


def main() -> int:
    if len(sys.argv) != 4:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    source, fonts, out = Path(sys.argv[1]), Path(sys.argv[2]), Path(sys.argv[3])
    chars = atlas_characters(source.read_text(encoding="utf-8"))
    out.mkdir(parents=True, exist_ok=True)
    for name in FONTS:
        options = subset.Options()
        options.hinting = False
        options.layout_features = []
        options.name_IDs = [0, 1, 2, 3, 4, 5, 6]  # the copyright and licence lines stay
        options.notdef_outline = True
        options.drop_tables += ["FFTM", "MATH", "GDEF", "GPOS", "GSUB"]
        font = subset.load_font(str(fonts / name), options)
        subsetter = subset.Subsetter(options)
        subsetter.populate(unicodes=chars)
        subsetter.subset(font)
        tmp = out / (name + ".tmp")
        subset.save_font(font, str(tmp), options)
        tmp.replace(out / name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
