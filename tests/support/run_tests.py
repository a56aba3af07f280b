"""Runs one suite (a TestCase class) of a test module as CTest runs each test:
verbosely, with status 1 if any test failed, 77 if any test was skipped (so
that CTest lists the suite as not run, not as passed, and says why: the test's
name is RESIST_TEST_NAME; a suite that ran only in part has not run whole),
and 0 otherwise. With
--list, prints the module's suites, one a line, for the build to register: the
classes that are TestCases and have tests, found in the module's source without
running it, since a module may need an environment that only CTest gives. The
module imports what lies beside it and the tests' shared scripts beside this one.
    python3 run_tests.py path/to/module.py suite
    python3 run_tests.py --list path/to/module.py
"""

import ast
import importlib
import os
import sys
import unittest

from not_run import SKIPPED, record

HERE = os.path.dirname(os.path.abspath(__file__))


def suites(path):
    with open(path, encoding="utf-8") as source:
        tree = ast.parse(source.read())
    classes = {node.name: node for node in tree.body if isinstance(node, ast.ClassDef)}

    def bases(node):
        return [ast.unparse(base) for base in node.bases]

    def is_test_case(node):
        return any(base in ("unittest.TestCase", "TestCase") or (base in classes and is_test_case(classes[base]))
                   for base in bases(node))

    def has_tests(node):
        own = any(isinstance(item, ast.FunctionDef) and item.name.startswith("test") for item in node.body)
        return own or any(base in classes and has_tests(classes[base]) for base in bases(node))

    return [name for name, node in classes.items() if is_test_case(node) and has_tests(node)]


def run(path, suite):
    folder, name = os.path.split(os.path.abspath(path))
    module = name.removesuffix(".py")
    sys.path[:0] = [folder, HERE]
    tests = unittest.defaultTestLoader.loadTestsFromName(suite, importlib.import_module(module))
    result = unittest.TextTestRunner(stream=sys.stdout, verbosity=2).run(tests)
    if not result.wasSuccessful():
        return 1
    if not result.skipped:
        return 0
    reasons = "; ".join(sorted({reason for _, reason in result.skipped}))
    if result.testsRun > len(result.skipped):
        reasons = f"{len(result.skipped)} of its {result.testsRun} tests did not run: {reasons}"
    record(os.environ.get("RESIST_TEST_NAME", f"{module}.{suite}"), reasons)
    return SKIPPED


if __name__ == "__main__":
    if sys.argv[1] == "--list":
        print("\n".join(suites(sys.argv[2])))
    else:
        sys.exit(run(sys.argv[1], sys.argv[2]))
