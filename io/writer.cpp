#include "io/writer.hpp"

void writer::flush() {
  if (size_ == 0) return;
  drain_(std::string_view(buffer_.get(), size_));
  size_ = 0;
}

bool writer::make_room(std::string_view bytes) {
  flush();
  if (bytes.size() <= capacity) return true;
  drain_(bytes);
  return false;
}
