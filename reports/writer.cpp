#include "reports/writer.hpp"

void writer::flush() {
  if (size_ == 0) return;
  drain_(std::string_view(buffer_, size_));
  size_ = 0;
}

void writer::write_through(std::string_view bytes) {
  flush();
  if (bytes.size() >= capacity) {
    drain_(bytes);
    return;
  }
  std::memcpy(buffer_, bytes.data(), bytes.size());
  size_ = bytes.size();
}
