#!/usr/bin/env python3
"""Quarvelin.exe carries the page: the bytes the browser tests load (the page
file with the build's Data Dragon origin filled in) are inside the executable
as they are, and differ from the repository's file only by that origin.

usage: embedded_check.py <Quarvelin.exe> <built page> <page source> <Data Dragon origin>
"""
import sys


def main(exe, built, source, origin):
    with open(exe, "rb") as f:
        program = f.read()
    with open(built, "rb") as f:
        page = f.read()
    with open(source, "rb") as f:
        original = f.read()
    failures = []
    if original.replace(b"@QV_DDRAGON_ORIGIN@", origin.encode()) != page:
        failures.append("the built page is not the source with the origin filled in")
    if b"@QV_DDRAGON_ORIGIN@" in page or origin.encode() not in page:
        failures.append("the built page lacks the Data Dragon origin")
    if program.count(page) != 1:
        failures.append(f"the page's {len(page)} bytes appear {program.count(page)} times in the executable")
    for f in failures:
        print("FAIL:", f)
    print(f"page: {len(page)} bytes, executable: {len(program)} bytes")
    print(f"1 passed, 0 failed" if not failures else f"0 passed, 1 failed")
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))
