"""Tests of the telemetry vocabulary generator (tools/trc_gen.py, run as
schema_gen.py --telemetry): it refuses malformed tables and emits the ids and
rows of well-formed ones."""

import os
import sys
import tempfile
import unittest

SOURCE = os.environ.get("TW_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(SOURCE, "tools"))

import schema_gen  # noqa: E402
import trc_gen  # noqa: E402

EVENTS = """
id_slots = 8
[[category]]
name = "Acme"
id = 0
events = [
  { event = "Start", id = 3, level = "Info", name = "acme.start", description = "ACME started" },
  { event = "Error", id = 1, level = "Warn", name = "acme.error", description = "ACME error" },
]
[[category]]
name = "TlsRpt"
id = 1
events = [
  { event = "Fetch", id = 0, level = "Debug", name = "tls-rpt.fetch", description = "Fetched it" },
]
"""
METRICS = """
metrics = [
  { name = "acme.time" },
  { name = "acme.error", counts = "acme.error" },
]
"""
KEYS = """
keys = [
  { key = "AccountName", id = 0, name = "accountName" },
  { key = "BlobId", id = 1, name = "blobId" },
]
"""


class TelemetryGeneratorTest(unittest.TestCase):
    def run_gen(self, events=EVENTS, metrics=METRICS, keys=KEYS):
        with tempfile.TemporaryDirectory() as d:
            for name, text in (("events", events), ("metrics", metrics), ("keys", keys)):
                with open(os.path.join(d, name + ".toml"), "w") as f:
                    f.write(text)
            out = {}
            trc_gen.generate("v1", d, os.path.join(d, "out"),
                             lambda path, text: out.__setitem__(os.path.basename(path), text))
            return out

    def test_emits_ids_rows_metrics_and_keys(self):
        out = self.run_gen()
        ids = out["event_ids.h"]
        self.assertIn("inline constexpr uint16_t kEventIdSlots = 8;", ids)
        self.assertIn("enum class Category : uint16_t {\n  Acme = 0,\n  TlsRpt = 1,\n};", ids)
        self.assertIn("enum class AcmeEvent : uint16_t {\n  Start = 3,\n  Error = 1,\n};", ids)
        self.assertIn("struct CategoryOf<TlsRptEvent> {\n  static constexpr Category value = Category::TlsRpt;", ids)
        rows = [l for l in out["event_table.cc"].splitlines() if l.startswith("    {")]
        self.assertEqual(rows, [
            '    {AcmeEvent::Start, Level::Info, "acme.start", "ACME started"},',
            '    {AcmeEvent::Error, Level::Warn, "acme.error", "ACME error"},',
            '    {TlsRptEvent::Fetch, Level::Debug, "tls-rpt.fetch", "Fetched it"},',
        ])
        # A counter refers to its event by name; the table holds the id.
        self.assertIn('    {"acme.time", -1},\n    {"acme.error", 1},\n', out["metric_table.cc"])
        self.assertIn("kKeyCount = 2;", out["key_ids.h"])
        self.assertIn("  AccountName = 0,\n  BlobId = 1,\n", out["key_ids.h"])
        self.assertIn('    "accountName",\n    "blobId",\n', out["key_table.cc"])

    def test_refusals(self):
        ev_row = '{ event = "Start", id = 3, level = "Info", name = "acme.start", description = "ACME started" }'
        cases = [
            ("unknown key in an event", dict(events=EVENTS.replace('level = "Info",', 'level = "Info", colour = 1,')),
             "unknown key 'colour'"),
            ("unknown top-level key", dict(events="shade = 1\n" + EVENTS), "unknown key 'shade'"),
            ("missing description", dict(events=EVENTS.replace(', description = "ACME started"', "")),
             "missing key 'description'"),
            ("duplicate enumerator", dict(events=EVENTS.replace('event = "Error"', 'event = "Start"')),
             "duplicate event 'Start'"),
            ("duplicate id across categories", dict(events=EVENTS.replace("id = 0, level", "id = 3, level")),
             "duplicate event id 3"),
            ("duplicate dotted name", dict(events=EVENTS.replace('"acme.error", description', '"acme.start", description')),
             "duplicate event name 'acme.start'"),
            ("duplicate category", dict(events=EVENTS.replace('name = "TlsRpt"', 'name = "Acme"')),
             "duplicate category 'Acme'"),
            ("id beyond the slots", dict(events=EVENTS.replace("id = 3,", "id = 8,")), "expected a number from 0 to 7"),
            ("unknown level", dict(events=EVENTS.replace('"Warn"', '"Loud"')), "unknown level 'Loud'"),
            ("categories out of order", dict(events=EVENTS.replace("id = 1\n", "id = 0\n").replace(
                "name = \"Acme\"\nid = 0", "name = \"Acme\"\nid = 2")), "not in number order"),
            ("text needing escapes", dict(events=EVENTS.replace("ACME error", 'ACME \\" error')), "needs escaping"),
            ("counter of an unknown event", dict(metrics=METRICS.replace('counts = "acme.error"', 'counts = "acme.nope"')),
             "unknown event 'acme.nope'"),
            ("duplicate metric", dict(metrics=METRICS.replace('"acme.time"', '"acme.error"')), "duplicate metric"),
            ("unknown metric key", dict(metrics=METRICS.replace("{ name = \"acme.time\" }", "{ name = \"acme.time\", unit = 1 }")),
             "unknown key 'unit'"),
            ("key numbers out of order", dict(keys=KEYS.replace("id = 1", "id = 2")), "numbered in order"),
            ("duplicate key name", dict(keys=KEYS.replace('"blobId"', '"accountName"')), "duplicate key name"),
            ("duplicate key enumerator", dict(keys=KEYS.replace('"BlobId"', '"AccountName"')), "duplicate key"),
        ]
        self.assertIn(ev_row, EVENTS)
        for label, args, message in cases:
            with self.subTest(label):
                with self.assertRaises(trc_gen.VocabularyError) as cm:
                    self.run_gen(**args)
                self.assertIn(message, str(cm.exception))

    def test_committed_vocabularies_generate(self):
        # The committed tables of both versions pass every check, and the
        # registry run of the generator leaves them alone.
        for version in ("v016", "v1"):
            with self.subTest(version), tempfile.TemporaryDirectory() as d:
                self.assertEqual(schema_gen.main(["--telemetry", "--version", version, "--schema-dir",
                                                  os.path.join(SOURCE, "schema", version), "--out", d]), 0)
                self.assertTrue(os.path.exists(os.path.join(d, "event_table.cc")))
                self.assertEqual(schema_gen.main(["--version", version, "--schema-dir",
                                                  os.path.join(SOURCE, "schema", version), "--out", d]), 0)
                self.assertFalse(os.path.exists(os.path.join(d, "schema", "events.h")))


if __name__ == "__main__":
    unittest.main()
