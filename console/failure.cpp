/*
 * Formats the line by each view's length, since neither need end in a null, then exits.
 */
#include "console/failure.hpp"

#include <cstdio>
#include <cstdlib>

void fail(std::string_view what, std::string_view reason) {
  std::fprintf(stderr, "%s: %.*s: %.*s\n", RESIST_PROGRAM_NAME, static_cast<int>(what.size()), what.data(),
               static_cast<int>(reason.size()), reason.data());
  std::exit(1);
}
