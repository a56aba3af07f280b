"""Why a test did not run, said where CTest shows it: a test that cannot run
here writes its reason into the folder that RESIST_NOT_RUN names and exits 77,
and once the tests have run, CTest prints every reason (CTestCustom.cmake).

    python3 not_run.py say NAME REASON
        records why the test NAME does not run, and exits 77
    python3 not_run.py report FOLDER
        prints each reason recorded in FOLDER, one a line
"""

import os
import sys

SKIPPED = 77


def record(name, reason):
    """Writes down why the test name does not run, where the tests are told to."""
    folder = os.environ.get("RESIST_NOT_RUN")
    print(f"not run: {reason}")
    if folder:
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, name), "w", encoding="utf-8") as file:
            file.write(reason)


def report(folder):
    """Prints each reason recorded in folder, after the tests' summary."""
    names = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
    for name in names:
        with open(os.path.join(folder, name), encoding="utf-8") as file:
            print(f"Not run: {name}: {file.read()}")


if __name__ == "__main__":
    if sys.argv[1:2] == ["say"] and len(sys.argv) == 4:
        record(sys.argv[2], sys.argv[3])
        sys.exit(SKIPPED)
    elif sys.argv[1:2] == ["report"] and len(sys.argv) == 3:
        report(sys.argv[2])
    else:
        sys.exit(__doc__)
