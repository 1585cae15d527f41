#!/usr/bin/env python3
"""Checks that the Java suites of one test run together called every native.

usage: check_native_calls.py [--corpus DIR --needs PART...] ROWS LOG_FOLDER SUITE...

ROWS is native_rows.txt as gen_natives.py writes it; LOG_FOLDER holds one folder
per suite (its QUORVEL_NATIVE_CALL_LOG), with a "<pid>.calls" file for each of
its processes. When a suite left no log (it did not run in this run, or was
skipped), the check is skipped: it judges whole runs only. So it is when a part
of the third-party test files that the suites' tests need is missing from the
corpus folder (QUORVEL_CORPUS_DIR at run time, else DIR): those tests skip, and
the natives only they call go uncalled. It fails naming every row that no suite
called.
"""
import os
import sys

SKIP = 77


def missing_corpus(corpus, needs):
    """The first needed part of the corpus that is missing (a file, or a folder
    that holds nothing), or None."""
    corpus = os.environ.get("QUORVEL_CORPUS_DIR") or corpus
    for part in needs:
        path = os.path.join(corpus, part)
        if os.path.isdir(path) and os.listdir(path):
            continue
        if os.path.isfile(path):
            continue
        return path
    return None


def main():
    args, corpus, needs = sys.argv[1:], "", []
    while args and args[0] in ("--corpus", "--needs"):
        if args[0] == "--corpus":
            corpus = args[1]
        else:
            needs.append(args[1])
        args = args[2:]
    rows_path, log_folder, suites = args[0], args[1], args[2:]
    gap = missing_corpus(corpus, needs)
    if gap:
        print("skipped: third-party test files missing: %s (set QUORVEL_CORPUS_DIR to the corpus folder)" % gap)
        return SKIP
    rows = []
    for line in open(rows_path, encoding="utf-8"):
        index, cls, method, descriptor = line.rstrip("\n").split("\t")
        rows.append((cls, method, descriptor))

    calls = {}
    for suite in suites:
        folder = os.path.join(log_folder, suite)
        logs = [f for f in os.listdir(folder) if f.endswith(".calls")] if os.path.isdir(folder) else []
        if not logs:
            print("skipped: %s left no native call log in this run" % suite)
            return SKIP
        for name in logs:
            for line in open(os.path.join(folder, name), encoding="utf-8"):
                cls, method, descriptor, count = line.rstrip("\n").split("\t")
                key = (cls, method, descriptor)
                calls[key] = calls.get(key, 0) + int(count)

    never = [key for key in rows if calls.get(key, 0) == 0]
    print("%d of %d rows called by %s" % (len(rows) - len(never), len(rows), ", ".join(suites)))
    if never:
        print("%d rows no suite called:" % len(never))
        for cls, method, descriptor in never:
            print("  %s.%s%s" % (cls, method, descriptor))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
