"""Tests of tools/compiled_schema.py: a fixture schema becomes its compiled
JSON documents, and marks outside the grammar are refused."""

import gzip
import json
import os
import shutil
import sys
import tempfile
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


if __name__ == "__main__":
    unittest.main()
