#!/usr/bin/env python3
"""Checks layers.py on small trees of its own."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

SCRIPT = pathlib.Path(__file__).with_name("layers.py")


def run(root, allowed=None):
    args = [sys.executable, str(SCRIPT), str(root)]
    if allowed is not None:
        args.append(str(allowed))
    return subprocess.run(args, capture_output=True, text=True)


class Layers(unittest.TestCase):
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

    def test_arrows_of_the_table_pass(self):
        cases = [
            ("src/rt/task.h", "platform/log/log.h"),
            ("src/model/source.h", "generic/store/bytes.h"),
            ("src/state/report.h", "model/explanation.h"),
            ("src/mapping/engine.h", "model/source_types.h"),
            ("src/adapter_v1/store_error.h", "v1/trc/error.h"),
            ("src/adapter_v016/store_error.h", "model/error.h"),
            ("src/source_v016/records.h", "adapter_v016/store_error.h"),
            ("src/target_v1/write.cc", "adapter_v1/store_error.h"),
            ("src/migrate/orchestrator/run.cc", "state/sqlite/state_db.h"),
            ("src/migrate/orchestrator/steps.cc", "migrate/settings_context.h"),
            ("src/migrate/commands/adapters/adapters.cc", "source_v1/source_v1.h"),
            ("src/migrate/cli/run_main.cc", "migrate/commands/drivers.h"),
            ("src/sample_store/write.cc", "source_v016/open.h"),
            # Not a folder of src/: another library's or a generated header.
            ("src/model/blob.cc", "fmt/format.h"),
        ]
        for rel, include in cases:
            with self.subTest(rel=rel, include=include):
                self.write("src/platform/x/x.h", "")
                self.write(rel, f'#include <vector>\n#include "{include}"\n')
                result = run(self.root)
                self.assertEqual(result.returncode, 0, result.stdout)
                (self.root / rel).unlink()

    def test_arrows_against_the_table_are_refused_with_file_and_line(self):
        cases = [
            # The two versions never include each other.
            ("src/v016/store/z.cc", '#include <vector>\n#include "v1/trc/error.h"\n',
             'src/v016/store/z.cc:2: #include "v1/trc/error.h"'),
            ("src/v1/types/w.h", '  #  include <v016/types/id.h>\n', 'src/v1/types/w.h:1: #include "v016/types/id.h"'),
            # Nothing includes upwards.
            ("src/generic/store/m.h", '#include "v1/store/bytes.h"\n', "generic may not include v1"),
            ("src/v1/common/b.h", '#include "model/error.h"\n', "v1 may not include model"),
            ("src/model/r.h", '#include "state/enums.h"\n', "model may not include state"),
            ("src/state/x.h", '#include "mapping/engine.h"\n', "state may not include mapping"),
            # Adapters never include each other, nor the other version's pieces.
            ("src/target_v1/a.h", '#include "target_v016/calendar/default_alerts.h"\n',
             "target_v1 may not include target_v016"),
            ("src/target_v016/f/d.cc", '#include "source_v016/store_access.h"\n',
             "target_v016 may not include source_v016"),
            ("src/adapter_v1/e.cc", '#include "adapter_v016/store_error.h"\n', "adapter_v1 may not include adapter_v016"),
            ("src/source_v1/s.cc", '#include "v016/trc/error.h"\n', "source_v1 may not include v016"),
            # The orchestrator works over the model only.
            ("src/migrate/orchestrator/verify/v.h", '#include "source_v016/records.h"\n',
             "migrate/orchestrator may not include source_v016"),
            ("src/migrate/orchestrator/r.cc", '#include "v1/registry/canonical.h"\n',
             "migrate/orchestrator may not include v1"),
            ("src/migrate/orchestrator/c.cc", '#include "migrate/cli/cli.h"\n',
             "migrate/orchestrator may not include migrate/cli"),
            ("src/migrate/orchestrator/d.cc", '#include "migrate/commands/drivers.h"\n',
             "migrate/orchestrator may not include migrate/commands"),
            # Below the commands nothing includes migrate/.
            ("src/model/t.h", '#include "migrate/command_error.h"\n', "model may not include migrate"),
        ]
        for rel, text, expected in cases:
            with self.subTest(rel=rel):
                self.write(rel, text)
                result = run(self.root)
                self.assertEqual(result.returncode, 1)
                self.assertIn(expected, result.stdout)
                (self.root / rel).unlink()

    def test_a_folder_missing_from_the_table_is_refused(self):
        self.write("src/newfolder/x.h", '#include "model/error.h"\n')
        self.write("src/model/y.h", '#include "newfolder/x.h"\n')
        result = run(self.root)
        self.assertEqual(result.returncode, 1)
        self.assertIn("src/newfolder/x.h: its folder is not in the layer table", result.stdout)
        self.assertIn('src/model/y.h:1: #include "newfolder/x.h": model may not include newfolder', result.stdout)

    def test_includes_never_climb(self):
        cases = [
            ("tests/v1/store/registry/a_test.cc", '#include "../error_helpers.h"\n', "tests/v1/store/registry/a_test.cc:1:"),
            ("src/v1/store/b.cc", '#include <gtest/gtest.h>\n#include "v1/../v1/store/b.h"\n', "src/v1/store/b.cc:2:"),
        ]
        for rel, text, expected in cases:
            with self.subTest(rel=rel):
                self.write(rel, text)
                result = run(self.root)
                self.assertEqual(result.returncode, 1)
                self.assertIn(expected, result.stdout)
                self.assertIn('"../"', result.stdout)
                (self.root / rel).unlink()
        self.write("tests/v1/store/c_test.cc", '#include "v1/store/error_helpers.h"\n#include "c_helpers.h"\n')
        self.assertEqual(run(self.root).returncode, 0)

    def test_allowed_list_skips_only_the_files_it_names(self):
        self.write("src/v016/store/old.cc", '#include "v1/store/bytes.h"\n')
        self.write("src/v016/store/new.cc", '#include "v1/store/bytes.h"\n')
        self.write("allowed.txt", "# still crossing\nsrc/v016/store/old.cc\nsrc/v016/store/gone.cc  # fixed\n")
        result = run(self.root, self.root / "allowed.txt")
        self.assertEqual(result.returncode, 1)
        self.assertIn("src/v016/store/new.cc:1:", result.stdout)
        self.assertNotIn("old.cc:1:", result.stdout)
        self.assertIn("src/v016/store/gone.cc is allowed but no longer needed", result.stdout)
        (self.root / "src/v016/store/new.cc").unlink()
        self.assertEqual(run(self.root, self.root / "allowed.txt").returncode, 0)

    def test_allowed_list_skips_only_the_includes_it_names(self):
        self.write("src/migrate/orchestrator/verify/f.h",
                   '#include "source_v016/records.h"\n#include "source_v016/records_mail.h"\n')
        self.write("allowed.txt", "src/migrate/orchestrator/verify/f.h   source_v016/records.h\n"
                                  "src/migrate/orchestrator/verify/f.h v1/types/keyword.h\n")
        result = run(self.root, self.root / "allowed.txt")
        self.assertEqual(result.returncode, 1)
        self.assertNotIn("f.h:1:", result.stdout)
        self.assertIn('src/migrate/orchestrator/verify/f.h:2: #include "source_v016/records_mail.h"', result.stdout)
        self.assertIn("src/migrate/orchestrator/verify/f.h v1/types/keyword.h is allowed but no longer needed",
                      result.stdout)


if __name__ == "__main__":
    unittest.main()
