"""A format that does not take its arguments stops the build: each snippet is
compiled as the build compiles its sources (CXX, CXX_FLAGS, SOURCE_DIR), and
must compile, or fail to, as a table says."""

import concurrent.futures
import os
import shlex
import subprocess
import tempfile
import unittest

COMPILER = shlex.split(os.environ["CXX"])
FLAGS = shlex.split(os.environ.get("CXX_FLAGS", ""))
SOURCE = os.environ["SOURCE_DIR"]

# Each call of print, with whether it compiles.
CASES = [
    ('print(w, "plain");', True),
    ('print(w, "%d%c", 57, \'%\');', True),
    ('print(w, "%.2f%c", 2.33f, \'%\');', True),
    ('print(w, "%d~%d", 100, 108);', True),
    ('print(w, "%d", \'x\');', False),  # a char for %d
    ('print(w, "%c", 37);', False),  # an int for %c
    ('print(w, "%d%c", 57);', False),  # an argument missing
    ('print(w, "%d", 1, 2);', False),  # one too many
    ('print(w, "%f", 1.0f);', False),  # a conversion the texts never use
    ('print(w, "%.2f", 1.0);', False),  # a double
    ('print(w, "100%");', False),  # a lone percent sign
    ('format_string<int, char> f = "%d%c"; print(w, f, 1, \'%\');', True),
    ('format_string<int> f = "%c";', False),
    ('format_string<float, char> f = "%.2f%c"; print(w, f, 1, \'%\');', False),  # an int for the float
]


def compile_snippet(folder, number, call):
    """Compiles `call` in a function of its own; returns whether it compiled, and what the compiler said."""
    source = os.path.join(folder, f"snippet{number}.cpp")
    with open(source, "w", encoding="utf-8") as snippet:
        snippet.write(f'#include "reports/print.hpp"\nvoid snippet(writer& w) {{ {call} }}\n')
    done = subprocess.run([*COMPILER, *FLAGS, "-std=c++20", "-fsyntax-only", "-I", SOURCE, source],
                          capture_output=True, timeout=120)
    return done.returncode == 0, (done.stdout + done.stderr).decode(errors="replace")


class format_strings(unittest.TestCase):
    def test_a_format_compiles_only_with_the_arguments_it_takes(self):
        with tempfile.TemporaryDirectory() as folder, concurrent.futures.ThreadPoolExecutor() as pool:
            results = pool.map(lambda case: compile_snippet(folder, *case), enumerate(call for call, _ in CASES))
            for (call, compiles), (compiled, said) in zip(CASES, results):
                with self.subTest(call):
                    self.assertEqual(compiled, compiles, said[-2000:])


if __name__ == "__main__":
    unittest.main()
