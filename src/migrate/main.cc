// Entry point of tarnwick-migrate.
#include "migrate/run_main.h"

int main(int argc, char** argv) { return migrate::run_main(argc, argv); }
