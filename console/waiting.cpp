#include "console/waiting.hpp"

#include <poll.h>

#include <cerrno>
#include <cstring>

#include "console/failure.hpp"

bool not_yet(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

void wait_until_ready(int fd, short events, std::string_view what) {
  pollfd ready{fd, events, 0};
  while (poll(&ready, 1, -1) < 0) {
    if (errno != EINTR) fail(what, std::strerror(errno));
  }
}
