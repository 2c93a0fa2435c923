// Entry point of tarnwick-migrate.
#include <malloc.h>

#include "migrate/cli/run_main.h"

int main(int argc, char** argv) {
  // Every copy task runs on a thread of its own, and glibc hands threads up
  // to eight heaps per CPU, each keeping the message and blob buffers freed
  // in it. A run over many accounts touched them all, so its peak memory grew
  // with the store (and its page faults with it); two shared heaps keep the
  // peak at what the batch, read-ahead and blob budgets hold in flight.
  mallopt(M_ARENA_MAX, 2);
  return migrate::cli::run_main(argc, argv);
}
