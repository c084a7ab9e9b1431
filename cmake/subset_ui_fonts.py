#!/usr/bin/python3
"""Writes the interface's own faces: Noto Sans CJK SC, its mono face and Noto Serif CJK SC,
regular and bold, cut down to the characters of the interface's texts and renamed to families
of their own.

A CJK face is about 20 MB; the few hundred characters the interface draws lie all over it, so
the pages a process touches add up to most of the file. The cut faces hold the same glyphs
in half a megabyte; characters they lack (a file's name, say) come from the full faces.

  subset_ui_fonts.py --sans-regular TTC --sans-bold TTC [--serif-regular TTC --serif-bold TTC]
                     --output DIR SOURCE...
SOURCE is a file or a folder of .json, .qml, .js, .cpp and .h files whose characters the
faces keep, besides the fixed ranges below.
"""
import argparse
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection

# The collection, the source family in it, and the family it becomes.
FACES = [
    ("sans", "Noto Sans CJK SC", "Corvane Sans"),
    ("sans", "Noto Sans Mono CJK SC", "Corvane Sans Mono"),
    ("serif", "Noto Serif CJK SC", "Corvane Serif"),
]
# Latin with its accents, punctuation, figures, arrows and the symbols that sizes, paths and
# file names written in Latin letters need; CJK punctuation and the full-width forms.
RANGES = [
    (0x0020, 0x007E), (0x00A0, 0x024F), (0x2000, 0x206F), (0x20A0, 0x20BF), (0x2100, 0x214F),
    (0x2150, 0x218F), (0x2190, 0x21FF), (0x2200, 0x22FF), (0x2300, 0x23FF), (0x2460, 0x24FF),
    (0x2500, 0x25FF), (0x2600, 0x26FF), (0x2700, 0x27BF), (0x3000, 0x303F), (0xFF00, 0xFFEF),
]
TEXT_SUFFIXES = (".json", ".qml", ".js", ".cpp", ".h")


def text_files(sources):
    for source in sources:
        if os.path.isdir(source):
            for folder, _, names in os.walk(source):
                for name in sorted(names):
                    if name.endswith(TEXT_SUFFIXES):
                        yield os.path.join(folder, name)
        else:
            yield source


def characters(sources):
    found = set()
    for path in text_files(sources):
        with open(path, encoding="utf-8", errors="ignore") as f:
            found.update(ord(c) for c in f.read() if ord(c) >= 0x80)
    for first, last in RANGES:
        found.update(range(first, last + 1))
    return found


def face_named(collection, family):
    for font in collection.fonts:
        if font["name"].getDebugName(1) == family:
            return font
    raise SystemExit(f"no face named {family!r} in the collection")


def rename(font, family, style):
    postscript = family.replace(" ", "") + "-" + style
    for record in font["name"].names:
        if record.nameID in (1, 16):
            record.string = family
        elif record.nameID == 3:
            record.string = postscript
        elif record.nameID == 4:
            record.string = f"{family} {style}"
        elif record.nameID == 6:
            record.string = postscript


def write(collections, style, codepoints, output):
    for design, source_family, family in FACES:
        collection_path = collections.get(design)
        if not collection_path:
            continue
        # Each cut needs the face whole, read afresh.
        font = face_named(TTCollection(collection_path), source_family)
        options = subset.Options()
        options.layout_features = ["*"]
        options.name_IDs = ["*"]
        options.name_languages = ["*"]
        options.notdef_outline = True
        subsetter = subset.Subsetter(options)
        subsetter.populate(unicodes=codepoints)
        subsetter.subset(font)
        rename(font, family, style)
        path = os.path.join(output, family.replace(" ", "") + "-" + style + ".otf")
        partial = path + ".part"
        font.save(partial)
        os.replace(partial, path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sans-regular", required=True)
    parser.add_argument("--sans-bold", required=True)
    parser.add_argument("--serif-regular")
    parser.add_argument("--serif-bold")
    parser.add_argument("--output", required=True)
    parser.add_argument("sources", nargs="+")
    arguments = parser.parse_args()
    os.makedirs(arguments.output, exist_ok=True)
    codepoints = characters(arguments.sources)
    write({"sans": arguments.sans_regular, "serif": arguments.serif_regular}, "Regular", codepoints,
          arguments.output)
    write({"sans": arguments.sans_bold, "serif": arguments.serif_bold}, "Bold", codepoints, arguments.output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
