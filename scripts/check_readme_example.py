#!/usr/bin/env python3
"""Checks that every code block of README.md announced by a line
"<!-- example: PATH -->" is, line for line, the code of PATH between its
"// README example begin" and "// README example end" lines (indentation
aside). Names the first differing line; exits 1 on any difference.

Usage: check_readme_example.py [ROOT]
"""
import os
import re
import sys

MARKER = re.compile(r"^<!-- example: (\S+) -->$")


def dedent(lines):
    indent = min((len(l) - len(l.lstrip()) for l in lines if l.strip()), default=0)
    return [l[indent:].rstrip() if l.strip() else "" for l in lines]


def block_after(lines, start):
    """The indented code block right after line start of the README."""
    out = []
    for line in lines[start + 1:]:
        if line.startswith("    ") or not line.strip():
            out.append(line)
        else:
            break
    while out and not out[-1].strip():
        out.pop()
    return dedent(out)


def marked_code(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    begin = [i for i, l in enumerate(lines) if l.strip() == "// README example begin"]
    end = [i for i, l in enumerate(lines) if l.strip() == "// README example end"]
    if len(begin) != 1 or len(end) != 1 or end[0] < begin[0]:
        return None
    return dedent(lines[begin[0] + 1:end[0]])


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
        readme = f.read().split("\n")
    failures = 0
    found = 0
    for n, line in enumerate(readme):
        m = MARKER.match(line.strip())
        if not m:
            continue
        found += 1
        source = m.group(1)
        code = marked_code(os.path.join(root, source))
        if code is None:
            print(f"README.md:{n + 1}: {source} has no single README example begin/end pair")
            failures += 1
            continue
        shown = block_after(readme, n)
        for i in range(max(len(code), len(shown))):
            a = shown[i] if i < len(shown) else "<end>"
            b = code[i] if i < len(code) else "<end>"
            if a != b:
                print(f"README.md:{n + 2 + i}: differs from {source}:\n  README: {a}\n  test:   {b}")
                failures += 1
                break
    if not found:
        print("README.md: no example marker")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
