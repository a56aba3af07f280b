// A buffered byte writer: texts collect in memory and leave in large blocks,
// so a report costs no system call of its own.
#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

class writer {
 public:
  // Receives each block of bytes that leaves the buffer.
  using drain_fn = std::function<void(std::string_view bytes)>;

  // The most bytes the buffer holds; no block but a larger write is larger. A
  // pipe holds 64 KiB: a block of that size fills it at one call, and the
  // writer makes the next block while the reader takes this one.
  static constexpr std::size_t capacity = 64 * 1024;

  explicit writer(drain_fn drain) : drain_(std::move(drain)) {}
  writer(const writer&) = delete;
  writer& operator=(const writer&) = delete;

  // Appends `bytes` to the output.
  void write(std::string_view bytes) {
    if (bytes.size() > capacity - size_ && !make_room(bytes)) return;
    std::memcpy(buffer_.get() + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
  }

  // Appends one byte to the output.
  void put(char c) {
    if (size_ == capacity) flush();
    buffer_[size_++] = c;
  }

  // Returns where up to `most` bytes (at most `capacity`) may be written in place,
  // flushing first where fewer are free; `commit` then says where they end.
  char* room(std::size_t most) {
    if (most > capacity - size_) flush();
    return buffer_.get() + size_;
  }

  // Appends the bytes written in place from `room` up to `end`.
  void commit(const char* end) { size_ = static_cast<std::size_t>(end - buffer_.get()); }

  // Hands everything written so far to the drain.
  void flush();

  // Returns how many bytes wait in the buffer for the next flush.
  std::size_t buffered() const { return size_; }

 private:
  // The one place where the buffer makes room, for `bytes` that do not fit:
  // it flushes, and returns whether they fit now; if not, they were larger
  // than the buffer, and went to the drain as they are.
  bool make_room(std::string_view bytes);

  drain_fn drain_;
  // On the heap, once: a writer on a small stack (WebAssembly's) fits.
  std::unique_ptr<char[]> buffer_{new char[capacity]};
  std::size_t size_ = 0;
};

// Writes `text` followed by one line feed.
inline void write_line(writer& out, std::string_view text) {
  out.write(text);
  out.put('\n');
}
