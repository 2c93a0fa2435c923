"""Tests of tools/schema_gen.py: it refuses what does not fit the tables and
emits the structures and descriptors of what does."""

import os
import shutil
import sys
import tempfile
import unittest

SOURCE = os.environ.get("TW_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(SOURCE, "tools"))

import schema_gen  # noqa: E402


def read_descriptors(out):
    """The descriptor code of every generated file: the lookups, the shared
    declarations and the descriptors of each schema file."""
    texts = []
    for rel in ["descriptors.cc", "descriptor_decls.h"] + sorted(
            os.path.join("descriptors", f) for f in os.listdir(os.path.join(out, "descriptors"))):
        with open(os.path.join(out, rel)) as f:
            texts.append(f.read())
    return "\n".join(texts)

KINDS = """
reserved = [1]
kinds = [
  { id = 0, name = "Alpha", flags = 0, revision = 1 },
  { id = 2, name = "Beta", flags = 1, revision = 0 },
]
"""
PROPERTIES = """
reserved = []
properties = [
  { id = 0, name = "@type" }, { id = 1, name = "name" }, { id = 2, name = "count" },
  { id = 3, name = "if" },
]
"""
GOOD = """
[kind.Alpha]
[enum.Colour]
values = ["red", "green"]
[struct.Alpha]
fields = [
  { name = "name", type = "string", check = { required = true } },
  { name = "count", type = "optional<u64>", since = 1 },
  { name = "if", type = "Colour", default = "green" },
]
"""


class SchemaGenTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.out = os.path.join(self.dir, "out")
        self.write("kinds.toml", KINDS)
        self.write("properties.toml", PROPERTIES)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def write(self, name, text):
        with open(os.path.join(self.dir, name), "w") as f:
            f.write(text)

    def generate(self):
        schema_gen.generate("v016", self.dir, self.out)

    def refuses(self, text, message):
        self.write("k.toml", text)
        with self.assertRaises(schema_gen.SchemaError) as ctx:
            self.generate()
        self.assertIn(message, str(ctx.exception))

    def test_emits_structs_and_descriptors(self):
        self.write("k.toml", GOOD)
        self.generate()
        with open(os.path.join(self.out, "schema.h")) as f:
            self.assertIn('#include "v016/registry/schema/k.h"', f.read())
        with open(os.path.join(self.out, "schema", "k.h")) as f:
            header = f.read()
        self.assertIn("struct Alpha {", header)
        self.assertIn("static constexpr std::uint16_t kKind = 0;", header)
        self.assertIn("std::uint16_t if_ = 1;", header)
        self.assertIn("std::optional<std::uint64_t> count{};", header)
        desc = read_descriptors(self.out)
        self.assertIn("case 0: return &k_Alpha;", desc)
        self.assertIn('{"count", Property{2}', desc)
        with open(os.path.join(self.out, "tables.cc")) as f:
            self.assertIn('"AlphaBeta"', f.read())

    def test_metric_fields_and_text_bounds(self):
        self.write("events.toml", V1_EVENTS)
        self.write("metrics.toml", V1_METRICS)
        self.write("k.toml", '[struct.Beta]\nfields = [\n'
                   '  { name = "count", type = "metric", default = "store.faults" },\n'
                   '  { name = "if", type = "set<metric>" },\n'
                   '  { name = "name", type = "string", check = { max_len = 8 } },\n]\n')
        self.generate()
        with open(os.path.join(self.out, "schema", "k.h")) as f:
            self.assertIn("std::uint16_t count = 1;", f.read())  # the metric store.faults
        desc = read_descriptors(self.out)
        self.assertIn("TypeCode::Metric", desc)
        self.assertIn("0, 8, false}", desc)  # the text bound after the other checks
        self.refuses('[struct.Beta]\nfields = [{ name = "count", type = "metric", default = "user.counts" }]\n',
                     "does not fit")

    def test_the_real_schema_generates(self):
        schema_gen.generate("v016", os.path.join(SOURCE, "schema", "v016"), self.out)
        self.assertTrue(os.path.exists(os.path.join(self.out, "descriptors.cc")))

    def test_refuses_unknown_keys(self):
        self.refuses("[kind.Alpha]\nflavour = 1\n[struct.Alpha]\nfields = []\n", "unknown key 'flavour'")
        self.refuses('[struct.Alpha]\nfields = [{ name = "name", type = "string", colour = 1 }]\n',
                     "unknown key 'colour'")
        self.refuses("[table.Alpha]\n", "unknown key 'table'")
        self.refuses('[struct.Alpha]\nfields = [{ name = "name", type = "string", check = { big = true } }]\n',
                     "unknown check 'big'")
        # Both versions bound texts; only texts.
        self.refuses('[struct.Alpha]\nfields = [{ name = "name", type = "u64", check = { max_len = 2 } }]\n',
                     "max_len needs a text")

    def test_refuses_unknown_types_names_and_kinds(self):
        self.refuses('[struct.Alpha]\nfields = [{ name = "name", type = "strang" }]\n', "unknown type 'strang'")
        self.refuses('[struct.Alpha]\nfields = [{ name = "nome", type = "string" }]\n',
                     "field 'nome' is not a property")
        self.refuses("[kind.Gamma]\n", "not a kind of this version")
        self.refuses('[kind.Beta]\ntype = "Nothing"\n', "is no struct or union")

    def test_refuses_duplicates(self):
        self.refuses('[struct.Alpha]\nfields = [{ name = "name", type = "string" }, '
                     '{ name = "name", type = "u64" }]\n', "duplicate field 'name'")
        self.refuses('[enum.Colour]\nvalues = ["red", "red"]\n', "duplicate value")
        self.write("a.toml", '[enum.Colour]\nvalues = ["red"]\n')
        self.refuses('[enum.Colour]\nvalues = ["blue"]\n', "already defined")

    def test_refuses_bad_defaults_and_revisions(self):
        self.refuses('[struct.Alpha]\nfields = [{ name = "count", type = "u64", default = -1 }]\n',
                     "does not fit")
        self.refuses('[enum.C]\nvalues = ["a"]\n[struct.Alpha]\nfields = [{ name = "if", type = "C", default = "b" }]\n',
                     "does not fit")
        self.refuses('[kind.Beta]\n[struct.Beta]\nfields = [{ name = "name", type = "string", since = 1 }]\n',
                     "newer than revision 0")
        self.refuses('[struct.Alpha]\nfields = [{ name = "count", type = "u64", check = { required = true } }]\n',
                     "required needs a text or an id")

    def test_types_that_reach_themselves_through_lists(self):
        # Alpha holds a list of Beta, Beta holds an Alpha: declared ahead,
        # compared once complete.
        self.write("k.toml", '''
[struct.Alpha]
fields = [{ name = "name", type = "items<Beta>" }]
[union.Beta]
variants = [{ name = "Leaf" }, { name = "Node", body = "Gamma" }]
[struct.Gamma]
fields = [{ name = "count", type = "Alpha" }]
''')
        self.generate()
        with open(os.path.join(self.out, "schema", "k.h")) as f:
            header = f.read()
        self.assertIn("struct Beta;", header)
        self.assertLess(header.index("struct Alpha {"), header.index("struct Gamma {"))
        self.assertIn("inline bool operator==(const Alpha&, const Alpha&) = default;", header)
        # Held by value, directly or in an optional, is a cycle.
        self.refuses('[struct.Alpha]\nfields = [{ name = "count", type = "optional<Beta>" }]\n'
                     '[struct.Beta]\nfields = [{ name = "name", type = "Alpha" }]\n', "structures contain each other")

    def test_blob_ids_trace_keys_and_event_defaults(self):
        shutil.copy(os.path.join(SOURCE, "schema", "v016", "events.toml"), self.dir)
        self.write("k.toml", '''
[struct.Alpha]
fields = [
  { name = "name", type = "blob", check = { required = true } },
  { name = "count", type = "tracekey" },
  { name = "if", type = "event", default = "store.unexpected-error" },
]
''')
        self.generate()
        with open(os.path.join(self.out, "schema", "k.h")) as f:
            header = f.read()
        self.assertIn("BlobId name{};", header)
        self.assertIn("std::uint16_t if_ = 533;", header)
        desc = read_descriptors(self.out)
        self.assertIn("TypeCode::Blob", desc)
        self.assertIn("TypeCode::TraceKey", desc)
        self.refuses('[struct.Alpha]\nfields = [{ name = "if", type = "event", default = "no.such-event" }]\n',
                     "does not fit")

    def test_fields_only_older_records_hold(self):
        # Read from records of revision 0 and dropped: no member, no entry in
        # the fields every other walk sees, a scratch value in the stored list.
        self.write("k.toml", '[kind.Alpha]\n[struct.Alpha]\nfields = [\n'
                   '  { name = "count", type = "optional<u64>", until = 0 },\n'
                   '  { name = "name", type = "string" },\n]\n')
        self.generate()
        with open(os.path.join(self.out, "schema", "k.h")) as f:
            self.assertNotIn("count", f.read())
        desc = read_descriptors(self.out)
        fields = desc[desc.index("s_Alpha_fields[]"):desc.index("s_Alpha_stored[]")]
        self.assertNotIn('"count"', fields)
        stored = desc[desc.index("s_Alpha_stored[]"):]
        self.assertIn('{"count", Property{2}', stored)
        self.assertIn("thread_local std::optional<std::uint64_t> scratch;", stored)
        self.assertIn("s_Alpha_fields, ", stored)
        self.assertIn(", s_Alpha_stored}", stored)

    def test_refuses_bad_fields_only_older_records_hold(self):
        self.refuses('[kind.Alpha]\n[struct.Alpha]\nfields = [{ name = "count", type = "u64", until = 1 }]\n',
                     "dropped after revision 1, not before revision 1")
        self.refuses('[kind.Beta]\n[struct.Beta]\nfields = [{ name = "count", type = "u64", until = 0 }]\n',
                     "dropped after revision 0, not before revision 0")
        self.refuses('[struct.Alpha]\nfields = [{ name = "count", type = "u64", until = 0, default = 1 }]\n',
                     "takes no default")
        self.refuses('[struct.Alpha]\nfields = [{ name = "count", type = "u64", until = -1 }]\n', "bad until")

    def test_set_and_union_defaults_with_body_values(self):
        self.write("k.toml", '[union.Sched]\nvariants = [{ name = "Off" }, { name = "At", body = "At" }]\n'
                   '[struct.At]\nfields = [{ name = "count", type = "u64" }, { name = "if", type = "u64" }]\n'
                   '[kind.Alpha]\n[struct.Alpha]\nfields = [\n'
                   '  { name = "name", type = "set<string>", default = ["b", "a"] },\n'
                   '  { name = "if", type = "Sched", default = { variant = "At", body = { if = 4 } } },\n'
                   '  { name = "count", type = "Sched", default = { variant = "Off" } },\n]\n')
        self.generate()
        with open(os.path.join(self.out, "schema", "k.h")) as f:
            header = f.read()
        self.assertIn('std::vector<std::string> name{"b", "a"};', header)
        self.assertIn("Sched if_{.variant = Sched::kAt, .at = {.if_ = 4ULL}};", header)
        self.assertIn("Sched count{.variant = Sched::kOff};", header)
        self.assertIn("      case kAt: return a.at == b.at;\n      default: return true;", header)
        self.assertIn("[](void* p) { *static_cast<Sched*>(p) = Sched(); }", read_descriptors(self.out))
        union = '[union.Sched]\nvariants = [{ name = "Off" }, { name = "At", body = "At" }]\n' \
                '[struct.At]\nfields = [{ name = "count", type = "u64" }]\n[struct.Alpha]\nfields = [\n'
        self.refuses(union + '{ name = "if", type = "Sched", default = { variant = "On" } }]\n', "no variant of Sched")
        self.refuses(union + '{ name = "if", type = "Sched", default = { variant = "Off", body = { count = 1 } } }]\n',
                     "has no body")
        self.refuses(union + '{ name = "if", type = "Sched", default = { variant = "At", body = { name = 1 } } }]\n',
                     "'name' is no field of At")
        self.refuses(union + '{ name = "if", type = "Sched", default = { variant = "At", body = { count = -1 } } }]\n',
                     "does not fit")
        self.refuses(union + '{ name = "if", type = "Sched", default = { variant = "At", colour = 1 } }]\n',
                     "unknown key 'colour'")

    def test_structure_and_address_defaults(self):
        self.write("k.toml", '[struct.Pair]\nfields = [{ name = "if", type = "string" }, { name = "name", type = "string" }]\n'
                   '[struct.Rule]\nfields = [{ name = "count", type = "items<Pair>" }, { name = "if", type = "string" }]\n'
                   '[kind.Alpha]\n[struct.Alpha]\nfields = [\n'
                   '  { name = "name", type = "Rule", default = { count = [{ if = "a", name = "b" }], if = "c" } },\n'
                   '  { name = "if", type = "optional<Pair>", default = { name = "d" } },\n'
                   '  { name = "count", type = "ipmask", default = "10.0.0.1/8" },\n]\n')
        self.generate()
        with open(os.path.join(self.out, "schema", "k.h")) as f:
            header = f.read()
        self.assertIn('Rule name{.count = {{.number = 0, .value = {.if_ = "a", .name = "b"}}}, .if_ = "c"};', header)
        self.assertIn('std::optional<Pair> if_{Pair{.name = "d"}};', header)
        self.assertIn("IpAddrOrMask count = IpAddrOrMask{IpAddr{false, {10, 0, 0, 1}}, {255, 0, 0, 0}};", header)
        # structures carry the reset that a value read uses to replace a preset
        self.assertIn("[](void* p) { *static_cast<Rule*>(p) = Rule(); }", read_descriptors(self.out))
        pair = '[struct.Pair]\nfields = [{ name = "name", type = "string" }]\n[struct.Alpha]\nfields = [\n'
        self.refuses(pair + '{ name = "if", type = "Pair", default = { colour = "x" } }]\n', "'colour' is no field of Pair")
        self.refuses(pair + '{ name = "if", type = "Pair", default = "x" }]\n', "does not fit")
        self.refuses(pair + '{ name = "if", type = "ipmask", default = "10.0.0.1/40" }]\n', "does not fit")
        self.refuses(pair + '{ name = "if", type = "ip", default = "10.0.0.1/8" }]\n', "does not fit")

    def test_float_bounds_map_values_and_unless_empty(self):
        self.write("k.toml", '[struct.Pair]\nfields = [{ name = "name", type = "string" }]\n'
                   '[kind.Alpha]\n[struct.Alpha]\nfields = [\n'
                   '  { name = "count", type = "f64", check = { min_value = -1, max_value = 1 } },\n'
                   '  { name = "name", type = "map<string, string>", check = { required = true } },\n'
                   '  { name = "if", type = "Pair", check = { unless_empty = true } },\n]\n')
        self.generate()
        desc = read_descriptors(self.out)
        self.assertIn("Checks{false, 0, false, false, std::int64_t{-1}, std::int64_t{1}, 0, 0, false}", desc)
        self.assertIn("Checks{true, 0, false, false, std::nullopt, std::nullopt, 0, 0, false}", desc)
        self.assertIn("Checks{false, 0, false, false, std::nullopt, std::nullopt, 0, 0, true}", desc)
        self.refuses('[struct.Alpha]\nfields = [{ name = "name", type = "string", check = { unless_empty = true } }]\n',
                     "unless_empty needs a structure")

    def test_enumerations_read_as_texts(self):
        self.write("k.toml", '[enum.Colour]\nread_as_text = true\nvalues = ["red"]\n[enum.Shade]\nvalues = ["dark"]\n')
        self.generate()
        desc = read_descriptors(self.out)
        self.assertIn('const EnumDesc e_Colour{"Colour", e_Colour_values, -1, true};', desc)
        self.assertIn('const EnumDesc e_Shade{"Shade", e_Shade_values, -1};', desc)
        self.refuses('[enum.Colour]\nread_as_text = 1\nvalues = ["red"]\n', "read_as_text is true or false")
        self.refuses('[enum.Colour]\nunknown_lists_names = true\nvalues = ["red"]\n',
                     "unknown key 'unknown_lists_names'")

    def test_enumerations_read_other_names(self):
        self.write("k.toml", '[enum.Colour]\nvalues = ["red", "green"]\nalso_reads = { rouge = "red", verde = "green" }\n')
        self.generate()
        desc = read_descriptors(self.out)
        self.assertIn('const EnumDesc e_Colour{"Colour", e_Colour_values, -1};', desc)
        self.assertIn('  if (&e == &e_Colour) {\n    if (name == "rouge") return 0;\n'
                      '    if (name == "verde") return 1;\n  }\n', desc)
        self.refuses('[enum.Colour]\nvalues = ["red"]\nalso_reads = { rouge = "blue" }\n',
                     "also_reads 'rouge': 'blue' is no value")
        self.refuses('[enum.Colour]\nvalues = ["red", "blue"]\nalso_reads = { blue = "red" }\n',
                     "also_reads 'blue' is empty or a value's own name")
        self.refuses('[enum.Colour]\nvalues = ["red"]\nalso_reads = ["rouge"]\n', "also_reads maps names to value names")

    def test_headers_follow_schema_files(self):
        self.write("a.toml", '[struct.Inner]\nfields = [{ name = "name", type = "string" }]\n')
        self.write("k.toml", '[kind.Alpha]\n[struct.Alpha]\nfields = [{ name = "if", type = "Inner" }]\n')
        self.generate()
        with open(os.path.join(self.out, "schema", "k.h")) as f:
            self.assertIn('#include "v016/registry/schema/a.h"', f.read())
        # Each file's descriptors are compiled on their own; the others
        # reach them through the shared declarations.
        with open(os.path.join(self.out, "descriptors", "a.cc")) as f:
            a = f.read()
        with open(os.path.join(self.out, "descriptors", "k.cc")) as f:
            k = f.read()
        self.assertIn('#include "v016/registry/schema/a.h"', a)
        self.assertIn("const StructDesc s_Inner{", a)
        self.assertNotIn("k_Alpha", a)
        self.assertIn("const KindDesc k_Alpha{", k)
        self.assertIn("&t_struct_Inner", k)
        self.assertNotIn("s_Inner{", k)
        with open(os.path.join(self.out, "descriptor_decls.h")) as f:
            decls = f.read()
        self.assertIn("extern const StructDesc s_Inner;", decls)
        self.assertIn("extern const TypeDesc t_struct_Inner;", decls)
        self.write("a.toml", '[struct.Inner]\nfields = [{ name = "name", type = "optional<Other>" }]\n')
        self.refuses('[kind.Alpha]\n[struct.Alpha]\nfields = [{ name = "if", type = "Inner" }]\n'
                     '[struct.Other]\nfields = [{ name = "count", type = "u64" }]\n', "cycle")

    def test_refuses_broken_tables(self):
        self.write("kinds.toml", KINDS.replace('"Beta"', '"Alpha"'))
        self.refuses("", "duplicate kind name")
        self.write("kinds.toml", KINDS.replace('id = 2, name = "Beta"', 'id = 5, name = "Beta"'))
        self.refuses("", "not contiguous")
        self.write("kinds.toml", KINDS.replace('"Alpha"', '"Zeta"'))
        self.refuses("", "byte order")


V1_KINDS = """
reserved = [1]
appended = [3]
kinds = [
  { id = 0, name = "Beta", flags = 0x0108 },
  { id = 2, name = "Gamma", flags = 1 },
  { id = 3, name = "Alpha", flags = 0 },
]
"""
V1_PROPERTIES = """
reserved = []
properties = [
  { id = 0, name = "@type" }, { id = 1, name = "name" }, { id = 2, name = "urls" },
  { id = 3, name = "auth" }, { id = 4, name = "blobId" }, { id = 5, name = "bind" },
]
"""
V1_GOOD = """
[kind.Beta]
[union.Auth]
variants = [{ name = "None" }, { name = "Basic", body = "Basic" }]
[struct.Basic]
fields = [{ name = "name", type = "optional<string>", default = "tarnwick" }]
[struct.Beta]
fields = [
  { name = "urls", type = "list<string>", default = ["https://a.example", "https://b.example"] },
  { name = "auth", type = "Auth", default = "Basic" },
  { name = "blobId", type = "blob" },
  { name = "bind", type = "optional<socket>" },
]
"""

V1_EVENTS = """
id_slots = 8
[[category]]
name = "Store"
id = 1
events = [{ event = "Fault", id = 3, level = "Error", name = "store.fault", description = "A fault" }]
"""
V1_METRICS = """
metrics = [{ name = "user.count" }, { name = "store.faults", counts = "store.fault" }]
"""
V1_LAYOUTS = """
[struct.Basic]
packed = true
fields = [
  { name = "name", type = "metric", default = "store.faults" },
  { name = "urls", type = "event", default = "store.fault" },
]
[struct.Beta]
stored = ["urls", "-", "name"]
fields = [
  { name = "name", type = "string", check = { max_len = 4 } },
  { name = "urls", type = "items<Basic>", default = [{ name = "user.count" }, { urls = "store.fault" }] },
]
"""


class SchemaGenV1Test(unittest.TestCase):
    """Version 1: 16-bit flag words, appended kind numbers, no revisions,
    list and union defaults, blob and socket fields."""

    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.out = os.path.join(self.dir, "out")
        self.write("kinds.toml", V1_KINDS)
        self.write("properties.toml", V1_PROPERTIES)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def write(self, name, text):
        with open(os.path.join(self.dir, name), "w") as f:
            f.write(text)

    def generate(self):
        schema_gen.generate("v1", self.dir, self.out)

    def refuses(self, text, message):
        self.write("k.toml", text)
        with self.assertRaises(schema_gen.SchemaError) as ctx:
            self.generate()
        self.assertIn(message, str(ctx.exception))

    def test_emits_defaults_and_the_new_types(self):
        self.write("k.toml", V1_GOOD)
        self.generate()
        with open(os.path.join(self.out, "schema", "k.h")) as f:
            header = f.read()
        self.assertIn('std::vector<std::string> urls{"https://a.example", "https://b.example"};', header)
        self.assertIn("Auth auth{Auth::kBasic};", header)
        self.assertIn('std::optional<std::string> name = "tarnwick";', header)
        self.assertIn("BlobId blobId = unset_blob_id();", header)
        self.assertIn("std::optional<SocketAddr> bind{};", header)
        self.assertIn('#include "v1/registry/types/values.h"', header)
        desc = read_descriptors(self.out)
        self.assertIn('#include "v1/registry/descriptor.h"', desc)
        self.assertIn("TypeCode::Blob", desc)
        self.assertIn("TypeCode::Socket", desc)
        with open(os.path.join(self.out, "tables.cc")) as f:
            tables = f.read()
        self.assertIn("const std::uint16_t k_kind_flags[] = {264, 0, 1, 0};", tables)
        self.assertIn('"BetaGammaAlpha"', tables)
        self.assertNotIn("revision", tables)

    def test_the_real_schema_generates(self):
        schema_gen.generate("v1", os.path.join(SOURCE, "schema", "v1"), self.out)
        with open(os.path.join(self.out, "tables.cc")) as f:
            self.assertIn("const std::uint16_t kKindCount = 124;", f.read())

    def test_refuses_what_version_1_does_not_have(self):
        self.refuses('[enum.Colour]\nread_as_text = true\nvalues = ["red"]\n', "unknown key 'read_as_text'")
        self.refuses('[enum.Colour]\nvalues = ["red"]\nalso_reads = { rouge = "red" }\n', "unknown key 'also_reads'")
        self.refuses('[struct.Beta]\nfields = [{ name = "name", type = "string", since = 1 }]\n',
                     "unknown key 'since'")
        self.refuses('[struct.Beta]\nfields = [{ name = "name", type = "string", secret = true }]\n',
                     "unknown key 'secret'")
        self.refuses('[struct.Beta]\nfields = [{ name = "name", type = "string", until = 0 }]\n',
                     "unknown key 'until'")
        self.write("kinds.toml", V1_KINDS.replace("flags = 1 }", "flags = 1, revision = 2 }"))
        self.refuses("", "unknown key 'revision'")

    def test_enumerations_whose_unknown_name_lists_the_names(self):
        self.write("k.toml", '[enum.Colour]\nunknown_lists_names = true\nvalues = ["red"]\n'
                   '[enum.Shade]\nvalues = ["dark"]\n[enum.Tone]\nunknown_lists_names = false\nvalues = ["x"]\n')
        self.generate()
        desc = read_descriptors(self.out)
        self.assertIn("bool unknown_lists_names(const EnumDesc& e) {\n"
                      "  if (&e == &e_Colour) return true;\n  return false;\n}", desc)
        self.refuses('[enum.Colour]\nunknown_lists_names = "yes"\nvalues = ["red"]\n',
                     "unknown_lists_names is true or false")

    def test_refuses_bad_rich_defaults(self):
        self.refuses('[struct.Beta]\nfields = [{ name = "urls", type = "list<string>", default = [1] }]\n',
                     "does not fit")
        self.refuses('[struct.Beta]\nfields = [{ name = "urls", type = "list<string>", default = "x" }]\n',
                     "does not fit")
        self.refuses('[union.Auth]\nvariants = [{ name = "None" }]\n'
                     '[struct.Beta]\nfields = [{ name = "auth", type = "Auth", default = "Basic" }]\n',
                     "no variant of Auth")
        self.refuses('[union.Auth]\nvariants = [{ name = "None" }]\n'
                     '[struct.Beta]\nfields = [{ name = "auth", type = "Auth", default = { variant = "Basic" } }]\n',
                     "no variant of Auth")
        at = '[struct.At]\nfields = [{ name = "name", type = "u64" }, { name = "urls", type = "string" }]\n'
        self.refuses(at + '[struct.Beta]\nfields = [{ name = "bind", type = "At", default = { blobId = 2 } }]\n',
                     "'blobId' is no field of At")
        self.refuses(at + '[struct.Beta]\nfields = [{ name = "bind", type = "At", default = "x" }]\n',
                     "does not fit")
        # A nested structure's value is a table of its fields.
        self.refuses(at + '[struct.Wrap]\nfields = [{ name = "auth", type = "At" }]\n'
                     '[struct.Beta]\nfields = [{ name = "bind", type = "Wrap", default = { auth = 1 } }]\n',
                     "default 1 does not fit type At")
        self.refuses(at + '[struct.Beta]\nfields = [{ name = "bind", type = "items<At>", default = [{ blobId = 1 }] }]\n',
                     "'blobId' is no field of At")
        self.refuses(at + '[struct.Beta]\nfields = [{ name = "bind", type = "items<At>", default = { name = 1 } }]\n',
                     "does not fit")
        self.refuses(at + '[struct.Beta]\nfields = [{ name = "bind", type = "map<string, At>", default = [["k"]] }]\n',
                     "a map default is a list of [key, value] pairs")

    def test_union_body_and_structure_defaults(self):
        self.write("k.toml",
                   '[struct.At]\nfields = [{ name = "name", type = "u64" }, { name = "urls", type = "string" }]\n'
                   '[union.When]\nvariants = [{ name = "Never" }, { name = "Daily", body = "At" }]\n'
                   '[struct.Beta]\nfields = [\n'
                   '  { name = "auth", type = "When", default = { variant = "Daily", body = { name = 2 } } },\n'
                   '  { name = "bind", type = "At", default = { urls = "x", name = 4 } },\n]\n')
        self.generate()
        with open(os.path.join(self.out, "schema", "k.h")) as f:
            header = f.read()
        self.assertIn("When auth{.variant = When::kDaily, .daily = {.name = 2ULL}};", header)
        self.assertIn('At bind{.name = 4ULL, .urls = "x"};', header)
        # Equal unions hold the same variant with equal bodies.
        self.assertIn("case kDaily: return a.daily == b.daily;", header)
        desc = read_descriptors(self.out)
        self.assertIn("[](void* p) { *static_cast<When*>(p) = When(); }", desc)
        self.assertIn("[](void* p) { *static_cast<At*>(p) = At(); }", desc)

    def test_numbered_list_presets_and_version_1_checks(self):
        at = '[struct.At]\nfields = [{ name = "name", type = "string" }, { name = "urls", type = "string" }]\n'
        self.write("k.toml", at +
                   '[struct.Beta]\nfields = [\n'
                   '  { name = "auth", type = "items<At>", default = [{ name = "a" }, { urls = "u" }] },\n'
                   '  { name = "bind", type = "At", check = { unless_empty = true } },\n'
                   '  { name = "name", type = "string", check = { required = true, max_len = 8 } },\n'
                   '  { name = "urls", type = "map<string, string>", check = { required = true } },\n'
                   '  { name = "blobId", type = "ip", check = { not_any_ipv4 = true } },\n]\n')
        self.generate()
        with open(os.path.join(self.out, "schema", "k.h")) as f:
            header = f.read()
        # Elements are numbered in list order.
        self.assertIn('std::vector<Item<At>> auth{{.number = 0, .value = {.name = "a"}}, {.number = 1, .value = {.urls = "u"}}};', header)
        desc = read_descriptors(self.out)
        self.assertIn("Checks{false, 0, false, false, std::nullopt, std::nullopt, 0, 0, true}", desc)
        self.assertIn("Checks{true, 0, false, false, std::nullopt, std::nullopt, 0, 8, false}", desc)
        self.refuses(at + '[struct.Beta]\nfields = [{ name = "auth", type = "items<At>", default = ["a"] }]\n',
                     "does not fit")
        self.refuses(at + '[struct.Beta]\nfields = [{ name = "auth", type = "items<At>", default = [{ x = 1 }] }]\n',
                     "'x' is no field of At")
        self.refuses('[struct.Beta]\nfields = [{ name = "urls", type = "u64", check = { max_len = 2 } }]\n',
                     "max_len needs a text")
        self.refuses('[struct.Beta]\nfields = [{ name = "urls", type = "string", check = { unless_empty = true } }]\n',
                     "unless_empty needs a structure")
        self.refuses('[struct.Beta]\nfields = [{ name = "urls", type = "u64", check = { not_any_ipv4 = true } }]\n',
                     "not_any_ipv4 needs networks or addresses")
        self.refuses('[struct.Beta]\nfields = [{ name = "urls", type = "map<string, u64>", check = { required = true } }]\n',
                     "required needs a text or an id")

    def test_structure_values_in_collections_and_nested(self):
        self.write("k.toml",
                   '[struct.At]\nfields = [{ name = "name", type = "u64" }, { name = "urls", type = "list<string>" }]\n'
                   '[union.When]\nvariants = [{ name = "Never" }, { name = "Daily", body = "At" }]\n'
                   '[struct.Wrap]\nfields = [{ name = "urls", type = "items<At>" }, { name = "auth", type = "When" }]\n'
                   '[struct.Beta]\nfields = [\n'
                   '  { name = "auth", type = "items<At>", default = [{ name = 1 }, { urls = ["a", "b"] }] },\n'
                   '  { name = "bind", type = "list<At>", default = [{ name = 3 }] },\n'
                   '  { name = "blobId", type = "map<string, At>", default = [["k", { name = 5 }]] },\n'
                   '  { name = "name", type = "Wrap", default = { urls = [{ name = 7 }], auth = { variant = "Daily", body = { name = 8 } } } },\n'
                   ']\n')
        self.generate()
        with open(os.path.join(self.out, "schema", "k.h")) as f:
            header = f.read()
        self.assertIn('std::vector<Item<At>> auth{{.number = 0, .value = {.name = 1ULL}}, '
                      '{.number = 1, .value = {.urls = {"a", "b"}}}};', header)
        self.assertIn("std::vector<At> bind{{.name = 3ULL}};", header)
        self.assertIn('std::vector<std::pair<std::string, At>> blobId{{"k", {.name = 5ULL}}};', header)
        self.assertIn("Wrap name{.urls = {{.number = 0, .value = {.name = 7ULL}}}, "
                      ".auth = {.variant = When::kDaily, .daily = {.name = 8ULL}}};", header)

    def test_refuses_broken_kind_tables(self):
        self.write("kinds.toml", V1_KINDS.replace("appended = [3]", "appended = []"))
        self.refuses("", "byte order")
        self.write("kinds.toml", V1_KINDS.replace("appended = [3]", "appended = [2]"))
        self.refuses("", "not the highest numbers")
        self.write("kinds.toml", V1_KINDS.replace("appended = [3]", "appended = [9]"))
        self.refuses("", "no kinds")
        self.write("kinds.toml", V1_KINDS.replace("0x0108", "0x10000"))
        self.refuses("", "flags of Beta out of range")
        self.write("kinds.toml", V1_KINDS.replace(", flags = 0 }", " }"))
        self.refuses("", "kind row without 'flags'")

    def test_variants_only_older_values_hold(self):
        text = ('[struct.Basic]\nfields = [{ name = "name", type = "string" }]\n'
                '[union.Auth]\nvariants = [{ name = "None" }, '
                '{ name = "Old", body = "Basic", reads_as = "None" }, { name = "New", body = "Basic" }]\n'
                '[enum.Colour]\nvalues = ["red", "", "blue"]\n')
        self.write("k.toml", text)
        self.generate()
        with open(os.path.join(self.out, "schema", "k.h")) as f:
            header = f.read()
        self.assertNotIn("Basic old{}", header)
        self.assertIn("Basic new_{}", header)
        self.assertIn('{"Old", &s_Basic, nullptr, 0},', read_descriptors(self.out))
        self.refuses('[union.Auth]\nvariants = [{ name = "A", reads_as = "B" }, { name = "B", reads_as = "A" }]\n',
                     "which is no variant of its own")
        self.refuses('[union.Auth]\nvariants = [{ name = "A", reads_as = "C" }]\n', "which is no variant of its own")

    def test_metric_fields_stored_layouts_and_named_defaults(self):
        self.write("events.toml", V1_EVENTS)
        self.write("metrics.toml", V1_METRICS)
        self.write("k.toml", V1_LAYOUTS)
        self.generate()
        with open(os.path.join(self.out, "schema", "k.h")) as f:
            header = f.read()
        self.assertIn("std::uint16_t name = 1;", header)  # the metric store.faults
        self.assertIn("std::uint16_t urls = 3;", header)  # the event store.fault
        self.assertIn("std::vector<Item<Basic>> urls{{.number = 0, .value = {.name = 0}}, {.number = 1, .value = {.urls = 3}}};", header)
        desc = read_descriptors(self.out)
        self.assertIn("TypeCode::Metric", desc)
        self.assertIn("const std::int16_t s_Beta_stored[] = {1, -1, 0};", desc)
        self.assertIn("= Basic(); }, true, {}};", desc)
        self.assertIn("= Beta(); }, false, s_Beta_stored};", desc)
        self.assertIn("0, 4, false}", desc)  # the text bound after the other checks

    def test_refuses_bad_layouts_and_named_defaults(self):
        self.write("events.toml", V1_EVENTS)
        self.write("metrics.toml", V1_METRICS)
        self.refuses('[struct.Beta]\npacked = true\nfields = [{ name = "name", type = "optional<u64>" }]\n',
                     "a packed structure has no flag bits")
        self.refuses('[struct.Beta]\nstored = ["name", "-"]\n'
                     'fields = [{ name = "name", type = "u64" }, { name = "urls", type = "u64" }]\n',
                     "stored must name every field once")
        self.refuses('[struct.Beta]\npacked = true\nstored = ["name"]\nfields = [{ name = "name", type = "u64" }]\n',
                     "a packed structure has no slot order")
        self.refuses('[struct.Beta]\nfields = [{ name = "name", type = "metric", default = "user.counts" }]\n',
                     "does not fit")
        self.refuses('[struct.Beta]\nfields = [{ name = "name", type = "event", default = 3 }]\n', "does not fit")
        self.refuses('[struct.Beta]\nfields = [{ name = "name", type = "u64", check = { max_len = 3 } }]\n',
                     "max_len needs a text")

    def test_version_0_16_refuses_version_1_tables(self):
        self.write("k.toml", "")
        with self.assertRaises(schema_gen.SchemaError) as ctx:
            schema_gen.generate("v016", self.dir, self.out)
        self.assertIn("unknown key 'appended'", str(ctx.exception))
        with self.assertRaises(schema_gen.SchemaError) as ctx:
            schema_gen.generate("v2", self.dir, self.out)
        self.assertIn("bad version", str(ctx.exception))


if __name__ == "__main__":
    unittest.main()
