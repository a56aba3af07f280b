"""The build step that stores the texts as CP949: what it changes in a source and
what it refuses. The programs' own tests check the bytes of every real text."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cmake"))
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


if __name__ == "__main__":
    unittest.main()
