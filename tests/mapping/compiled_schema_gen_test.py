"""Tests of tools/compiled_schema.py: a fixture schema becomes its compiled
JSON documents, and marks outside the grammar are refused."""

import gzip
import json
import os
import re
import shutil
import sys
import tempfile
import tomllib
import unittest

SOURCE = os.environ.get("TW_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(SOURCE, "tools"))

import compiled_schema  # noqa: E402
import schema_gen  # noqa: E402

FIXTURE = os.path.join(SOURCE, "tests", "fixtures", "mapping", "compiled_schema", "v1")
STRING = {"type": "string", "format": "string"}

EXPECTED = {
    "objects": {
        "x:Archive": {"type": "object", "enterprise": True},
        "x:Archive/Recent": {"type": "view", "objectName": "x:Archive", "enterprise": True},
        "x:Cache": {"type": "singleton"},
        "x:Store": {"type": "singleton"},
    },
    "schemas": {
        "x:Archive": {"type": "single", "schemaName": "x:Archive"},
        "x:Cache": {"type": "single", "schemaName": "x:Cache"},
        "x:SqlStore": {"type": "single", "schemaName": "x:SqlStore"},
        "x:Store": {"type": "multiple", "variants": [
            {"name": "Default"},
            {"name": "Sql", "schemaName": "x:SqlStore"},
            {"name": "Sharded", "schemaName": "x:ShardedStore"},
        ]},
        "x:ShardedStore": {"type": "single", "schemaName": "x:ShardedStore"},
    },
    "fields": {
        "x:Archive": {"properties": {"limit": {"type": {"type": "number", "format": "duration"}}}, "defaults": {}},
        "x:Cache": {
            "properties": {
                "size": {"type": {"type": "number", "format": "size", "max": 65536}},
                "mode": {"type": {"type": "enum", "enumName": "Mode"}},
                "owner": {"type": {"type": "objectId", "objectName": "x:Archive", "nullable": True}, "update": "serverSet"},
                "tags": {"type": {"type": "set", "class": STRING}},
                "peers": {"type": {"type": "map", "keyClass": STRING, "valueClass": {"type": "number", "format": "float"}},
                          "enterprise": True},
                "created": {"type": {"type": "utcDateTime"}},
                "items": {"type": {"type": "objectList", "objectName": "x:SqlStore"}},
                "tier": {"type": {"type": "enum", "enumName": "Tier"}, "enterprise": True},
            },
            "defaults": {"size": 1024, "mode": "safe", "tags": ["a"]},
        },
        "x:SqlStore": {"properties": {"limit": {"type": {"type": "number", "format": "integer"}}}, "defaults": {}},
        "x:ShardedStore": {"properties": {"shards": {"type": {"type": "objectList", "objectName": "x:SqlStore"}}},
                           "defaults": {}},
    },
    "enums": {"Mode": [{"name": "fast"}, {"name": "safe"}], "Tier": [{"name": "gold"}]},
    "forms": {}, "lists": {}, "dashboards": {}, "layouts": {},
}


class CompiledSchemaTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def read(self, name):
        with gzip.open(os.path.join(self.tmp, name)) as f:
            return json.loads(f.read().decode("utf-8"))

    def test_fixture_becomes_its_documents(self):
        doc = compiled_schema.strip_variant_marks(compiled_schema.document("v1", FIXTURE))
        self.assertEqual(doc, EXPECTED)

    def test_open_source_document_drops_the_enterprise_vocabulary(self):
        oss = compiled_schema.open_source(compiled_schema.document("v1", FIXTURE))
        self.assertEqual(sorted(oss["objects"]), ["x:Cache", "x:Store"])
        # What only the enterprise kind, variant and properties reach goes too;
        # x:SqlStore stays, reached by x:Cache.items and the Sql variant.
        self.assertEqual(sorted(oss["schemas"]), ["x:Cache", "x:SqlStore", "x:Store"])
        self.assertEqual(sorted(oss["fields"]), ["x:Cache", "x:SqlStore"])
        self.assertEqual(sorted(oss["enums"]), ["Mode"])
        self.assertEqual([v["name"] for v in oss["schemas"]["x:Store"]["variants"]], ["Default", "Sql"])
        self.assertEqual(sorted(oss["fields"]["x:Cache"]["properties"]),
                         ["created", "items", "mode", "owner", "size", "tags"])
        self.assertNotIn("enterprise", json.dumps(oss))

    def test_unmarked_document_loses_nothing_in_the_open_source_one(self):
        v1 = compiled_schema.document("v1", os.path.join(SOURCE, "schema", "v1"))
        if "enterprise" in json.dumps(v1):
            self.skipTest("the version 1 schema data carries enterprise marks")
        self.assertEqual(compiled_schema.open_source(v1), compiled_schema.strip_variant_marks(v1))

    def test_written_files_are_gzip_json(self):
        v016 = os.path.join(SOURCE, "schema", "v016")
        compiled_schema.generate(v016, FIXTURE, self.tmp)
        self.assertEqual(self.read("v1.json.gz"), EXPECTED)
        self.assertEqual(sorted(self.read("v1_oss.json.gz")["objects"]), ["x:Cache", "x:Store"])
        self.assertIn("x:Account", self.read("v0.16.27.json.gz")["objects"])

    def with_demo(self, old, new):
        d = os.path.join(self.tmp, "schema")
        shutil.copytree(FIXTURE, d)
        path = os.path.join(d, "demo.toml")
        with open(path, encoding="utf-8") as f:
            text = f.read()
        self.assertIn(old, text)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text.replace(old, new))
        return d

    def test_refusals(self):
        cases = [
            ("server_set = true", "serverset = true", schema_gen.SchemaError),
            ("size = true", "size = 1", compiled_schema.MarkError),
            ('type = "i64" }', 'type = "i64", size = true }', compiled_schema.MarkError),
            ('views = ["Recent"]', 'views = "Recent"', compiled_schema.MarkError),
            ("enterprise = true\nviews", "enterprise = \"yes\"\nviews", compiled_schema.MarkError),
        ]
        for old, new, error in cases:
            with self.subTest(new=new):
                d = self.with_demo(old, new)
                with self.assertRaises(error):
                    compiled_schema.document("v1", d)
                shutil.rmtree(d)

    def with_vocabulary(self, events, metrics, variables):
        d = os.path.join(self.tmp, "vocabulary")
        shutil.copytree(FIXTURE, d)
        os.makedirs(os.path.join(d, "expression"))
        for rel, text in (("events.toml", events), ("metrics.toml", metrics),
                          (os.path.join("expression", "variables.toml"), variables)):
            if text is not None:
                with open(os.path.join(d, rel), "w", encoding="utf-8") as f:
                    f.write(text)
        return d

    EVENTS = ('[[category]]\nname = "Arc"\nid = 0\nevents = [\n'
              '  { event = "ChainInvalid", id = 1, level = "Info", name = "arc.chain-invalid", description = "x" },\n'
              '  { event = "Pass", id = 0, level = "Info", name = "arc.pass", description = "y" },\n]\n'
              '[[category]]\nname = "Dkim"\nid = 1\nevents = [\n'
              '  { event = "Fail", id = 2, level = "Warn", name = "dkim.fail", description = "z" },\n]\n')
    METRICS = 'metrics = [\n  { name = "server.memory" },\n  { name = "dkim.fail", counts = "dkim.fail" },\n]\n'

    def test_vocabulary_enumerations_come_from_their_data_files(self):
        d = self.with_vocabulary(self.EVENTS, self.METRICS, 'variables = ["ip", "ip_reverse"]\n')
        doc = compiled_schema.document("v1", d)
        expected = {
            "EventType": [{"name": "arc.chain-invalid"}, {"name": "arc.pass"}, {"name": "dkim.fail"}],
            "MetricType": [{"name": "server.memory"}, {"name": "dkim.fail"}],
            "ExpressionVariable": [{"name": "ip"}, {"name": "ip_reverse"}],
        }
        self.assertEqual(doc["enums"], dict(EXPECTED["enums"], **expected))
        # Nothing enterprise reaches them: the open-source document keeps all three.
        oss = compiled_schema.open_source(doc)
        self.assertEqual({k: oss["enums"][k] for k in expected}, expected)
        # Without its data file an enumeration is left out.
        shutil.rmtree(d)
        d = self.with_vocabulary(None, None, None)
        self.assertEqual(compiled_schema.document("v1", d)["enums"], EXPECTED["enums"])

    def test_vocabulary_refusals(self):
        cases = [
            ('variables = ["ip", "ip"]\n', "names a value twice"),
            ("variables = []\n", "needs a list of non-empty names"),
            ('variables = ["ip", ""]\n', "needs a list of non-empty names"),
        ]
        for text, message in cases:
            with self.subTest(text=text):
                d = self.with_vocabulary(None, None, text)
                with self.assertRaisesRegex(compiled_schema.MarkError, message):
                    compiled_schema.document("v1", d)
                shutil.rmtree(d)
        d = self.with_vocabulary(None, None, 'variables = ["ip"]\n')
        with open(os.path.join(d, "demo.toml"), "a", encoding="utf-8") as f:
            f.write('\n[enum.ExpressionVariable]\nvalues = ["ip"]\n')
        with self.assertRaisesRegex(compiled_schema.MarkError, "both declared and read"):
            compiled_schema.document("v1", d)

    def test_expression_variables_match_the_compiled_vocabulary(self):
        # The expression compiler numbers variables by their place in its own
        # list; the data file must hold the same names in the same order.
        with open(os.path.join(SOURCE, "src", "v1", "common", "expr", "vocabulary.cc"), encoding="utf-8") as f:
            source = f.read()
        match = re.search(r"kVariables = \{(.*?)\};", source, re.S)
        self.assertIsNotNone(match)
        with open(os.path.join(SOURCE, "schema", "v1", "expression", "variables.toml"), "rb") as f:
            data = tomllib.load(f)["variables"]
        self.assertEqual(data, re.findall(r'"([^"]*)"', match.group(1)))
        self.assertEqual(len(data), 95)

    def test_full_data_holds_the_vocabulary_of_both_versions(self):
        v016 = compiled_schema.document("v016", os.path.join(SOURCE, "schema", "v016"))
        v1 = compiled_schema.document("v1", os.path.join(SOURCE, "schema", "v1"))
        for doc, old, new in ((v016, "arc.broken-chain", "message-ingest.index-time"),
                              (v1, "arc.chain-invalid", "search-index.index-time")):
            self.assertIn({"name": old}, doc["enums"]["EventType"])
            self.assertIn({"name": new}, doc["enums"]["MetricType"])
        self.assertIn({"name": "ip_reverse"}, v1["enums"]["ExpressionVariable"])
        self.assertNotIn("ExpressionVariable", v016["enums"])


if __name__ == "__main__":
    unittest.main()
