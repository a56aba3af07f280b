// Runs a command and writes its peak resident memory, in bytes, to a file:
//     peak_memory OUTPUT COMMAND [ARGUMENT...]
// The command inherits the standard streams, and its exit status is ours. The
// tests cannot measure a child of their own: a child forked from a large Python
// process counts the pages it shared with Python as its own until it execs.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: peak_memory OUTPUT COMMAND [ARGUMENT...]\n");
    return 2;
  }
  const pid_t child = fork();
  if (child < 0) {
    std::perror("peak_memory: fork");
    return 2;
  }
  if (child == 0) {
    execvp(argv[2], argv + 2);
    std::fprintf(stderr, "peak_memory: cannot run %s: %s\n", argv[2], std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) < 0) {
    std::perror("peak_memory: wait4");
    return 2;
  }
#ifdef __APPLE__
  const long long peak = usage.ru_maxrss;  // bytes there
#else
  const long long peak = usage.ru_maxrss * 1024LL;  // KiB on Linux and the BSDs
#endif
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr || std::fprintf(out, "%lld\n", peak) < 0 || std::fclose(out) != 0) {
    std::fprintf(stderr, "peak_memory: cannot write %s\n", argv[1]);
    return 2;
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}
