#include "console/byte_order_mark.hpp"

#include <gtest/gtest.h>

#include <string>

#include "source.hpp"

namespace {

// Returns every byte that a reader over `input`, handed out `chunk` bytes a
// fill, takes through skipping_byte_order_mark.
std::string read_through(std::string_view input, std::size_t chunk) {
  source src(input, chunk);
  reader in(skipping_byte_order_mark([&src](char* data, std::size_t capacity) { return src.fill(data, capacity); }));
  std::string taken;
  for (int c = in.peek(); c != -1; c = in.peek()) {
    taken += static_cast<char>(c);
    in.skip();
  }
  EXPECT_FALSE(src.read_past_end);
  return taken;
}

TEST(skipping_byte_order_mark, skips_a_mark_at_the_start_and_nothing_else) {
  // clang-format off
  const struct {
    std::string_view input, expected;
  } cases[] = {
      {"\xEF\xBB\xBF" "100\n10\n", "100\n10\n"},
      {"\xEF\xBB\xBF", ""},
      {"\xEF\xBB\xBF\xEF\xBB\xBF" "1", "\xEF\xBB\xBF" "1"},  // only the first is a mark
      {"100\n\xEF\xBB\xBF" "10\n", "100\n\xEF\xBB\xBF" "10\n"},
      {"\xEF\xBB", "\xEF\xBB"},                  // broken off by the end
      {"\xEF\xBB" "100", "\xEF\xBB" "100"},      // broken off by other bytes
      {"\xEF\xBB\xBE" "100", "\xEF\xBB\xBE" "100"},
      {"\xBB\xBF" "100", "\xBB\xBF" "100"},
      {" \xEF\xBB\xBF" "1", " \xEF\xBB\xBF" "1"},
      {"", ""},
      {"7", "7"},
  };
  // clang-format on
  for (const auto& c : cases) {
    for (std::size_t chunk : {1u, 2u, 3u, 4u, 16384u}) {
      SCOPED_TRACE(testing::Message() << testing::PrintToString(std::string(c.input)) << " in chunks of " << chunk);
      EXPECT_EQ(read_through(c.input, chunk), c.expected);
    }
  }
}

}  // namespace
