#!/usr/bin/env python3
"""Lists every test of a ctest run that skipped anything, with its reason, and
fails the run when a reason is not the one `make test` allows.

    skip_report.py <ctest's JUnit file>

`make test` runs ctest with --output-junit and keeps the whole output of
passing tests (--test-output-size-passed), because ctest counts a binary whose
cases all skipped as passed. What is looked for in each test's output:

- GoogleTest cases that skipped: "[  SKIPPED ] Suite.Case", with the message
  printed after "<file>:<line>: Skipped";
- node:test cases that skipped ("﹣ name (1.2ms) # reason") or are marked todo;
- the Wine test scripts' "SKIPPED: <reason>" lines (tests/shell/exe_test.py);
- tests ctest itself did not run (disabled, or a skip return code).

The one reason allowed is one no machine of ours can meet: a real WebView2
runtime (Wine has none). Such a skip must name it ("needs a real WebView2
runtime"). Anything else - a missing simulator, browser or package - fails.
"""
import re
import sys
import xml.etree.ElementTree as ElementTree

ALLOWED = re.compile(r"\ba real WebView2 runtime\b")

GTEST_RUN = re.compile(r"^\[ RUN      \] (\S+)")
GTEST_SKIPPED = re.compile(r"^\[  SKIPPED \] (\S+) \(\d+ ms\)")
GTEST_SKIP_AT = re.compile(r"^.*:\d+: Skipped$")
NODE_SKIPPED = re.compile(r"^\s*\N{SMALL HYPHEN-MINUS} (.*?) \([\d.]+m?s\)(?: # (.*))?$")
NODE_TODO = re.compile(r"^\s*\N{INFORMATION SOURCE} todo (\d+)$")
SCRIPT_SKIPPED = re.compile(r"^\s*SKIPPED: (.*)$")


def gtest_skips(lines):
    """(case, reason) for each GoogleTest case that skipped."""
    found = []
    current, reason, collecting = None, [], False
    for line in lines:
        m = GTEST_RUN.match(line)
        if m:
            current, reason, collecting = m.group(1), [], False
            continue
        m = GTEST_SKIPPED.match(line)
        if m:
            found.append((m.group(1), " ".join(r.strip() for r in reason if r.strip()) or "(no reason given)"))
            current, reason, collecting = None, [], False
            continue
        if current is None:
            continue
        if GTEST_SKIP_AT.match(line):
            collecting = True
            reason.append("")
        elif collecting:
            if line.startswith("[") or re.match(r"^.*:\d+: (Failure|Skipped)$", line):
                collecting = False
            else:
                reason.append(line)
    return found


def other_skips(lines):
    found = []
    for line in lines:
        m = NODE_SKIPPED.match(line)
        if m:
            found.append((m.group(1), m.group(2) or "(no reason given)"))
            continue
        m = NODE_TODO.match(line)
        if m and int(m.group(1)) > 0:
            found.append(("todo", "%s test(s) marked todo" % m.group(1)))
            continue
        m = SCRIPT_SKIPPED.match(line)
        if m:
            found.append(("", m.group(1)))
    return found


def skips_of(case):
    """(what, reason) for everything this ctest test skipped."""
    out = (case.findtext("system-out") or "").replace("\r\n", "\n")
    status = case.get("status", "")
    if status in ("disabled", "notrun"):
        first = next((line for line in out.splitlines() if line.strip()), "")
        return [("", "not run by ctest (%s)%s" % (status, ": " + first.strip() if first else ""))]
    lines = out.split("\n")
    return gtest_skips(lines) + other_skips(lines)


def main(argv):
    if len(argv) != 1:
        sys.exit("usage: skip_report.py <ctest JUnit file>")
    try:
        root = ElementTree.parse(argv[0]).getroot()
    except (OSError, ElementTree.ParseError) as e:
        print("skip report: cannot read ctest's results %s: %s" % (argv[0], e))
        return 1
    cases = list(root.iter("testcase"))
    if not cases:
        print("skip report: ctest's results %s name no test" % argv[0])
        return 1
    refused = 0
    listed = []
    for case in cases:
        for what, reason in skips_of(case):
            allowed = bool(ALLOWED.search(reason))
            refused += not allowed
            listed.append("  %s%s: %s%s" % (case.get("name"), " " + what if what else "", reason,
                                            "" if allowed else "   <- not allowed"))
    if not listed:
        print("skip report: no test skipped anything")
        return 0
    print("skip report: %d skip(s):" % len(listed))
    print("\n".join(listed))
    if refused:
        print("skip report: %d skip(s) for a reason other than a real WebView2 runtime: "
              "under make test a missing prerequisite is a failure" % refused)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
