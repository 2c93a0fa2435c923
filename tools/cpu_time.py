#!/usr/bin/env python3
"""Compiler launcher that records the CPU time of each build step.

Used by tools/build_weight.sh as CMAKE_<LANG>_COMPILER_LAUNCHER: runs the
command it is given and appends one line "<user+system seconds>\t<output>" to
the file named by TW_CPU_TIME_LOG (when set). CPU time, unlike the wall time
in .ninja_log, hardly changes when other work shares the machine.
"""

import os
import resource
import subprocess
import sys


def main(argv: list[str]) -> int:
    rc = subprocess.call(argv)
    log = os.environ.get("TW_CPU_TIME_LOG")
    if log:
        usage = resource.getrusage(resource.RUSAGE_CHILDREN)
        out = argv[argv.index("-o") + 1] if "-o" in argv[:-1] else argv[-1]
        with open(log, "a") as f:
            f.write(f"{usage.ru_utime + usage.ru_stime:.3f}\t{out}\n")
    return rc


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
