#include "console/byte_order_mark.hpp"

#include <cstring>
#include <string_view>
#include <utility>

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

}  // namespace

reader::fill_fn skipping_byte_order_mark(reader::fill_fn fill) {
  return [fill = std::move(fill), at_start = true, ended = false](char* data,
                                                                  std::size_t capacity) mutable -> std::size_t {
    if (ended) return 0;
    if (!at_start) return fill(data, capacity);
    at_start = false;
    // A pipe may hand the mark over a byte at a time: read on while what came
    // is the mark's beginning.
    std::size_t size = fill(data, capacity);
    while (size > 0 && size < byte_order_mark.size() && byte_order_mark.starts_with(std::string_view(data, size))) {
      const std::size_t more = fill(data + size, capacity - size);
      if (more == 0) {
        ended = true;
        return size;
      }
      size += more;
    }
    if (!std::string_view(data, size).starts_with(byte_order_mark)) return size;
    size -= byte_order_mark.size();
    std::memmove(data, data + byte_order_mark.size(), size);
    // Nothing but the mark yet: a 0 would say that the input has ended.
    return size > 0 ? size : fill(data, capacity);
  };
}
