#include "io/reader.hpp"

bool reader::refill() {
  if (ended_) return false;
  if (tied_ != nullptr) tied_->flush();
  next_ = 0;
  size_ = fill_(buffer_, capacity);
  ended_ = size_ == 0;
  return !ended_;
}

void reader::show(std::string_view text) {
  if (tied_ != nullptr) tied_->flush();
  show_prompt_(text);
}
