"""The build step that stores the texts as CP949: what it changes in a source and
what it refuses. The programs' own tests check the bytes of every real text."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake", "encode_texts.py")
sys.path.insert(0, os.path.dirname(SCRIPT))
from encode_texts import encode_literals  # noqa: E402


class encode_literals_test(unittest.TestCase):
    def test_rewrites_only_what_literals_hold(self):
        cases = [
            ('auto a = "가";', 'auto a = "\\260\\241";'),
            # A digit after an escape stays a digit: octal escapes end after three.
            ('"가1"', '"\\260\\2411"'),
            ('"a\\"나"', '"a\\"\\263\\252"'),
            ("char q = '\"'; auto b = \"다\";", "char q = '\"'; auto b = \"\\264\\331\";"),
            ("// 가 in a comment\n/* 나 */ x", "// 가 in a comment\n/* 나 */ x"),
            ('"100~108"', '"100~108"'),
            # Digit separators are no character literals.
            ("int n = 16'384; auto c = \"가\";", "int n = 16'384; auto c = \"\\260\\241\";"),
            ("0x1'FF'00 + 'x' + 1'0", "0x1'FF'00 + 'x' + 1'0"),
            # Korean text right after each construct that must not be misread.
            ("int m = 0x1'F; auto d = \"다\";", "int m = 0x1'F; auto d = \"\\264\\331\";"),
            ("0x1'FF'0; // 가", "0x1'FF'0; // 가"),  # a separator after a letter digit
            ("0x1.F'Fp0; // 가", "0x1.F'Fp0; // 가"),  # a separator in a hexadecimal float
            ("M(v2'가')", "M(v2'\\260\\241')"),  # a name that ends in a digit, then a character literal
            ("// it's\nauto e = \"가\";", "// it's\nauto e = \"\\260\\241\";"),
            ("/* don't */ auto f = \"가\";", "/* don't */ auto f = \"\\260\\241\";"),
            ("/* \"a\n */ '가'", "/* \"a\n */ '\\260\\241'"),
            ('"say \\"hi\\" 가"', '"say \\"hi\\" \\260\\241"'),
            ("'\\'' \"가\"", "'\\'' \"\\260\\241\""),
            ('"a\\\n가"', '"a\\\n\\260\\241"'),
        ]
        for source, expected in cases:
            with self.subTest(source):
                self.assertEqual(encode_literals(source, "cp949", "t.cpp"), expected)

    def test_refuses_what_it_cannot_store_and_names_the_line(self):
        cases = [
            ('\n"\U0001F600"', "t.cpp:2: '\U0001F600' (U+1F600) has no cp949 form"),
            ('R"(가)"', "t.cpp:1: prefixed and raw literals are not handled"),
            ('x;\nu8"가"', "t.cpp:2: prefixed and raw literals are not handled"),
            ('\n"open\\\n', "t.cpp:2: a literal is not closed"),
            ("int a;\n/* open\n\n", "t.cpp:2: a comment is not closed"),
            # The line of a fault after each construct that holds line ends, or
            # could be taken for a quote.
            ('"a\\\nb" "c\\\nd"\n"😀"', "t.cpp:4: '😀' (U+1F600) has no cp949 form"),
            ("// it's\n/* don't\n */\n\"😀\"", "t.cpp:4: '😀' (U+1F600) has no cp949 form"),
            ("int n = 16'384;\n\n'😀'", "t.cpp:3: '😀' (U+1F600) has no cp949 form"),
            ('"a\\"\nb\n', "t.cpp:1: a literal is not closed"),
        ]
        for source, message in cases:
            with self.subTest(source):
                with self.assertRaises(ValueError) as raised:
                    encode_literals(source, "cp949", "t.cpp")
                self.assertEqual(str(raised.exception), message)


class encode_texts_script_test(unittest.TestCase):
    """The script as the build runs it: a file in, a file out, a status."""

    def run_script(self, *arguments):
        return subprocess.run([sys.executable, SCRIPT, *arguments], capture_output=True, encoding="utf-8")

    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.source = os.path.join(folder.name, "texts.cpp")
        # Make leaves the output's folder to the step that writes it.
        self.output = os.path.join(folder.name, "not", "made", "texts.cpp")

    def write_source(self, text):
        with open(self.source, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)

    def test_writes_the_copy_into_a_new_folder_with_the_line_of_its_source(self):
        self.write_source('auto a =\n    "가";\n')
        done = self.run_script("cp949", self.source, self.output)
        self.assertEqual((done.returncode, done.stdout, done.stderr), (0, "", ""))
        with open(self.output, "rb") as f:
            written = f.read()
        self.assertEqual(written, f'#line 1 "{self.source}"\nauto a =\n    "\\260\\241";\n'.encode())

    def test_a_fault_fails_the_step_with_its_place_and_writes_nothing(self):
        self.write_source('auto a = "가";\nauto b = "\U0001F600";\n')
        done = self.run_script("cp949", self.source, self.output)
        self.assertEqual(
            (done.returncode, done.stdout, done.stderr),
            (1, "", f"encode_texts: {self.source}:2: '\U0001F600' (U+1F600) has no cp949 form\n"))
        self.assertFalse(os.path.exists(self.output))

    def test_other_arguments_get_the_usage(self):
        done = self.run_script("cp949", self.source)
        self.assertEqual((done.returncode, done.stdout, done.stderr),
                         (1, "", "usage: encode_texts.py ENCODING SOURCE OUTPUT\n"))


if __name__ == "__main__":
    unittest.main()
