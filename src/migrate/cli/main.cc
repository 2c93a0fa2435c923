// Entry point of tarnwick-migrate.
#include "migrate/cli/run_main.h"

int main(int argc, char** argv) { return migrate::cli::run_main(argc, argv); }
