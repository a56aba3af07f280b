"""The comparison that the tests of whole programs fail with: what it says where
two outputs differ, at any size, and how soon a wait gives up."""

import time
import unittest

from output import difference, wait_for


class difference_test(unittest.TestCase):
    def test_names_the_first_differing_line_decoded_with_the_lines_before_it(self):
        cases = [
            ("same", "가\n나\n", "가\n나\n", None),
            ("a line differs", "하나\n둘\n셋: 57%\n넷\n", "하나\n둘\n셋: 58%\n넷\n",
             "line 3, column 5 differs (24 bytes written, 24 expected):\n"
             "      1:    '하나'\n"
             "      2:    '둘'\n"
             "      3 got:      '셋: 57%'\n"
             "      3 expected: '셋: 58%'"),
            ("the output ends early", "하나\n", "하나\n둘\n",
             "line 2, column 1 differs (7 bytes written, 11 expected):\n"
             "      1:    '하나'\n"
             "      2 got:      (the output ends here)\n"
             "      2 expected: '둘'"),
            ("the output goes on", "하나\n둘\n", "하나\n",
             "line 2, column 1 differs (11 bytes written, 7 expected):\n"
             "      1:    '하나'\n"
             "      2 got:      '둘'\n"
             "      2 expected: (nothing more)"),
            ("a line ends early", "수치:", "수치:100",
             "line 1, column 4 differs (7 bytes written, 10 expected):\n"
             "      1 got:      '수치:'\n"
             "      1 expected: '수치:100'"),
        ]
        for what, got, expected, message in cases:
            with self.subTest(what):
                self.assertEqual(difference(got, expected), message)

    def test_decodes_the_programs_own_encoding_and_escapes_what_it_cannot(self):
        message = difference("수치:1\r\n".encode("cp949"), "수치:2\r\n".encode("cp949"), "cp949")
        self.assertEqual(message.splitlines()[1:], ["      1 got:      '수치:1\\r'", "      1 expected: '수치:2\\r'"])
        message = difference(b"\xff\xfe\n", b"ok\n", "utf-8")
        self.assertIn("got:      '\\xff\\xfe'", message)

    def test_finds_a_difference_near_the_end_of_megabytes_at_once(self):
        expected = ("상태이상 지속시간 감소율: 57%\n" * 300_000).encode("utf-8")
        got = expected[:-4] + b"58%\n"
        started = time.monotonic()
        message = difference(got, expected)
        self.assertLess(time.monotonic() - started, 1.0)
        self.assertEqual(message.splitlines()[-2:], ["  300000 got:      '상태이상 지속시간 감소율: 58%'",
                                                     "  300000 expected: '상태이상 지속시간 감소율: 57%'"])
        self.assertTrue(message.startswith("line 300000, column 17 differs"), message.splitlines()[0])


class wait_for_test(unittest.TestCase):
    def test_stops_as_soon_as_what_came_cannot_become_what_is_expected(self):
        started = time.monotonic()
        self.assertEqual(wait_for(lambda: b"abX", b"abc", 30, lambda got: b"abc".startswith(got), pause=0.01), b"abX")
        self.assertLess(time.monotonic() - started, 1.0)

    def test_waits_for_what_may_still_come_until_the_time_is_up(self):
        started = time.monotonic()
        self.assertEqual(wait_for(lambda: b"ab", b"abc", 0.3, lambda got: b"abc".startswith(got), pause=0.01), b"ab")
        self.assertGreaterEqual(time.monotonic() - started, 0.3)


if __name__ == "__main__":
    unittest.main()
