#!/usr/bin/env python3
"""Each header of the sound library compiled alone, and what it reaches.

Usage: check_headers.py CXX SOURCE_DIR [--flags "F..."] [--expect-beyond FIXTURE...] -- FILE...

Every FILE (relative to SOURCE_DIR; the library's headers and sources) is
compiled alone with only -ISOURCE_DIR/src and the flags; it passes when it
compiles and everything it includes is either the standard library (what
<bits/stdc++.h> pulls in) or one of the library's headers (the FILEs ending
in .h). With --expect-beyond the FIXTUREs are checked instead, and the run
passes only when each of them fails that check.

Exit: 0 as expected, 1 a header failed (or a fixture passed), 2 the run itself failed.
"""
import os
import shlex
import subprocess
import sys
import tempfile


def dependencies(cxx, flags, include, text, work):
    """The files a translation unit of text includes, or None and the compiler's words."""
    unit = os.path.join(work, "unit.cpp")
    deps = os.path.join(work, "unit.d")
    with open(unit, "w") as f:
        f.write(text)
    run = subprocess.run([cxx, *flags, "-I" + include, "-fsyntax-only", "-MD", "-MF", deps, unit],
                         capture_output=True, text=True, cwd=work)
    if run.returncode != 0:
        return None, run.stderr.strip()
    with open(deps) as f:
        words = f.read().replace("\\\n", " ").split()
    # "unit.o: unit.cpp a.h b.h ..."
    return {os.path.realpath(w) for w in words[2:]}, ""


def check(cxx, flags, source, own, headers, work):
    """The headers that fail, each with why."""
    include = os.path.join(source, "src")
    standard, why = dependencies(cxx, flags, include, "#include <bits/stdc++.h>\n", work)
    if standard is None:
        sys.exit("cannot compile the standard library alone: " + why)
    ownPaths = {os.path.realpath(os.path.join(source, h)) for h in own}
    failures = []
    for header in headers:
        path = os.path.realpath(os.path.join(source, header))
        reached, why = dependencies(cxx, flags, include, '#include "%s"\n' % path, work)
        if reached is None:
            failures.append((header, "does not compile alone:\n" + why))
            continue
        beyond = sorted(reached - standard - ownPaths - {path})
        if beyond:
            shown = beyond[:8] + (["and %d more" % (len(beyond) - 8)] if len(beyond) > 8 else [])
            failures.append((header, "reaches beyond the standard library and the sound:\n  " +
                             "\n  ".join(shown)))
    return failures


def main(argv):
    if len(argv) < 4 or "--" not in argv:
        print(__doc__, file=sys.stderr)
        return 2
    cxx, source = argv[1], os.path.abspath(argv[2])
    options, own = argv[3:argv.index("--")], argv[argv.index("--") + 1:]
    flags, fixtures = [], []
    i = 0
    while i < len(options):
        if options[i] == "--flags" and i + 1 < len(options):
            flags += shlex.split(options[i + 1])
            i += 2
        elif options[i] == "--expect-beyond":
            fixtures += options[i + 1:]
            break
        else:
            print("unknown option " + options[i], file=sys.stderr)
            return 2
    if not own:
        print("no headers given", file=sys.stderr)
        return 2
    checked, own = own, [f for f in own if f.endswith(".h")]
    with tempfile.TemporaryDirectory() as work:
        if not fixtures:
            failures = check(cxx, flags, source, own, checked, work)
            for header, why in failures:
                print("%s %s" % (header, why))
            print("%d of %d files stand alone on the standard library" %
                  (len(checked) - len(failures), len(checked)))
            return 1 if failures else 0
        failed = dict(check(cxx, flags, source, own, fixtures, work))
        for f in fixtures:
            if f in failed:
                print("%s refused, as it should be: it %s" % (f, failed[f]))
            else:
                print("%s passed the check, which should have refused it" % f)
        return 0 if len(failed) == len(fixtures) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
