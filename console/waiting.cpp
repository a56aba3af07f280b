/*
 * Tries each system call first and sleeps in poll only when the descriptor says it is not ready,
 * then tries again; an error other than that or EINTR ends the program through fail.
 */
#include "console/waiting.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/failure.hpp"

namespace {

bool not_yet(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

void wait_until_ready(int fd, short events, std::string_view what) {
  pollfd ready{fd, events, 0};
  // Only the wake-up counts: ready.revents goes unread, as a hang-up or an error shows in the
  // caller's next read or write.
  while (poll(&ready, 1, -1) < 0) {
    if (errno != EINTR) fail(what, std::strerror(errno));
  }
}

}  // namespace

std::size_t read_waiting(int fd, char* data, std::size_t capacity, void (*interrupted)()) {
  for (;;) {
    const ssize_t n = read(fd, data, capacity);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (not_yet(errno)) {
      wait_until_ready(fd, POLLIN, cannot_read);
    } else if (errno != EINTR) {
      fail(cannot_read, std::strerror(errno));
    } else if (interrupted != nullptr) {
      interrupted();
    }
  }
}

void write_waiting(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && not_yet(errno)) {
      wait_until_ready(fd, POLLOUT, cannot_write);
    } else if (n == 0 || errno != EINTR) {
      // A write that returns 0 sets no errno, so EIO gives the reason.
      fail(cannot_write, std::strerror(n == 0 ? EIO : errno));
    }
  }
}
