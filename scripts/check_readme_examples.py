#!/usr/bin/env python3
"""Builds the README's example programs as a project outside the tree against
the installed package, runs each in an empty folder and compares what it
prints with the README; then checks that the same project configures with the
checkout as a sub-project (add_subdirectory) while Qt and GoogleTest are not
to be found. The project is built with no C++ standard of its own (any
CMAKE_CXX_STANDARD line is left out): the installed targets bring C++20.

From README.md: the ```cmake block that calls find_package(Zelvo) is the
project's CMakeLists.txt; each ```cpp block whose first line is
"// NAME.cpp: ..." is NAME.cpp; the first ```text block after a line ending
in "prints:" is what the program of the last such block before it prints.

Usage: check_readme_examples.py [-h|--help] --build BUILD_DIR [--compiler CXX] [ROOT]
  BUILD_DIR  a build of ROOT whose libraries are built (it is installed into a
             scratch folder)
  CXX        the compiler of that build
  ROOT       the checkout (default: the one holding this script)
Exits 1 on any difference or failed step, naming it.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^```(\w*)\s*$")
SOURCE_NAME = re.compile(r"^// (\w+)\.cpp\b")
STANDARD = re.compile(r"^\s*set\s*\(\s*CMAKE_CXX_STANDARD\w*\b.*$", re.MULTILINE)


class Failure(Exception):
    pass


def fenced_blocks(lines):
    """(language, first line number, text, line before the block) of each fenced block."""
    blocks = []
    i = 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if not m:
            i += 1
            continue
        start = i
        i += 1
        body = []
        while i < len(lines) and not lines[i].startswith("```"):
            body.append(lines[i])
            i += 1
        if i == len(lines):
            raise Failure(f"README.md:{start + 1}: a code block that never ends")
        before = next((l for l in reversed(lines[:start]) if l.strip()), "")
        blocks.append((m.group(1), start + 1, "\n".join(body) + "\n", before))
        i += 1
    return blocks


def examples(readme):
    """The CMakeLists.txt text, {name: source} and {name: expected output}."""
    with open(readme, encoding="utf-8") as f:
        blocks = fenced_blocks(f.read().split("\n"))
    project = None
    sources, outputs = {}, {}
    last = None
    for language, line, text, before in blocks:
        if language == "cmake" and "find_package(Zelvo" in text:
            if project is not None:
                raise Failure(f"README.md:{line}: a second project block")
            project = text
        elif language == "cpp":
            m = SOURCE_NAME.match(text)
            if m:
                last = m.group(1)
                sources[last] = text
        elif language == "text" and before.rstrip().endswith("prints:"):
            if last is None or last in outputs:
                raise Failure(f"README.md:{line}: an output without its program")
            outputs[last] = text
    if project is None:
        raise Failure("README.md: no ```cmake block with find_package(Zelvo)")
    if not sources:
        raise Failure("README.md: no ```cpp block starting with // NAME.cpp")
    for name in sources:
        if name not in outputs:
            raise Failure(f"README.md: {name}.cpp has no \"prints:\" block")
    return project, sources, outputs


def run(command, cwd=None, what=None):
    result = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        raise Failure(f"{what or ' '.join(command)} failed ({result.returncode}):\n{result.stdout}")
    return result.stdout


def check(root, build, compiler, scratch):
    project, sources, outputs = examples(os.path.join(root, "README.md"))
    source_dir = os.path.join(scratch, "src")
    os.makedirs(source_dir)
    with open(os.path.join(source_dir, "CMakeLists.txt"), "w", encoding="utf-8") as f:
        f.write(STANDARD.sub("", project))
    for name, text in sources.items():
        with open(os.path.join(source_dir, name + ".cpp"), "w", encoding="utf-8") as f:
            f.write(text)

    prefix = os.path.join(scratch, "prefix")
    run(["cmake", "--install", build, "--prefix", prefix], what="the install")
    configure = ["cmake", "-S", source_dir, "-B", os.path.join(scratch, "build"), "-G", "Ninja",
                 "-DCMAKE_PREFIX_PATH=" + prefix]
    if compiler:
        configure.append("-DCMAKE_CXX_COMPILER=" + compiler)
    run(configure, what="configuring the examples against the installed package")
    run(["cmake", "--build", os.path.join(scratch, "build")], what="building the examples")

    for name in sources:
        folder = os.path.join(scratch, "run-" + name)
        os.makedirs(folder)
        program = os.path.join(scratch, "build", name)
        result = subprocess.run([program], cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if result.returncode != 0:
            raise Failure(f"{name} ended with {result.returncode}:\n{result.stderr}")
        if result.stdout != outputs[name]:
            raise Failure(f"{name} printed:\n{result.stdout}the README says:\n{outputs[name]}")
        print(f"{name}: prints what the README says")

    # The same project with the checkout inside it: only the libraries, so
    # neither Qt nor GoogleTest is looked for.
    inside = os.path.join(scratch, "inside")
    os.makedirs(inside)
    with open(os.path.join(inside, "CMakeLists.txt"), "w", encoding="utf-8") as f:
        f.write(project.replace("find_package(Zelvo REQUIRED)", f'add_subdirectory("{root}" zelvo)'))
    for name, text in sources.items():
        with open(os.path.join(inside, name + ".cpp"), "w", encoding="utf-8") as f:
            f.write(text)
    configure = ["cmake", "-S", inside, "-B", os.path.join(scratch, "inside-build"), "-G", "Ninja",
                 "-DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON", "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON"]
    if compiler:
        configure.append("-DCMAKE_CXX_COMPILER=" + compiler)
    run(configure, what="configuring the examples with the checkout as a sub-project")
    print("as a sub-project: configures without Qt and GoogleTest")


def main():
    args = sys.argv[1:]
    if any(a in ("-h", "--help") for a in args):
        print(__doc__.strip())
        return 0
    build = compiler = root = None
    while args:
        a = args.pop(0)
        if a in ("--build", "--compiler") and args:
            value = args.pop(0)
            if a == "--build":
                build = value
            else:
                compiler = value
        elif not a.startswith("-") and root is None:
            root = a
        else:
            print(f"check_readme_examples.py: unexpected argument {a}\n\n{__doc__.strip()}", file=sys.stderr)
            return 2
    if build is None:
        print(f"check_readme_examples.py: --build is needed\n\n{__doc__.strip()}", file=sys.stderr)
        return 2
    root = os.path.abspath(root or os.path.join(os.path.dirname(__file__), ".."))
    scratch = tempfile.mkdtemp(prefix="zelvo-readme-")
    try:
        check(root, os.path.abspath(build), compiler, scratch)
    except Failure as failure:
        print(failure)
        return 1
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
