#pragma once

#include <cstdio>
#include <cstdlib>

// Ends the run when an invariant of a fuzz target does not hold: libFuzzer then reports the input
// as a crash and keeps it, as it does for a sanitizer's finding.
#define KELVO_FUZZ_CHECK(condition, what)                                                  \
  do {                                                                                     \
    if (!(condition)) {                                                                    \
      std::fprintf(stderr, "%s:%d: invariant broken: %s (%s)\n", __FILE__, __LINE__, what, \
                   #condition);                                                            \
      std::abort();                                                                        \
    }                                                                                      \
  } while (false)
