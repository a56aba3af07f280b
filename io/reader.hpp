// A byte reader over any source of bytes, which it takes in large blocks and
// hands out a byte at a time, in constant memory.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>

#include "io/writer.hpp"

class reader {
 public:
  // Fills `data` with up to `capacity` bytes and returns how many; 0 at the end.
  using fill_fn = std::function<std::size_t(char* data, std::size_t capacity)>;

  // Shows `prompt`, the text that asks for what is read next, where it is typed.
  using prompt_fn = std::function<void(std::string_view prompt)>;

  // Reads from `fill`; hands each prompt to `show_prompt` where one is given,
  // else writes it to the tied writer, among the rest of the output.
  explicit reader(fill_fn fill, prompt_fn show_prompt = {})
      : fill_(std::move(fill)), show_prompt_(std::move(show_prompt)) {}
  reader(const reader&) = delete;
  reader& operator=(const reader&) = delete;

  // Flushes `out` before every fill, as std::cin is tied to std::cout: whatever
  // was written, a prompt above all, is out before the reader waits for input.
  void tie(writer& out) { tied_ = &out; }

  // Puts out `text`, the prompt that asks for what is read next: to the prompt
  // function, after all that was written before it is out, else to the tied writer.
  void prompt(std::string_view text) {
    if (show_prompt_) return show(text);
    if (tied_ != nullptr) tied_->write(text);
  }

  // Returns the next byte without taking it, or -1 at the end of the input.
  int peek() {
    if (next_ == size_ && !refill()) return -1;
    return static_cast<unsigned char>(buffer_[next_]);
  }

  // Takes the byte that peek returned; only after a peek that was not -1.
  void skip() { ++next_; }

 private:
  static constexpr std::size_t capacity = 16 * 1024;

  bool refill();
  // Hands `text` to the prompt function once the tied writer is flushed.
  void show(std::string_view text);

  fill_fn fill_;
  prompt_fn show_prompt_;
  writer* tied_ = nullptr;
  char buffer_[capacity];
  std::size_t next_ = 0;
  std::size_t size_ = 0;
  bool ended_ = false;
};
