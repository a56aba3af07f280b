// The input of a Windows console as the dialogue reads it: what each console
// read gave, as UTF-8, until the player ends it. Apart from the system call, so
// that the tests read a console on any system, as Windows (not only Wine)
// answers.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>

#include "console/windows_text.hpp"

// What one console read gave: the units typed, and where there were none,
// GetLastError's code.
struct console_units {
  std::u16string_view typed;
  unsigned long error = 0;
};

class console_input {
 public:
  // The most UTF-16 units one read asks for: a line as one types it fits, and a
  // longer one comes in more reads.
  static constexpr std::size_t read_units = 4096;

  // Reads at most `room` units into `units`. A read that fails ends the program.
  using read_fn = std::function<console_units(char16_t* units, std::size_t room)>;
  // Waits a little before an aborted read is tried again.
  using pause_fn = std::function<void()>;

  console_input(read_fn read, pause_fn pause) : read_(std::move(read)), pause_(std::move(pause)) {}
  console_input(const console_input&) = delete;
  console_input& operator=(const console_input&) = delete;

  // Fills `data` with the UTF-8 of what comes next, at most `capacity` bytes,
  // which is at least 2 * console_input_text::bytes_per_unit; returns how many.
  // 0 once the input has ended: at a Ctrl+Z that begins a line, or at an empty
  // read that no Ctrl-C aborted. Nothing is read after that.
  std::size_t read(char* data, std::size_t capacity);

 private:
  // Ends the input: gives what still waits from the last read, if anything.
  std::size_t end(char* data);

  read_fn read_;
  pause_fn pause_;
  console_input_text text_;
  bool ended_ = false;
  char16_t units_[read_units];
};
