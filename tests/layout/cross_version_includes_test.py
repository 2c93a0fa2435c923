#!/usr/bin/env python3
"""Checks cross_version_includes.py on small trees of its own."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

SCRIPT = pathlib.Path(__file__).with_name("cross_version_includes.py")


def run(root, allowed=None):
    args = [sys.executable, str(SCRIPT), str(root)]
    if allowed is not None:
        args.append(str(allowed))
    return subprocess.run(args, capture_output=True, text=True)


class CrossVersionIncludes(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = pathlib.Path(self.tmp.name)

    def tearDown(self):
        self.tmp.cleanup()

    def write(self, rel, text):
        path = self.root / rel
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)

    def test_clean_tree_passes(self):
        self.write("src/v016/a/x.h", '#include "generic/trc/level.h"\n#include "v016/a/y.h"\n')
        self.write("src/v1/b/y.cc", '#include "generic/store/bytes.h"\n// see v016/a/x.h\n')
        self.assertEqual(run(self.root).returncode, 0)

    def test_each_direction_is_refused_with_file_and_line(self):
        cases = [
            ("src/v016/store/z.cc", '#include <vector>\n#include "v1/trc/error.h"\n', 'src/v016/store/z.cc:2: #include "v1/trc/error.h"'),
            ("src/v1/types/w.h", '  #  include <v016/types/id.h>\n', 'src/v1/types/w.h:1: #include "v016/types/id.h"'),
        ]
        for rel, text, expected in cases:
            with self.subTest(rel=rel):
                self.write(rel, text)
                result = run(self.root)
                self.assertEqual(result.returncode, 1)
                self.assertIn(expected, result.stdout)
                (self.root / rel).unlink()

    def test_allowed_list_skips_only_the_files_it_names(self):
        self.write("src/v016/store/old.cc", '#include "v1/store/bytes.h"\n')
        self.write("src/v016/store/new.cc", '#include "v1/store/bytes.h"\n')
        self.write("allowed.txt", "# still crossing\nsrc/v016/store/old.cc\nsrc/v016/store/gone.cc  # fixed\n")
        result = run(self.root, self.root / "allowed.txt")
        self.assertEqual(result.returncode, 1)
        self.assertIn("src/v016/store/new.cc:1:", result.stdout)
        self.assertNotIn("old.cc:1:", result.stdout)
        self.assertIn("src/v016/store/gone.cc is allowed to cross but no longer does", result.stdout)
        (self.root / "src/v016/store/new.cc").unlink()
        self.assertEqual(run(self.root, self.root / "allowed.txt").returncode, 0)


if __name__ == "__main__":
    unittest.main()
