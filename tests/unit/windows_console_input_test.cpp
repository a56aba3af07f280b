// A Windows console's input as the dialogue reads it, driven by scripted console
// reads: what Windows may answer, which Wine never does.
#include "console/windows_console_input.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/windows_errors.hpp"

namespace {

// A console read: the units typed, or none with an error.
struct typed_read {
  std::u16string typed;
  unsigned long error = 0;
};

// A console that answers each read with the next of `reads`, and with an empty
// read at the end of them; it counts the reads, the pauses and the largest
// room asked for.
struct scripted_console {
  explicit scripted_console(std::vector<typed_read> script) : reads(std::move(script)) {}

  console_input input{[this](char16_t* units, std::size_t room) -> console_units {
                        largest_room = std::max(largest_room, room);
                        if (next == reads.size()) return {};
                        const typed_read& read = reads[next++];
                        EXPECT_LE(read.typed.size(), room);
                        read.typed.copy(units, room);
                        return {std::u16string_view(units, std::min(room, read.typed.size())), read.error};
                      },
                      [this] { ++pauses; }};
  std::vector<typed_read> reads;
  std::size_t next = 0;
  std::size_t largest_room = 0;
  int pauses = 0;

  // Returns each read of the input, at most `capacity` bytes, until it ends.
  std::vector<std::string> read_all(std::size_t capacity = 1024) {
    std::vector<std::string> got;
    std::string data(capacity, '\0');
    for (;;) {
      const std::size_t n = input.read(data.data(), capacity);
      EXPECT_LE(n, capacity);
      if (n == 0) return got;
      got.emplace_back(data, 0, n);
    }
  }
};

using reads = std::vector<std::string>;

// A script of console reads, and what the input gives of them, read by read.
struct scripted_case {
  const char* name;
  std::vector<typed_read> script;
  reads expected;
};

void expect_reads(const std::vector<scripted_case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scripted_console console(c.script);
    EXPECT_EQ(console.read_all(), c.expected);
  }
}

TEST(console_input, gives_each_line_as_utf8_and_ends_at_ctrl_z_where_a_line_begins) {
  // clang-format off
  expect_reads({
      {"Ctrl+Z and Enter after a line", {{u"100\r\n"}, {u"\x1a\r\n"}, {u"10\r\n"}}, {"100\n"}},
      {"Ctrl+Z and more on its line", {{u"\x1a" u"10\r\n"}, {u"10\r\n"}}, {}},
      {"Ctrl+Z inside a line is a byte", {{u"10\x1a\r\n"}, {u"\x1a\r\n"}}, {"10\x1a\n"}},
      {"Ctrl+Z after a long line's first read", {{u"12"}, {u"\x1a\r\n"}, {u"\x1a\r\n"}}, {"12", "\x1a\n"}},
      {"Korean", {{u"\uac00\r\n"}}, {"\xea\xb0\x80\n"}},
      {"an empty read ends the input", {{u"5\r\n"}, {u""}, {u"6\r\n"}}, {"5\n"}},
  });
  // clang-format on
}

TEST(console_input, reads_nothing_after_the_end) {
  scripted_console console({{u"\x1a\r\n"}, {u"10\r\n"}});
  std::string data(64, '\0');
  EXPECT_EQ(console.input.read(data.data(), data.size()), 0u);
  EXPECT_EQ(console.input.read(data.data(), data.size()), 0u);
  EXPECT_EQ(console.next, 1u);
}

TEST(console_input, tries_an_aborted_read_again_after_a_pause) {
  scripted_console console({{u"", win32::operation_aborted}, {u"", win32::operation_aborted}, {u"7\r\n"}});
  EXPECT_EQ(console.read_all(), reads{"7\n"});
  EXPECT_EQ(console.pauses, 2);
}

TEST(console_input, reads_on_where_a_read_makes_no_byte_yet) {
  // A CR alone waits for its LF: that read gives no byte, and is no end.
  scripted_console console({{u"8\r"}, {u"\n"}, {u"\r"}, {u"\n9\r\n"}});
  EXPECT_EQ(console.read_all(), (reads{"8", "\n", "\n9\n"}));
}

TEST(console_input, gives_what_waits_when_the_input_ends) {
  expect_reads({
      {"a CR", {{u"8\r"}, {u""}}, {"8", "\r"}},
      {"a high surrogate", {{u"8\xd83d"}, {u""}}, {"8", "\xef\xbf\xbd"}},
  });
}

TEST(console_input, asks_for_no_more_units_than_the_bytes_it_may_write) {
  // Each unit makes at most 3 bytes, and one may wait from the read before.
  const struct {
    std::size_t capacity;
    std::size_t room;
  } cases[] = {{6, 1}, {8, 1}, {9, 2}, {3 * 4097, 4096}, {16 * 1024, 4096}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "capacity " << c.capacity);
    // A surrogate half that waits, then units that each make 3 bytes.
    scripted_console console({{u"\xd83d"}, {std::u16string(c.room, u'\uac00')}});
    console.read_all(c.capacity);
    EXPECT_EQ(console.largest_room, c.room);
  }
}

}  // namespace
