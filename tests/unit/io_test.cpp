// The byte I/O under every layer: the buffered writer, the reader's fills, and
// the loop that hands a text to a write that may take less.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "capture.hpp"
#include "io/write_all.hpp"
#include "io/writer.hpp"
#include "source.hpp"

namespace {

// The 4000 bytes fit in the buffer, so none may reach the drain before the flush, which hands them
// over as one block.
TEST(writer, holds_small_writes_until_flushed) {
  capture cap;
  for (int n = 0; n < 1000; ++n) {
    cap.out.write("abc");
    cap.out.put('\n');
  }
  EXPECT_EQ(cap.drains, 0);
  cap.out.flush();
  EXPECT_EQ(cap.drains, 1);
  EXPECT_EQ(cap.bytes.size(), 4000u);
  cap.out.flush();
  EXPECT_EQ(cap.drains, 1) << "an empty flush drains nothing";
}

// Sizes just below, at and above the capacity meet the edges where a write fits, fills the buffer
// or has to go past it. The letter depends on the size, so misplaced blocks show in the
// comparison.
TEST(writer, keeps_every_byte_in_order_across_full_buffers) {
  capture cap;
  std::string expected;
  // Writes of many sizes, some larger than the buffer, with single bytes between.
  constexpr std::size_t full = writer::capacity;
  for (std::size_t size :
       {std::size_t{1}, std::size_t{100}, full - 1, full, full + 1, full * 2 + 3, std::size_t{7}, full * 4 + 5}) {
    const std::string block(size, static_cast<char>('a' + size % 26));
    cap.out.write(block);
    cap.out.put('|');
    expected += block;
    expected += '|';
  }
  EXPECT_EQ(cap.text(), expected);
  // The bound is loose on purpose of the check: it allows a few drains for each write but not one
  // for every small piece.
  EXPECT_LT(cap.drains, 20);
}

// A writer whose drain notes each block it is given.
struct blocks {
  // Declared before the writer whose drain appends to it, so it is constructed first and destroyed
  // last. The drain holds `this`, so the object must stay where it was made.
  std::vector<std::string> drained;
  writer out{[this](std::string_view block) { drained.emplace_back(block); }};
};

// Room that fits exactly does not flush: with 10 bytes free, asking for 10 keeps the buffer and
// asking for 11 drains it first.
TEST(writer, makes_room_in_place_flushing_only_where_too_little_is_free) {
  constexpr std::size_t full = writer::capacity;
  // Bytes buffered, the room asked for, whether that flushes them first.
  const struct {
    std::size_t buffered, most;
    bool flushes;
  } cases[] = {
      {0, full, false}, {full - 10, 10, false}, {full - 10, 11, true}, {full, 1, true}, {1, full, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.buffered << " buffered, room for " << c.most);
    blocks b;
    const std::string before(c.buffered, 'a');
    b.out.write(before);
    // room gives a place to write up to that many bytes directly, and commit takes the pointer
    // just past the last byte written. Here all the bytes asked for are used.
    char* at = b.out.room(c.most);
    const std::string in_place(c.most, 'b');
    std::copy(in_place.begin(), in_place.end(), at);
    b.out.commit(at + c.most);
    EXPECT_EQ(b.drained, c.flushes ? std::vector<std::string>{before} : std::vector<std::string>{});
    b.out.flush();
    // Without an early flush, the old and new bytes leave together as one block. With one, the
    // last block holds the new bytes alone.
    EXPECT_EQ(b.drained.back(), c.flushes ? in_place : before + in_place);
  }
}

// A buffer that is exactly full waits for the next byte before it drains. A write that does not
// fit drains what is buffered without topping it up, so half and then half plus one gives a block
// of half. A write larger than the buffer is handed on as a block of its own and leaves nothing
// buffered.
TEST(writer, drains_a_full_buffer_before_the_next_byte_and_no_block_is_over_full) {
  constexpr std::size_t full = writer::capacity;
  // Writes after a buffer filled exactly, then after a flush; each with the blocks
  // the drain must be given, as sizes, and what stays in the buffer.
  const struct {
    const char* name;
    std::vector<std::size_t> writes;  // 0 stands for put, other sizes for write
    std::vector<std::size_t> drained;
    std::size_t buffered;
  } cases[] = {
      {"full, then a byte", {full, 0}, {full}, 1},
      {"full, then a write of one byte", {full, 1}, {full}, 1},
      {"full less one, then a byte, then a byte", {full - 1, 0, 0}, {full}, 1},
      {"full, then the rest of another buffer", {full, full - 1}, {full}, full - 1},
      {"full, then a whole buffer", {full, full}, {full}, full},
      {"full, then more than the buffer holds", {full, full + 1}, {full, full + 1}, 0},
      {"a byte, then more than the buffer holds", {0, full + 1}, {1, full + 1}, 0},
      {"more than the buffer holds, then a byte", {full + 1, 0}, {full + 1}, 1},
      {"half, then a half that just fits, then a byte", {full / 2, full / 2, 0}, {full}, 1},
      {"half, then one more than fits", {full / 2, full / 2 + 1}, {full / 2}, full / 2 + 1},
  };
  for (const auto& c : cases) {
    // The second round starts from a writer that was already used and flushed, and must give the
    // same blocks as a new one.
    for (const bool flushed_first : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (flushed_first ? ", after a flush" : ""));
      blocks b;
      std::string expected;
      if (flushed_first) {
        b.out.write("x");
        b.out.flush();
        // The block of the warming-up byte is forgotten, so that the sizes below count from the
        // case's own writes.
        b.drained.clear();
        expected = "";
      }
      char next = 'a';
      for (const std::size_t size : c.writes) {
        // Each write gets the next letter, so bytes out of order or from the wrong write would
        // differ from the expected text.
        const std::string bytes(size == 0 ? 1 : size, next++);
        if (size == 0) {
          b.out.put(bytes[0]);
        } else {
          b.out.write(bytes);
        }
        expected += bytes;
      }
      // The sizes and the buffered count are taken before the flush below, which would add the
      // remaining bytes as another block.
      std::vector<std::size_t> sizes;
      for (const std::string& block : b.drained) sizes.push_back(block.size());
      EXPECT_EQ(sizes, c.drained);
      EXPECT_EQ(b.out.buffered(), c.buffered);
      b.out.flush();
      std::string all;
      for (const std::string& block : b.drained) all += block;
      EXPECT_EQ(all, expected);
    }
  }
}

// Once a fill has reported the end, a further peek gives -1 again without another fill. At a
// terminal, asking again could wait for more typing.
TEST(reader, stops_asking_for_input_after_the_end) {
  source src("1");
  EXPECT_EQ(src.in.peek(), '1');
  src.in.skip();
  EXPECT_EQ(src.in.peek(), -1);
  EXPECT_EQ(src.in.peek(), -1);
  EXPECT_EQ(src.fills, 2) << "one fill for the byte, one that found the end";
}

// With no function to show prompts, the prompt goes to the tied writer and keeps its place after
// the text written before it.
TEST(reader, writes_a_prompt_among_the_output_when_given_nowhere_else_to_show_it) {
  source src("");
  capture cap;
  src.in.tie(cap.out);
  cap.out.write("a\n");
  src.in.prompt("b:");
  EXPECT_EQ(cap.drains, 0) << "a prompt alone does not flush: a pipe gets large blocks";
  EXPECT_EQ(cap.text(), "a\nb:");
}

// Each note joins what was drained by then with the prompt. "a\n" before the bar shows that the
// output was flushed before the prompt was shown, and the second note shows that "b:" did not
// enter the output.
TEST(reader, hands_a_prompt_over_once_what_was_written_before_it_is_out) {
  capture cap;
  std::vector<std::string> shown;
  source src("", 1, [&](std::string_view prompt) { shown.push_back(cap.bytes + "|" + std::string(prompt)); });
  src.in.tie(cap.out);
  cap.out.write("a\n");
  src.in.prompt("b:");
  src.in.prompt("c:");
  EXPECT_EQ(shown, (std::vector<std::string>{"a\n|b:", "a\n|c:"}));
  EXPECT_EQ(cap.text(), "a\n");
}

// The calls list what is offered, not what is taken. With at most 4 a call and 3 taken, 13 units
// shrink to 10, 7, 4 and 1, so the offers are 4, 4, 4, 4 and 1.
TEST(write_all, hands_on_everything_at_most_so_much_a_call_however_little_each_takes) {
  const std::u16string text = u"상태이상 수치:110\r\n";  // 13 units
  const struct {
    std::size_t most, takes;  // at most so many a call; each call takes at most `takes`
    std::vector<std::size_t> calls;
  } cases[] = {
      {8192, 8192, {13}},
      {5, 8192, {5, 5, 3}},
      {8192, 3, {13, 10, 7, 4, 1}},
      {4, 3, {4, 4, 4, 4, 1}},
      {1, 1, std::vector<std::size_t>(13, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "at most " << c.most << ", taking " << c.takes);
    std::u16string written;
    std::vector<std::size_t> calls;
    EXPECT_TRUE(write_all(std::u16string_view(text), c.most, [&](std::u16string_view units) {
      calls.push_back(units.size());
      const std::u16string_view taken = units.substr(0, c.takes);
      written += taken;
      return taken.size();
    }));
    EXPECT_EQ(written, text);
    EXPECT_EQ(calls, c.calls);
  }
}

// The first call takes 2 of the 5 bytes and the second takes none, which ends the loop with false
// and no further try. An empty text succeeds even though its function would take nothing.
TEST(write_all, fails_where_a_call_takes_nothing) {
  int calls = 0;
  EXPECT_FALSE(write_all(std::string_view("100\r\n"), 2, [&](std::string_view part) {
    ++calls;
    return calls == 1 ? part.size() : 0;
  }));
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(write_all(std::string_view(""), 2, [](std::string_view) -> std::size_t { return 0; }))
      << "nothing to write takes no call";
}

}  // namespace
