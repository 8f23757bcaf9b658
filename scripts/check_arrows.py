#!/usr/bin/env python3
"""Checks the layer arrows: every #include of the code, test and benchmark
folders must point to a folder its own folder may use. Prints one line per
offending include (file:line: what and why) and exits 1 when there is any.

Usage: check_arrows.py [-h|--help] [ROOT]   (default: the checkout holding this script)
A ROOT without the code folders, or without a source file in them, fails.
"""
import os
import re
import sys

# The layer table: folder -> the code folders its files may include (its own
# folder is always allowed). A test folder may include its own files, the
# shared test support, the fuzz helpers and what its code folder may use; a
# benchmark folder may include the shared test support and fuzz helpers too.
# The test machinery that programs link (tests/support/ sub-folders with a
# row) may include only what its row names; of it, tools/ may use the
# scripted interaction.
LAYERS = {
    "platform": [],
    "engine": ["platform"],
    "sql": ["engine", "platform"],
    "classlib": ["platform"],
    "components": ["classlib", "sql", "engine", "platform"],
    "ui": ["classlib", "platform"],
    "app": ["ui", "components", "classlib", "sql", "engine", "platform"],
    "tools": ["tests/support/interaction", "app", "ui", "components", "classlib", "sql", "engine", "platform"],
    "bench": ["sql", "engine", "platform"],
    "bench/startup": ["tools/journal_filler", "app", "ui", "components", "classlib", "sql", "engine",
                      "platform"],
    "bench/journal": ["tools/journal_filler", "app", "ui", "components", "classlib", "sql", "engine",
                      "platform"],
    "tests/support": ["ui", "components", "classlib", "sql", "engine", "platform"],
    "tests/support/file_faults": ["platform"],
    "tests/support/interaction": ["ui", "platform"],
    "tests/fuzz": ["sql", "engine", "platform"],
}
TEST_SHARED = ["tests/support", "tests/fuzz"]

# Folders whose files may include Qt headers.
QT_FOLDERS = ["ui", "app", "tools", "bench/journal", "tests/ui", "tests/app", "tests/tools", "tests/support/qt",
              "tests/support/interaction"]

# The pure codecs of the on-disk images: nothing of the engine beyond
# themselves and the status codes.
FORMAT_FOLDER = "engine/format"
FORMAT_MAY_USE = ["engine/format", "platform", "engine/engine_error_code.h"]

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
SCANNED = ["platform", "engine", "sql", "classlib", "components", "ui", "app", "tools", "bench", "tests"]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
QT_HEADER = re.compile(r"^Q[A-Za-z0-9]*(/|$)|^Qt[A-Za-z]*/")


def under(path, folder):
    return path == folder or path.startswith(folder + "/")


def folder_of(path):
    """The layer-table row of a source file, most specific first."""
    for row in sorted(LAYERS, key=len, reverse=True):
        if under(path, row):
            return row
    if path.startswith("tests/"):
        parts = path.split("/")
        return "tests/" + parts[1] if len(parts) > 2 else None
    return path.split("/")[0]


def allowed_targets(row):
    if row.startswith("tests/support/"):
        return [row] + LAYERS[row]
    if row in LAYERS:
        return [row] + LAYERS[row] + (TEST_SHARED if row.startswith(("tests/", "bench")) else [])
    if row.startswith("tests/"):
        code = row[len("tests/"):]
        return [row, code] + LAYERS.get(code, []) + TEST_SHARED
    return [row]


def resolve(root, including, name):
    """The repository path a quoted include names, searched as the compiler
    does: beside the including file, then from the root, then from tests/."""
    for base in (os.path.dirname(including), "", "tests"):
        candidate = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def check_file(root, path):
    problems = []
    row = folder_of(path)
    allowed = allowed_targets(row)
    qt_ok = any(under(path, f) for f in QT_FOLDERS)
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            kind, name = m.groups()
            where = f"{path}:{number}"
            if QT_HEADER.match(name):
                if not qt_ok:
                    problems.append(f"{where}: Qt include <{name}> outside the Qt layers")
                continue
            if kind == "<":
                continue
            target = resolve(root, path, name)
            if target is None:
                continue  # generated or external; the compiler reports it
            if not any(under(target, a) for a in allowed):
                problems.append(f'{where}: "{name}" -> {folder_of(target)}/ is not allowed from {row}/')
            elif under(path, FORMAT_FOLDER) and not any(under(target, a) for a in FORMAT_MAY_USE):
                problems.append(f'{where}: "{name}": a format/ file may include only format/, platform/ '
                                f"and the status codes")
    return problems


def main():
    args = sys.argv[1:]
    if args and args[0] in ("-h", "--help"):
        print(__doc__.strip())
        return 0
    if len(args) > 1 or (args and args[0].startswith("-")):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), ".."))
    # A tree without the code folders would pass unchecked.
    missing = [top for top in SCANNED if not os.path.isdir(os.path.join(root, top))]
    if missing:
        print(f"{root}: no {', '.join(f + '/' for f in missing)}: not a checkout of the project")
        return 1
    problems = []
    scanned = 0
    for top in SCANNED:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames.sort()
            for name in sorted(filenames):
                if name.endswith(SOURCE_SUFFIXES):
                    path = os.path.relpath(os.path.join(dirpath, name), root)
                    problems += check_file(root, path)
                    scanned += 1
    if not scanned:
        print(f"{root}: no source file to check")
        return 1
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) against the layer arrows")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
