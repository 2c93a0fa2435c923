#!/usr/bin/env python3
"""The file-local name check finds a clash in one batch and nothing else."""
import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import file_local_names  # noqa: E402


def write(root: str, path: str, text: str) -> None:
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        f.write(text)


class FileLocalNamesTest(unittest.TestCase):
    def test_clash_in_one_batch_only(self):
        with tempfile.TemporaryDirectory() as root:
            build = os.path.join(root, "build")
            write(root, "src/a/one.cc", "namespace x {\nnamespace {\n\nstd::string show(const std::string& s) {\n"
                  "  return s;\n}\n\n}  // namespace\n}  // namespace x\n")
            write(root, "src/a/two.cc", "static int show(std::string_view s) { return 1; }\n"
                  "int public_name(int) { return 0; }\n")
            write(root, "src/a/three.cc", "int public_name(long) { return 0; }\n")
            # In the same folder as one.cc, but in another batch.
            write(root, "src/a/five.cc", "namespace {\nint show(int) { return 0; }\n}  // namespace\n")
            write(root, "src/b/four.cc", "namespace {\nint show(int) { return 0; }\n}  // namespace\n")
            write(build, "src/a/batch/upto_a_two.cc", '#include "a/one.cc"\n#include "a/three.cc"\n#include "a/two.cc"\n')
            write(build, "src/a/batch/rest.cc", '#include "a/five.cc"\n')
            write(build, "src/b/batch/rest.cc", '#include "b/four.cc"\n')
            entries = [{"directory": build, "file": os.path.join(build, f), "command": "c++ -c " + f}
                       for f in ("src/a/batch/upto_a_two.cc", "src/a/batch/rest.cc", "src/b/batch/rest.cc")]
            entries.append({"directory": build, "file": os.path.join(root, "src/a/three.cc"), "command": "c++"})
            write(build, "compile_commands.json", json.dumps(entries))
            self.assertEqual(file_local_names.clashes(root, build),
                             ["src/a/batch/upto_a_two.cc: show in src/a/one.cc, src/a/two.cc"])


if __name__ == "__main__":
    unittest.main()
