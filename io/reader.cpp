#include "io/reader.hpp"

bool reader::refill() {
  if (ended_) return false;
  if (tied_ != nullptr) tied_->flush();
  next_ = 0;
  size_ = fill_(buffer_, capacity);
  ended_ = size_ == 0;
  return !ended_;
}

void reader::prompt(std::string_view text) {
  if (!show_prompt_) {
    if (tied_ != nullptr) tied_->write(text);
    return;
  }
  if (tied_ != nullptr) tied_->flush();
  show_prompt_(text);
}
