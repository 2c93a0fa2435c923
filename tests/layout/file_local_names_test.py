#!/usr/bin/env python3
"""The file-local name check finds a clash in one folder and nothing else."""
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
    def test_clash_in_one_folder_only(self):
        with tempfile.TemporaryDirectory() as root:
            write(root, "src/a/one.cc", "namespace x {\nnamespace {\n\nstd::string show(const std::string& s) {\n"
                  "  return s;\n}\n\n}  // namespace\n}  // namespace x\n")
            write(root, "src/a/two.cc", "static int show(std::string_view s) { return 1; }\n"
                  "int public_name(int) { return 0; }\n")
            write(root, "src/a/three.cc", "int public_name(long) { return 0; }\n")
            write(root, "src/b/four.cc", "namespace {\nint show(int) { return 0; }\n}  // namespace\n")
            self.assertEqual(file_local_names.clashes(root), ["src/a: show in one.cc, two.cc"])


if __name__ == "__main__":
    unittest.main()
