"""Tests of the zone table generator (tools/zone_table_gen.py): each version's
table from the one name list, and the refusals that keep stored numbers from
shifting."""

import os
import sys
import unittest

SOURCE = os.environ.get("TW_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(SOURCE, "tools"))

import zone_table_gen  # noqa: E402

TEXT = """# a comment
Africa/Abidjan
Factory  v1

GB
posixrules  v1
"""


class ZoneTableGen(unittest.TestCase):
    def test_each_version_keeps_its_own_names(self):
        self.assertEqual(zone_table_gen.read_table(TEXT, "v016"), ["Africa/Abidjan", "GB"])
        self.assertEqual(zone_table_gen.read_table(TEXT, "v1"), ["Africa/Abidjan", "Factory", "GB", "posixrules"])

    def test_refusals_name_the_line(self):
        cases = [
            ("B\nA\n", "line 2: 'A' does not follow line 1 in byte order"),
            ("A\nA\n", "line 2: 'A' does not follow line 1 in byte order"),
            ("A  v2\n", "line 1: unknown version 'v2'"),
            ('A"b\n', "line 1: 'A\"b' is not a plain ASCII name"),
        ]
        for text, message in cases:
            with self.assertRaises(zone_table_gen.DataError) as raised:
                zone_table_gen.read_table(text, "v1")
            self.assertEqual(str(raised.exception), message)

    def test_rendered_table_asserts_its_length(self):
        out = zone_table_gen.render(["A", "B"], "v1/quillet/tz.h", "v1::quillet")
        self.assertIn('#include "v1/quillet/tz.h"', out)
        self.assertIn("static_assert(kZoneCount == 2,", out)
        self.assertIn('    "A",\n    "B",\n};', out)

    def test_the_shared_list_gives_both_stored_tables(self):
        with open(os.path.join(SOURCE, "src/generic/calendar/data/zone_names.txt"), encoding="utf-8") as f:
            text = f.read()
        v016 = zone_table_gen.read_table(text, "v016")
        v1 = zone_table_gen.read_table(text, "v1")
        self.assertEqual((len(v016), len(v1)), (597, 599))
        self.assertEqual([n for n in v1 if n not in v016], ["Factory", "posixrules"])


if __name__ == "__main__":
    unittest.main()
