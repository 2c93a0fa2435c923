#!/usr/bin/env python3
"""Registry schema generator.

Reads the kind table, the property table and the schema files of one registry
version (schema/<version>/*.toml), checks them against each other and writes
plain C++ structs plus the descriptor tables that the version's registry
engine walks:

  <out>/schema/<file>.h enumerations (as named numbers), structs and unions
                        of one schema file; <out>/schema.h includes them all
  <out>/descriptors.cc  type, field, struct, union and kind descriptors
  <out>/tables.cc       kind names, flags and revisions; property names

Usage: schema_gen.py --version v016|v1 --schema-dir schema/<version> --out DIR
       schema_gen.py --telemetry --version v016|v1 --schema-dir schema/<version> --out DIR

With --telemetry it writes the version's telemetry vocabulary (events.toml,
metrics.toml, keys.toml; grammar in trc_gen.py) instead; the registry run
leaves those three files alone.

Schema file grammar (every table refuses keys it does not list):

  [enum.NAME]    values = ["a", "b", ...]
  [struct.NAME]  fields = [ { name, type, default?, since?, until?, secret?,
                               omit_absent?, check? }, ... ]
                 (until, version 0.16: a field that stored records of this
                 revision and older still hold and newer ones no longer do;
                 the decoder reads it at its place in such a record, keyed to
                 the revision of the record being decoded, and drops it; it
                 has no member, is never written, and JSON, the generic value
                 and validation never see it; it takes no default, check,
                 keys or since)
  [union.NAME]   variants = [ { name, body?, reads_as? }, ... ]   default?, tag_index?
                 (tag_index, version 0.16: JSON may give the variant by its
                 index wherever the union is read; without it only inside
                 another union's body)
                 (reads_as, version 1: a variant only older values hold; its
                 body is read and checked, and the value becomes the named
                 variant; JSON and the writers never use it)
  [kind.NAME]    type? (the struct or union holding the kind; default NAME),
                 index_keys? (a hook adding the keys field rules cannot express),
                 derived_id? (version 1: a hook giving the id an object of the
                 kind has by its content, when it has one)

Field types: bool u64 i64 f64 duration datetime string id ip ipmask event
(an event type, held as its 16-bit code), an
enum, struct or union name, optional<T>, list<T>, set<T>, items<T> (a list
whose elements carry a 32-bit item number) and map<K,V>.
Defaults: a scalar or enumeration value; "now" (datetime: the time of
reading); "max" (id: all ones); an address text (ip) or network text
(ipmask, "10.0.0.0/8"; an address alone has the full mask); a list of element
defaults (list<T>, set<T>, items<T>); a variant name (a union field), or a table
{ variant = NAME, body = { field = value, ... } } giving the body's values;
a structure field (optional or not): a table { field = value, ... } of some
of the structure's field values, where a nested structure's value is a table
again and a list or numbered list of structures a list of tables (a numbered
list numbers them 0, 1, ...); a collection of structures or unions: list<S>,
set<S> and items<S> a list of element values, map<K,V> a list of [key, value]
pairs, nesting to any depth. A value read replaces such a preset whole.
Key rules (keys = [...]): words[:property], unique, unique_global, index,
ref:Kind, tenant.
Checks: required (bool; texts, ids and blob ids; on a collection each element, on a map
each value),
min_len and max_count (int; a collection's count, reported after the elements'
own findings), not_max (bool; ids, date-times and socket addresses: the
all-ones id, the largest date-time and 255.255.255.255:65535 are invalid),
not_any_ipv4 (bool; networks, or addresses, where the IPv4 address 0.0.0.0
is Invalid), min_value and max_value (int;
numbers and durations in milliseconds; version 0.16 also floating-point
numbers, where a number that is not at most the maximum, not-a-number
included, exceeds it; version 1 likewise for f64), min_millis (int; a shorter duration gives Invalid with
its milliseconds, then MinValue: min_value when given, else min_millis), unless_empty (bool; a structure whose texts
and collections are all empty and whose optional values are all absent is not
validated), max_len (int; a text longer than this many bytes gives
MaxLength).
Enumerations may leave numbers unassigned ("" in values) when they name the
value that such a number reads as (unassigned_reads_as). Version 0.16:
read_as_text = true reads an enumeration from JSON as a parsed text, so a
value of another JSON type expects "a string", not a variant identifier;
also_reads = { "other name" = "value", ... } lets JSON name a value by a
second name too (the value's own name is still the one written).
Version 1: unknown_lists_names = true makes the JSON reader's error for a
name the enumeration does not have list the value names ("unknown variant
`x`, expected one of `a`, `b`, ..."); without it the error lists none
("unknown variant `x`, there are no variants").

Version 0.16 has four more field types: metric (a v016::trc::MetricType,
read by its exact name, stored and held as its 16-bit id; set<metric> reads
as a map of names to booleans like set<event>), blob (a v016::types::BlobId, read
from its base-32 text and stored as its 32-byte hash only; `required` refuses
an all-zero hash), tracekey (a trace context key, v016::trc::Key, read by
its exact name and stored as its number) and socket (an address and a port,
read from and shown as its text, stored as family, address and port; version
1 has it too, stored in its own number form). An event field's default is an
event name. A structure or union may reach itself again, but only through
the elements of a list<>, set<> or items<>; the engines bound how deeply
such values nest.

Version 1 differs (PROFILES below): kinds carry 16-bit flag words and no
revision, `appended = [ids]` in kinds.toml lists kind numbers added after the
others, outside the byte order of the names; fields have no `since` and no
`secret` or `omit_absent` (the stored form carries a field count, the JSON
writer writes every field); there are three more field types, blob (a
v1::types::BlobId, read and written as its base-32 text and stored as its
32-byte hash only, so a decoded one has the unset class and section;
`required` refuses an all-zero hash), tracekey (a trace context key,
v1::trc::Key, read by its exact name and stored as its index) and socket
(stored with a prefix-varint port); and a structure field's default may
preset the structure's values.

Version 1 metric types and stored layouts (see "Version 1: metric types and
stored layouts" below): a field type metric (a v1::trc::MetricType held as
its 16-bit index: JSON the dotted name, stored the index); defaults of event
and metric fields by dotted name; a numbered list's default as a list of
tables of the element structure's plain values; and two structure keys,
  packed = true   the stored body is the fields' values one after the other,
                  without length, counts or flags (no optional field; a bool
                  is one byte, 1 or 0, of which a reader keeps the low bit)
  stored = [...]  the stored slot order: every field name once, "-" for a
                  retired boolean slot (a flag bit written clear and ignored
                  when read; JSON never names it)
"""

from __future__ import annotations

import argparse
import ipaddress
import os
import re
import sys
import tomllib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import trc_gen  # noqa: E402

SCALARS = {
    "bool": "bool",
    "u64": "std::uint64_t",
    "i64": "std::int64_t",
    "f64": "double",
    "duration": "Duration",
    "datetime": "UtcDateTime",
    "string": "std::string",
    "id": "Id",
    "ip": "IpAddr",
    "ipmask": "IpAddrOrMask",
    "event": "std::uint16_t",
}
SCALAR_CODE = {
    "bool": "Bool", "u64": "U64", "i64": "I64", "f64": "F64", "duration": "Duration",
    "datetime": "DateTime", "string": "String", "id": "Id", "ip": "IpAddr", "ipmask": "IpMask",
    "event": "Event",
}
# Version 1: blob ids (a v1::types::BlobId, stored as its 32-byte hash;
# the other parts of a decoded one are unset), trace context keys (a
# v1::trc::Key, held and stored as its index) and socket addresses.
V1_SCALARS = dict(SCALARS, blob="BlobId", tracekey="std::uint16_t", socket="SocketAddr")
V1_SCALAR_CODE = dict(SCALAR_CODE, blob="Blob", tracekey="TraceKey", socket="Socket")
# Version 1: a metric type (v1::trc::MetricType), held as its 16-bit index.
V1_SCALARS["metric"] = "std::uint16_t"
V1_SCALAR_CODE["metric"] = "Metric"
# Version 0.16 only: blob ids (a v016::types::BlobId, stored as its 32-byte
# hash) and trace context keys (a v016::trc::Key, held and stored as its
# number).
V016_SCALARS = dict(SCALARS, blob="BlobId", tracekey="std::uint16_t", socket="SocketAddr", metric="std::uint16_t")
V016_SCALAR_CODE = dict(SCALAR_CODE, blob="Blob", tracekey="TraceKey", socket="Socket", metric="Metric")
# Types a structure may reach itself through: the element storage of these
# containers lives apart from the structure, so only a pointer-sized member
# is held by value.
SELF_REFERENCE_CONTAINERS = ("list", "set", "items")
CONTAINERS = ("optional", "list", "set", "items", "map")
CXX_KEYWORDS = {
    "if", "else", "then", "default", "class", "private", "public", "protected", "delete", "new",
    "register", "template", "operator", "union", "enum", "struct", "namespace", "auto", "export",
    "this", "switch", "case", "for", "while", "do", "return", "break", "continue", "true", "false",
    "int", "long", "short", "char", "bool", "float", "double", "void", "const", "static", "virtual",
    "friend", "inline", "using", "typedef", "typename", "sizeof", "goto", "try", "catch", "throw",
    "signed", "unsigned", "volatile", "mutable", "explicit", "extern", "concept", "requires",
    "module", "import", "and", "or", "not", "xor", "bitand", "bitor", "compl", "variant",
}
# Marks only the compiled settings schemas read (tools/compiled_schema.py).
FIELD_MARKS = {"size", "server_set", "enterprise"}
KIND_MARKS = {"enterprise", "views"}
FIELD_KEYS = {"name", "type", "default", "since", "until", "secret", "omit_absent", "check", "keys"} | FIELD_MARKS
CHECK_KEYS = {"required": bool, "min_len": int, "not_max": bool, "not_any_ipv4": bool,
              "min_value": int, "max_value": int, "min_millis": int, "max_len": int, "unless_empty": bool,
              "max_count": int}
VARIANT_KEYS = {"name", "body", "enterprise"}
TOP_KEYS = {"enum", "struct", "union", "kind"}


class Profile:
    """What one registry version's schema data may say and how it is emitted."""

    def __init__(self, version: str):
        self.version = version
        self.v1 = version == "v1"
        self.scalars = V1_SCALARS if self.v1 else V016_SCALARS
        self.scalar_code = V1_SCALAR_CODE if self.v1 else V016_SCALAR_CODE
        self.field_keys = (FIELD_KEYS - {"since", "until", "secret", "omit_absent"}) if self.v1 else FIELD_KEYS
        self.kinds_keys = {"reserved", "appended", "kinds"} if self.v1 else {"reserved", "kinds"}
        self.kind_row_keys = {"id", "name", "flags"} if self.v1 else {"id", "name", "flags", "revision"}
        self.flag_limit = 0x10000 if self.v1 else 0x100
        # Defaults of lists and sets, and of union fields (a variant name).
        self.rich_defaults = True
        # A union field's default may also give the variant's body values
        # ({ variant = NAME, body = { field = value } }).
        self.body_defaults = True
        # Union descriptors carry a reset that restores the default value in
        # place (a value read replaces a preset default whole).
        self.union_resets = True
        # A structure field's default may give some of the structure's field
        # values ({ field = value, ... }); a value of a nested structure is a
        # table again, of a list or numbered list of structures a list of
        # tables.
        self.struct_defaults = True
        # Version 0.16 only: enumerations may be read from JSON as texts.
        self.read_as_text = not self.v1
        # Version 0.16 only: an enumeration value may have a second name that
        # JSON reads.
        self.also_reads = not self.v1
        # Version 1 only: an enumeration's unknown-name error may list its names.
        self.unknown_lists_names = self.v1


PROFILE = Profile("v016")
IDENT = re.compile(r"^[A-Za-z][A-Za-z0-9]*$")


class SchemaError(Exception):
    pass


def fail(where: str, msg: str) -> None:
    raise SchemaError(f"{where}: {msg}")


def check_keys(where: str, table: dict, allowed: set[str]) -> None:
    for k in table:
        if k not in allowed:
            fail(where, f"unknown key '{k}'")


# ---------------------------------------------------------------- tables

def load_tables(schema_dir: str):
    with open(os.path.join(schema_dir, "kinds.toml"), "rb") as f:
        kt = tomllib.load(f)
    with open(os.path.join(schema_dir, "properties.toml"), "rb") as f:
        pt = tomllib.load(f)
    check_keys("kinds.toml", kt, PROFILE.kinds_keys)
    check_keys("properties.toml", pt, {"reserved", "properties"})
    kinds: dict[int, dict] = {}
    names: dict[str, int] = {}
    for k in kt["kinds"]:
        check_keys("kinds.toml", k, PROFILE.kind_row_keys)
        for key in PROFILE.kind_row_keys:
            if key not in k:
                fail("kinds.toml", f"kind row without '{key}': {k}")
        if k["id"] in kinds or k["id"] in kt["reserved"]:
            fail("kinds.toml", f"duplicate kind number {k['id']}")
        if k["name"] in names:
            fail("kinds.toml", f"duplicate kind name {k['name']}")
        if not IDENT.match(k["name"]):
            fail("kinds.toml", f"bad kind name {k['name']}")
        if not PROFILE.v1 and not 0 <= k["revision"] < 128:
            fail("kinds.toml", f"revision of {k['name']} out of range")
        if PROFILE.v1 and not (isinstance(k["flags"], int) and 0 <= k["flags"] < PROFILE.flag_limit):
            fail("kinds.toml", f"flags of {k['name']} out of range")
        kinds[k["id"]] = k
        names[k["name"]] = k["id"]
    count = len(kinds) + len(kt["reserved"])
    if sorted(list(kinds) + kt["reserved"]) != list(range(count)):
        fail("kinds.toml", "kind numbers are not contiguous")
    appended = kt.get("appended", [])
    if not isinstance(appended, list) or any(a not in kinds for a in appended):
        fail("kinds.toml", "appended lists numbers that are no kinds")
    if sorted(appended) != list(range(count - len(appended), count)):
        fail("kinds.toml", "appended kinds are not the highest numbers")
    ordered = [kinds[i]["name"] for i in sorted(kinds) if i not in appended]
    if [n.encode() for n in ordered] != sorted(n.encode() for n in ordered):
        fail("kinds.toml", "kind numbers do not follow the byte order of the names")
    props: dict[int, str] = {}
    pnames: dict[str, int] = {}
    for p in pt["properties"]:
        check_keys("properties.toml", p, {"id", "name"})
        if p["id"] in props or p["id"] in pt["reserved"]:
            fail("properties.toml", f"duplicate property number {p['id']}")
        if p["name"] in pnames:
            fail("properties.toml", f"duplicate property name {p['name']}")
        props[p["id"]] = p["name"]
        pnames[p["name"]] = p["id"]
    pcount = len(props) + len(pt["reserved"])
    if sorted(list(props) + pt["reserved"]) != list(range(pcount)):
        fail("properties.toml", "property numbers are not contiguous")
    return kinds, names, count, props, pnames, pcount


# ---------------------------------------------------------------- schema files

class Schema:
    def __init__(self, kind_names: dict[str, int], prop_names: dict[str, int], kinds: dict[int, dict]):
        self.scalars = PROFILE.scalars
        self.enums: dict[str, list[str]] = {}
        self.enum_fallback: dict[str, int] = {}
        self.enum_text: dict[str, bool] = {}
        self.enum_also: dict[str, list[tuple[str, int]]] = {}
        self.enum_lists_names: dict[str, bool] = {}
        self.structs: dict[str, list[dict]] = {}
        # Version 0.16: struct name -> every field in stored order, the
        # fields older records still hold (`until`) included; only for
        # structures that have such fields.
        self.stored_fields: dict[str, list[dict]] = {}
        self.unions: dict[str, dict] = {}
        self.kinds: dict[str, str] = {}  # kind name -> struct/union name
        self.kind_hooks: dict[str, str | None] = {}
        self.id_hooks: dict[str, str | None] = {}
        self.origin: dict[str, str] = {}
        self.file_of: dict[str, str] = {}  # type name -> schema file stem
        self.kind_names = kind_names
        self.prop_names = prop_names
        self.kind_rows = kinds
        self.layouts: dict[str, dict] = {}  # version 1: struct name -> stored layout
        self.trc_names = TrcNames()
        self.self_reaching: set[str] = set()  # types that reach themselves (order_types)

    def define(self, where: str, name: str) -> None:
        if not IDENT.match(name):
            fail(where, f"bad name '{name}'")
        if name in self.origin:
            fail(where, f"'{name}' is already defined in {self.origin[name]}")
        if name in self.scalars or name in CONTAINERS:
            fail(where, f"'{name}' is a built-in type name")
        self.origin[name] = where

    def load(self, path: str) -> None:
        where = os.path.basename(path)
        stem = where[:-len(".toml")]
        if not re.match(r"^[a-z][a-z0-9_]*$", stem):
            fail(where, "schema file names are lower case with underscores")
        with open(path, "rb") as f:
            doc = tomllib.load(f)
        check_keys(where, doc, TOP_KEYS)
        self.trc_names.schema_dir = os.path.dirname(path)
        for section in ("enum", "struct", "union"):
            for name in doc.get(section, {}):
                self.file_of.setdefault(name, stem)
        for name, t in doc.get("enum", {}).items():
            w = f"{where}: enum {name}"
            self.define(w, name)
            check_keys(w, t, {"values", "unassigned_reads_as"}
                       | ({"read_as_text"} if PROFILE.read_as_text else set())
                       | ({"also_reads"} if PROFILE.also_reads else set())
                       | ({"unknown_lists_names"} if PROFILE.unknown_lists_names else set()))
            if not isinstance(t.get("read_as_text", False), bool):
                fail(w, "read_as_text is true or false")
            if not isinstance(t.get("unknown_lists_names", False), bool):
                fail(w, "unknown_lists_names is true or false")
            vals = t.get("values")
            if not isinstance(vals, list) or not any(vals) or not all(isinstance(v, str) for v in vals):
                fail(w, "values must be a list of texts")
            named = [v for v in vals if v]
            if len(set(named)) != len(named):
                fail(w, "duplicate value")
            fallback = t.get("unassigned_reads_as")
            if fallback is not None and fallback not in named:
                fail(w, f"unassigned_reads_as '{fallback}' is no value")
            if fallback is None and len(named) != len(vals) and not PROFILE.v1:
                fail(w, "unassigned (empty) values need unassigned_reads_as")
            also = t.get("also_reads", {})
            if not isinstance(also, dict) or not all(isinstance(v, str) for v in also.values()):
                fail(w, "also_reads maps names to value names")
            for other, value in also.items():
                if value not in named:
                    fail(w, f"also_reads '{other}': '{value}' is no value")
                if not other or other in named:
                    fail(w, f"also_reads '{other}' is empty or a value's own name")
            self.enum_also[name] = [(other, vals.index(value)) for other, value in sorted(also.items())]
            self.enums[name] = vals
            self.enum_fallback[name] = vals.index(fallback) if fallback is not None else -1
            self.enum_text[name] = t.get("read_as_text", False)
            self.enum_lists_names[name] = t.get("unknown_lists_names", False)
        for name, t in doc.get("struct", {}).items():
            w = f"{where}: struct {name}"
            self.define(w, name)
            check_keys(w, t, {"fields"} | (STRUCT_LAYOUT_KEYS if PROFILE.v1 else set()))
            fields = t.get("fields", [])
            seen = set()
            for fd in fields:
                check_keys(w, fd, PROFILE.field_keys)
                if "name" not in fd or "type" not in fd:
                    fail(w, "a field needs name and type")
                if fd["name"] in seen:
                    fail(w, f"duplicate field '{fd['name']}'")
                seen.add(fd["name"])
                if fd["name"] not in self.prop_names:
                    fail(w, f"field '{fd['name']}' is not a property of this version")
                if "check" in fd:
                    if not isinstance(fd["check"], dict):
                        fail(w, "check must be a table")
                    for ck, cv in fd["check"].items():
                        if ck not in CHECK_KEYS:
                            fail(w, f"unknown check '{ck}'")
                        if not isinstance(cv, CHECK_KEYS[ck]):
                            fail(w, f"check '{ck}' has the wrong type")
                since = fd.get("since", 0)
                if not isinstance(since, int) or not 0 <= since < 128:
                    fail(w, f"bad since on '{fd['name']}'")
                if "until" in fd:
                    until = fd["until"]
                    if not isinstance(until, int) or isinstance(until, bool) or not 0 <= until < 127:
                        fail(w, f"bad until on '{fd['name']}'")
                    for key in ("default", "since", "check", "keys", "secret", "omit_absent"):
                        if key in fd:
                            fail(w, f"field '{fd['name']}' is only read from older records and takes no {key}")
            if any("until" in fd for fd in fields):
                self.stored_fields[name] = fields
                fields = [fd for fd in fields if "until" not in fd]
            self.structs[name] = fields
            if PROFILE.v1:
                self.layouts[name] = check_layout(w, t, fields)
        for name, t in doc.get("union", {}).items():
            w = f"{where}: union {name}"
            self.define(w, name)
            check_keys(w, t, {"variants", "default", "tag_index"})
            vs = t.get("variants")
            if not isinstance(vs, list) or not vs:
                fail(w, "variants must be a non-empty list")
            seen = set()
            for v in vs:
                check_keys(w, v, VARIANT_KEYS | ({"reads_as"} if PROFILE.v1 else set()))
                if v.get("name") in seen or not IDENT.match(v.get("name", "")):
                    fail(w, f"bad or duplicate variant '{v.get('name')}'")
                seen.add(v["name"])
            if "default" in t and t["default"] not in seen:
                fail(w, f"default '{t['default']}' is no variant")
            for v in vs:
                if "reads_as" not in v:
                    continue
                target = [x for x in vs if x["name"] == v["reads_as"]]
                if not target or "reads_as" in target[0]:
                    fail(w, f"variant '{v['name']}' reads as '{v['reads_as']}', which is no variant of its own")
                if t.get("default") == v["name"]:
                    fail(w, f"default '{v['name']}' is a variant that is only read")
            self.unions[name] = t
        for name, t in doc.get("kind", {}).items():
            w = f"{where}: kind {name}"
            check_keys(w, t, ({"type", "index_keys", "derived_id"} if PROFILE.v1 else {"type", "index_keys"}) | KIND_MARKS)
            for hook in ("index_keys", "derived_id"):
                if hook in t and not re.match(r"^[a-z][a-z0-9_]*$", t[hook]):
                    fail(w, f"{hook} names a hook function")
            self.kind_hooks[name] = t.get("index_keys")
            self.id_hooks[name] = t.get("derived_id")
            if name not in self.kind_names:
                fail(w, "not a kind of this version")
            if name in self.kinds:
                fail(w, "kind defined twice")
            self.kinds[name] = t.get("type", name)

    # -- type expressions
    def parse_type(self, where: str, text: str):
        text = text.replace(" ", "")
        m = re.match(r"^(optional|list|set|items|map)<(.*)>$", text)
        if m:
            kind, inner = m.group(1), m.group(2)
            if kind == "map":
                depth = 0
                for i, ch in enumerate(inner):
                    depth += ch == "<"
                    depth -= ch == ">"
                    if ch == "," and depth == 0:
                        return ("map", self.parse_type(where, inner[:i]), self.parse_type(where, inner[i + 1:]))
                fail(where, f"map needs two types: {text}")
            elem = self.parse_type(where, inner)
            if kind == "items" and elem[0] not in ("struct", "union"):
                fail(where, "items<> holds structures only")
            if kind == "optional" and elem[0] == "optional":
                fail(where, "optional of optional")
            return (kind, elem)
        if text in self.scalars:
            return ("scalar", text)
        if text in self.enums:
            return ("enum", text)
        if text in self.structs:
            return ("struct", text)
        if text in self.unions:
            return ("union", text)
        fail(where, f"unknown type '{text}'")

    def check(self) -> None:
        for sname, fields in self.stored_fields.items():
            for fd in fields:
                if "until" in fd:
                    fd["_t"] = self.parse_type(f"{self.origin[sname]}: field {fd['name']}", fd["type"])
                    fd["_keys"] = []
        for sname, fields in self.structs.items():
            for fd in fields:
                w = f"{self.origin[sname]}: field {fd['name']}"
                fd["_t"] = self.parse_type(w, fd["type"])
                self.check_default(w, fd)
                self.check_checks(w, fd)
                self.check_key_rules(w, fd)
        for uname, u in self.unions.items():
            for v in u["variants"]:
                if "body" in v and v["body"] not in self.structs:
                    fail(self.origin[uname], f"variant body '{v['body']}' is no struct")
        for kname, tname in self.kinds.items():
            if tname not in self.structs and tname not in self.unions:
                fail(f"kind {kname}", f"type '{tname}' is no struct or union")
            rev = self.kind_rows[self.kind_names[kname]].get("revision", 0)
            for fd in self.walk_fields(tname, set()):
                if fd.get("since", 0) > rev:
                    fail(f"kind {kname}", f"field '{fd['name']}' is newer than revision {rev}")
            for sname in self.walk_types(tname, set()):
                for fd in self.stored_fields.get(sname, []):
                    if "until" in fd and fd["until"] >= rev:
                        fail(f"kind {kname}", f"field '{fd['name']}' is dropped after revision {fd['until']}, "
                                              f"not before revision {rev}")

    def walk_types(self, tname, seen):
        """The structures reachable from a structure or union, itself included."""
        if tname in seen:
            return
        seen.add(tname)
        if tname in self.structs:
            yield tname
            for fd in self.structs[tname]:
                for sub in self.named_in(fd["_t"]):
                    yield from self.walk_types(sub, seen)
        elif tname in self.unions:
            for v in self.unions[tname]["variants"]:
                if "body" in v:
                    yield from self.walk_types(v["body"], seen)

    def walk_fields(self, tname, seen):
        if tname in seen:
            return
        seen.add(tname)
        if tname in self.structs:
            for fd in self.structs[tname]:
                yield fd
                for sub in self.named_in(fd["_t"]):
                    yield from self.walk_fields(sub, seen)
        elif tname in self.unions:
            for v in self.unions[tname]["variants"]:
                if "body" in v:
                    yield from self.walk_fields(v["body"], seen)

    def named_in(self, t):
        if t[0] in ("struct", "union"):
            yield t[1]
        elif t[0] in CONTAINERS:
            for sub in t[1:]:
                yield from self.named_in(sub)

    def check_default(self, w, fd):
        if "default" not in fd:
            return
        d, t = fd["default"], fd["_t"]
        if t[0] == "optional":
            t = t[1]
        if PROFILE.struct_defaults and holds_structures(t):
            self.check_structured_default(w, d, t, fd["type"])
            return
        if PROFILE.rich_defaults and t[0] in ("list", "set", "items"):
            if not isinstance(d, list):
                fail(w, f"default {d!r} does not fit type {fd['type']}")
            for e in d:
                if e == "now":
                    fail(w, "a list default cannot hold the time of reading")
                self.check_default(w, {"default": e, "_t": t[1], "type": fd["type"]})
            return
        if PROFILE.struct_defaults and t[0] == "struct":
            if not isinstance(d, dict):
                fail(w, f"default {d!r} does not fit type {fd['type']}")
            self.check_plain_values(w, t[1], d)
            return
        if PROFILE.rich_defaults and t[0] == "union":
            variants = self.unions[t[1]]["variants"]
            if PROFILE.body_defaults and isinstance(d, dict):
                check_keys(w, d, {"variant", "body"})
                chosen = [v for v in variants if v["name"] == d.get("variant")]
                if not chosen:
                    fail(w, f"default {d.get('variant')!r} is no variant of {t[1]}")
                body = d.get("body", {})
                if not isinstance(body, dict):
                    fail(w, "a union default's body is a table of field defaults")
                if body and "body" not in chosen[0]:
                    fail(w, f"variant {chosen[0]['name']} has no body to give values")
                if body:
                    self.check_plain_values(w, chosen[0]["body"], body)
                return
            if d not in [v["name"] for v in variants]:
                fail(w, f"default {d!r} is no variant of {t[1]}")
            return
        ok = False
        if t[0] == "scalar":
            s = t[1]
            ok = {
                "bool": isinstance(d, bool),
                "u64": isinstance(d, int) and not isinstance(d, bool) and 0 <= d < 2**64,
                "i64": isinstance(d, int) and not isinstance(d, bool) and -(2**63) <= d < 2**63,
                "f64": isinstance(d, (int, float)) and not isinstance(d, bool),
                "duration": isinstance(d, int) and not isinstance(d, bool) and d >= 0,
                "datetime": d == "now" or (isinstance(d, int) and not isinstance(d, bool)),
                "string": isinstance(d, str),
                "id": d == "max" or (isinstance(d, int) and not isinstance(d, bool) and 0 <= d < 2**64),
                "ip": isinstance(d, str) and ip_bytes(d, False) is not None,
                "ipmask": isinstance(d, str) and ip_bytes(d, True) is not None,
            }.get(s, False)
            if s in ("event", "metric"):
                ok = (self.trc_names.event(d) if s == "event" else self.trc_names.metric(d)) is not None
        elif t[0] == "enum":
            ok = d in self.enums[t[1]]
        if not ok:
            fail(w, f"default {d!r} does not fit type {fd['type']}")

    def check_plain_values(self, w, struct, values):
        """Checks a table of plain field values of a structure (a default's)."""
        fields = {fd["name"]: fd for fd in self.structs.get(struct, [])}
        for name, value in values.items():
            if name not in fields:
                fail(w, f"'{name}' is no field of {struct}")
            ft = self.parse_type(w, fields[name]["type"])
            if value == "now" or (ft[0] in ("struct", "union") and not PROFILE.struct_defaults):
                fail(w, f"body value '{name}' must be a plain value")
            self.check_default(w, {"default": value, "_t": ft, "type": fields[name]["type"]})

    # ------------------------------------------- defaults of structure values
    # Version 1: a default may give structure values inside collections
    # (list<S>, set<S>, items<S> as a list of element values, map<K,S> as a
    # list of [key, value] pairs) and nested inside a structure's or a union
    # body's values, to any depth. An element of items<S> gets its position
    # as its item number.

    def check_structured_default(self, w, d, t, type_text):
        if t[0] == "optional":
            t = t[1]
        if t[0] in ("list", "set", "items"):
            if not isinstance(d, list):
                fail(w, f"default {d!r} does not fit type {type_text}")
            for e in d:
                self.check_structured_default(w, e, t[1], type_text)
        elif t[0] == "map":
            if not isinstance(d, list) or any(not isinstance(p, list) or len(p) != 2 for p in d):
                fail(w, f"a map default is a list of [key, value] pairs: {d!r}")
            for k, v in d:
                self.check_structured_default(w, k, t[1], type_text)
                self.check_structured_default(w, v, t[2], type_text)
        else:
            if d == "now":
                fail(w, "a structured default cannot hold the time of reading")
            self.check_default(w, {"default": d, "_t": t, "type": type_text})

    def check_key_rules(self, w, fd):
        rules = fd.get("keys", [])
        if not isinstance(rules, list):
            fail(w, "keys must be a list")
        t = fd["_t"]
        leaf = t[1] if t[0] in ("optional", "list", "set") else t
        fd["_keys"] = []
        for r in rules:
            kind, _, arg = str(r).partition(":")
            if kind == "words":
                prop = arg or "text"
                if prop not in self.prop_names:
                    fail(w, f"words property '{prop}' is not a property")
                if leaf != ("scalar", "string"):
                    fail(w, "words needs texts")
                fd["_keys"].append(("Words", self.prop_names[prop], 0))
            elif kind in ("unique", "unique_global", "index") and not arg:
                indexable = leaf[0] == "scalar" and leaf[1] in ("string", "id", "ipmask", "event")
                if PROFILE.v1:
                    indexable = indexable or leaf[0] == "enum" or leaf == ("scalar", "datetime")
                if not indexable:
                    fail(w, f"{kind} needs texts, ids or networks")
                code = {"unique": "Unique", "unique_global": "UniqueGlobal", "index": "Index"}[kind]
                fd["_keys"].append((code, self.prop_names[fd["name"]], 0))
            elif kind == "ref" and arg in self.kind_names:
                if leaf != ("scalar", "id"):
                    fail(w, "ref needs ids")
                fd["_keys"].append(("Reference", self.prop_names[fd["name"]], self.kind_names[arg]))
            elif kind == "tenant" and not arg:
                if leaf != ("scalar", "id"):
                    fail(w, "tenant needs ids")
                fd["_keys"].append(("Tenant", self.prop_names[fd["name"]], 0))
            else:
                fail(w, f"unknown key rule '{r}'")

    def check_checks(self, w, fd):
        ck = fd.get("check", {})
        t = fd["_t"]
        base = t[1] if t[0] == "optional" else t
        for k in ("min_len", "max_count"):
            if k in ck and t[0] not in ("list", "set", "items", "map"):
                fail(w, f"{k} needs a collection")
        # not_max applies to a value, an optional value or each element of a
        # list or set; socket addresses have a largest value too.
        elem = t[1] if t[0] in ("optional", "list", "set") else t
        if ck.get("not_max") and not (elem[0] == "scalar" and elem[1] in ("id", "datetime", "socket")):
            fail(w, "not_max needs an id, a date-time or a socket address")
        if ("min_value" in ck or "max_value" in ck) and not (
                base[0] == "scalar" and base[1] in ("u64", "i64", "f64", "duration")):
            fail(w, "min_value and max_value need numbers")
        if "min_millis" in ck and base != ("scalar", "duration"):
            fail(w, "min_millis needs a duration")
        if ck.get("not_any_ipv4"):
            inner = t[1] if t[0] in ("list", "set") else t
            if inner not in (("scalar", "ipmask"), ("scalar", "ip")) and base not in (("scalar", "ipmask"), ("scalar", "ip")):
                fail(w, "not_any_ipv4 needs networks or addresses")
        if "max_len" in ck and (t[1] if t[0] in ("optional", "list", "set") else t) != ("scalar", "string"):
            fail(w, "max_len needs a text")
        if ck.get("unless_empty") and t[0] != "struct":
            fail(w, "unless_empty needs a structure")
        if ck.get("required"):
            inner = t
            while inner[0] in ("optional", "list", "set", "map"):
                # A map's values are checked, not its keys.
                inner = inner[2] if inner[0] == "map" else inner[1]
            if not (inner[0] == "scalar" and inner[1] in ("string", "id", "blob")):
                fail(w, "required needs a text or an id, or a blob id")


# ---------------------------------------------------------------- C++ output

def cxx_name(name: str) -> str:
    return name + "_" if name in CXX_KEYWORDS else name


def variant_member(name: str) -> str:
    return cxx_name(name[0].lower() + name[1:])


def cxx_type(t) -> str:
    if t[0] == "scalar":
        return PROFILE.scalars[t[1]]
    if t[0] == "enum":
        return "std::uint16_t"
    if t[0] in ("struct", "union"):
        return t[1]
    if t[0] == "optional":
        return f"std::optional<{cxx_type(t[1])}>"
    if t[0] in ("list", "set"):
        return f"std::vector<{cxx_type(t[1])}>"
    if t[0] == "items":
        return f"std::vector<Item<{cxx_type(t[1])}>>"
    if t[0] == "map":
        return f"std::vector<std::pair<{cxx_type(t[1])}, {cxx_type(t[2])}>>"
    raise AssertionError(t)


def mangle(t) -> str:
    if t[0] in ("scalar", "enum", "struct", "union"):
        return f"{t[0]}_{t[1]}"
    return t[0] + "_" + "_".join(mangle(x) for x in t[1:]) + "_end"


def cxx_string(s: str) -> str:
    out = []
    for b in s.encode():
        ch = chr(b)
        if ch in '"\\':
            out.append("\\" + ch)
        elif 32 <= b < 127:
            out.append(ch)
        else:
            out.append(f"\\{b:03o}")
    return '"' + "".join(out) + '"'


def plain_values_init(schema: Schema, struct: str, values: dict) -> str:
    """Designated initializers of a structure's given field values, in declaration order."""
    body = []
    for bf in schema.structs[struct]:
        if bf["name"] in values:
            bt = schema.parse_type(schema.origin[struct], bf["type"])
            e = default_init(schema, {"default": values[bf["name"]], "_t": bt})
            body.append(f".{cxx_name(bf['name'])} = {bare_init(e)}")
    return "{" + ", ".join(body) + "}"


def ip_bytes(text: str, mask: bool):
    """The family, address bytes and mask bytes of an address (or, with
    `mask`, a network) text of a default; None when it is no such text."""
    try:
        net = ipaddress.ip_network(text, strict=False) if mask else ipaddress.ip_address(text)
    except ValueError:
        return None
    if mask:
        addr = ipaddress.ip_address(text.split("/")[0])
        return addr.version == 6, addr.packed, net.netmask.packed
    return net.version == 6, net.packed, b""


def ip_init(text: str, mask: bool) -> str:
    v6, addr, netmask = ip_bytes(text, mask)
    a = f"IpAddr{{{'true' if v6 else 'false'}, {{{', '.join(str(b) for b in addr)}}}}}"
    if not mask:
        return f" = {a}"
    return f" = IpAddrOrMask{{{a}, {{{', '.join(str(b) for b in netmask)}}}}}"


def bare_init(init: str) -> str:
    """An initializer as an element of a braced list: without its " = "."""
    return init[len(" = "):] if init.startswith(" = ") else init


def holds_structures(t) -> bool:
    """Whether a collection type holds structures or unions (at any depth)."""
    if t[0] in ("list", "set", "items", "map"):
        return any(x[0] in ("struct", "union") or holds_structures(x) for x in t[1:])
    return False


def structured_init(schema: Schema, d, t) -> str:
    """The braced initializer of a value given by a structured default."""
    if t[0] == "optional":
        t = t[1]
    if t[0] in ("list", "set"):
        return "{" + ", ".join(structured_init(schema, e, t[1]) for e in d) + "}"
    if t[0] == "items":
        return "{" + ", ".join(f"{{.number = {i}, .value = {structured_init(schema, e, t[1])}}}"
                               for i, e in enumerate(d)) + "}"
    if t[0] == "map":
        return "{" + ", ".join(f"{{{structured_init(schema, k, t[1])}, {structured_init(schema, v, t[2])}}}"
                               for k, v in d) + "}"
    e = default_init(schema, {"default": d, "_t": t})
    return e[len(" = "):] if e.startswith(" = ") else e


def default_init(schema: Schema, fd) -> str:
    t = fd["_t"]
    if "default" not in fd:
        # A version 1 blob id starts unset: a zero hash and unset class parts.
        if PROFILE.v1 and t == ("scalar", "blob"):
            return " = unset_blob_id()"
        return "{}"
    if t[0] == "optional":
        t = t[1]
    d = fd["default"]
    if PROFILE.struct_defaults and holds_structures(t):
        return structured_init(schema, d, t)
    if t[0] in ("list", "set", "items"):
        elems = [bare_init(default_init(schema, {"default": e, "_t": t[1]})) for e in d]
        if t[0] == "items":
            elems = [f"{{{i}, {e}}}" for i, e in enumerate(elems)]
        return "{" + ", ".join(elems) + "}"
    if t[0] == "union" and isinstance(d, dict):
        # Designated initializers: the variant, then the chosen body's values.
        u = schema.unions[t[1]]
        variant = next(v for v in u["variants"] if v["name"] == d["variant"])
        init = f".variant = {t[1]}::k{d['variant']}"
        values = d.get("body", {})
        if values:
            init += f", .{variant_member(variant['name'])} = {plain_values_init(schema, variant['body'], values)}"
        return "{" + init + "}"
    if t[0] == "struct":
        init = plain_values_init(schema, t[1], d)
        # An optional structure is given its value whole.
        return f"{{{t[1]}{init}}}" if fd["_t"][0] == "optional" else init
    if t[0] == "union":
        return f"{{{t[1]}::k{d}}}"
    s = t[1]
    if t[0] == "enum":
        return f" = {schema.enums[s].index(d)}"
    if s == "bool":
        return " = true" if d else " = false"
    if s == "string":
        return f" = {cxx_string(d)}"
    if s == "id":
        return " = ~std::uint64_t{0}" if d == "max" else f" = {d}ULL"
    if s == "u64":
        return f" = {d}ULL"
    if s == "i64":
        return " = std::int64_t{-9223372036854775807LL - 1}" if d == -(2**63) else f" = {d}LL"
    if s == "f64":
        return f" = {float(d)!r}"
    if s == "event":
        return f" = {schema.trc_names.event(d)}"
    if s == "metric":
        return f" = {schema.trc_names.metric(d)}"
    if s == "duration":
        return f" = Duration::from_millis({d}ULL)"
    if s == "datetime":
        return "{}" if d == "now" else f" = {d}LL"
    if s in ("ip", "ipmask"):
        return ip_init(d, s == "ipmask")
    raise AssertionError(fd)


def type_deps(schema: Schema, name: str):
    """(type, held by value) for each structure or union `name` uses: held
    inside it, or as elements of a self-reference container."""
    def walk(t, inside):
        if t[0] in ("struct", "union"):
            yield t[1], inside
        elif t[0] in CONTAINERS:
            for sub in t[1:]:
                yield from walk(sub, inside and t[0] not in SELF_REFERENCE_CONTAINERS)

    if name in schema.structs:
        for fd in schema.structs[name]:
            yield from walk(fd["_t"], True)
    else:
        for v in schema.unions[name]["variants"]:
            if "body" in v:
                yield v["body"], True


def order_types(schema: Schema) -> list[str]:
    """Structs and unions in an order where every member held by value comes
    first, and the element types of lists too unless they reach back to the
    type (a type reaching itself is declared ahead and completed later)."""
    names = sorted(list(schema.structs) + list(schema.unions))
    deps = {n: list(type_deps(schema, n)) for n in names}
    reach: dict[str, set[str]] = {}
    for n in names:
        seen, todo = set(), [n]
        while todo:
            for d, _ in deps[todo.pop()]:
                if d not in seen:
                    seen.add(d)
                    todo.append(d)
        reach[n] = seen
    schema.self_reaching = {n for n in names if n in reach[n]}
    done: list[str] = []
    state: dict[str, int] = {}

    def visit(name):
        if state.get(name) == 2:
            return
        if state.get(name) == 1:
            fail(schema.origin[name], "structures contain each other (other than through a list, set or items)")
        state[name] = 1
        for d, inside in deps[name]:
            # Within a group of types that reach each other only the members
            # held by value order them.
            if inside or name not in reach[d]:
                visit(d)
        state[name] = 2
        done.append(name)

    for n in names:
        visit(n)
    return done


HEADER_TOP = [
    "// Generated by tools/schema_gen.py from the registry schema files. Do not edit.",
    "#pragma once",
    "",
    "#include <cstdint>",
    "#include <optional>",
    "#include <string>",
    "#include <utility>",
    "#include <vector>",
    "",
]


def gen_headers(schema: Schema, ns: str, kind_ids: dict[str, int], stems: list[str]) -> dict[str, str]:
    """One header per schema file (schema/<stem>.h) and the umbrella schema.h."""
    kind_of = {t: k for k, t in schema.kinds.items()}
    ordered = order_types(schema)
    deps: dict[str, set[str]] = {stem: set() for stem in stems}
    for name in ordered:
        if name in schema.structs:
            used = [n for fd in schema.structs[name] for n in schema.named_in(fd["_t"])]
        else:
            used = [v["body"] for v in schema.unions[name]["variants"] if "body" in v]
        for n in used:
            if schema.file_of[n] != schema.file_of[name]:
                deps[schema.file_of[name]].add(schema.file_of[n])
    state: dict[str, int] = {}

    def visit(stem):
        if state.get(stem) == 1:
            fail(stem + ".toml", "schema files use each other's structures in a cycle")
        if state.get(stem) == 2:
            return
        state[stem] = 1
        for d in deps[stem]:
            visit(d)
        state[stem] = 2

    for stem in stems:
        visit(stem)
    out: dict[str, str] = {}
    for stem in stems:
        lines = list(HEADER_TOP)
        lines.append(f'#include "{ns}/registry/{ {"v016": "common_names.h"}.get(ns, "types/values.h") }"')
        if not PROFILE.v1:
            lines.append('#include "v016/types/blob_id.h"')
        for d in sorted(deps[stem]):
            lines.append(f'#include "{ns}/registry/schema/{d}.h"')
        lines += [
            "",
            f"namespace {ns}::registry::schema {{",
            "",
            "using types::Duration;",
            "using types::Id;",
            "using types::IpAddr;",
            "using types::IpAddrOrMask;",
            "using types::Item;",
            "using types::UtcDateTime;",
            "using types::SocketAddr;",
            *(["using types::BlobId;", "using types::unset_blob_id;"] if PROFILE.v1 else []),
            *([] if PROFILE.v1 else ["using ::v016::types::BlobId;"]),
            "",
        ]
        # Declared first, so a type may hold a list of one defined after it.
        own = [n for n in ordered if schema.file_of[n] == stem]
        lines += [f"struct {n};" for n in own] + ([""] if own else [])
        for name in sorted(n for n in schema.enums if schema.file_of[n] == stem):
            lines.append(f"// Numbers of the enumeration {name}.")
            lines.append(f"namespace {name} {{")
            idents = set()
            for i, v in enumerate(schema.enums[name]):
                if not v:
                    continue
                ident = re.sub(r"[^A-Za-z0-9_]", "_", v.replace("+", "P"))
                if not re.match(r"^[A-Za-z_]", ident):
                    ident = "v_" + ident
                ident = cxx_name(ident)
                if ident in idents:
                    fail(schema.origin[name], f"values give the same C++ name {ident}")
                idents.add(ident)
                lines.append(f"inline constexpr std::uint16_t {ident} = {i};")
            lines.append(f"inline constexpr std::uint16_t kCount = {len(schema.enums[name])};")
            lines.append(f"}}  // namespace {name}")
            lines.append("")
        for name in (n for n in ordered if schema.file_of[n] == stem):
            lines.append(f"struct {name} {{")
            if name in kind_of:
                lines.append(f"  static constexpr std::uint16_t kKind = {kind_ids[kind_of[name]]};")
            if name in schema.structs:
                for fd in schema.structs[name]:
                    lines.append(f"  {cxx_type(fd['_t'])} {cxx_name(fd['name'])}{default_init(schema, fd)};")
            else:
                u = schema.unions[name]
                names = [v["name"] for v in u["variants"]]
                dflt = names.index(u["default"]) if "default" in u else 0
                for i, v in enumerate(u["variants"]):
                    lines.append(f"  static constexpr std::uint16_t k{v['name']} = {i};")
                lines.append(f"  std::uint16_t variant = {dflt};")
                for v in u["variants"]:
                    if "body" in v and "reads_as" not in v:
                        lines.append(f"  {v['body']} {variant_member(v['name'])}{{}};")
            if name in schema.unions and PROFILE.union_resets:
                # Equal unions hold the same variant with equal bodies; the
                # bodies of the other variants are not part of the value.
                lines.append(f"  friend bool operator==(const {name}& a, const {name}& b) {{")
                lines.append("    if (a.variant != b.variant) return false;")
                lines.append("    switch (a.variant) {")
                for v in schema.unions[name]["variants"]:
                    if "body" in v and "reads_as" not in v:
                        m = variant_member(v["name"])
                        lines.append(f"      case k{v['name']}: return a.{m} == b.{m};")
                lines.append("      default: return true;")
                lines.append("    }")
                lines.append("  }")
            elif name in schema.self_reaching:
                # Defaulted below, once the element types are complete.
                lines.append(f"  friend bool operator==(const {name}&, const {name}&);")
            else:
                lines.append(f"  friend bool operator==(const {name}&, const {name}&) = default;")
            lines.append("};")
            lines.append("")
        for name in (n for n in ordered if schema.file_of[n] == stem):
            if name in schema.structs and name in schema.self_reaching:
                lines.append(f"inline bool operator==(const {name}&, const {name}&) = default;")
        lines.append(f"}}  // namespace {ns}::registry::schema")
        lines.append("")
        out[f"schema/{stem}.h"] = "\n".join(lines)
    umbrella = HEADER_TOP[:2] + ["// Every structure of the schema; include a file's own header where one is enough.", ""]
    umbrella += [f'#include "{ns}/registry/schema/{stem}.h"' for stem in stems] + [""]
    out["schema.h"] = "\n".join(umbrella)
    return out


def lifecycle(name: str, reset: bool = False) -> str:
    out = (f"[]() -> void* {{ return new {name}(); }}, "
           f"[](void* p) {{ delete static_cast<{name}*>(p); }}")
    # Structures carry a reset where a field's default may preset one.
    if reset and PROFILE.union_resets or PROFILE.struct_defaults:
        out += f", [](void* p) {{ *static_cast<{name}*>(p) = {name}(); }}"
    return out


def gen_descriptors(schema: Schema, ns: str, kind_ids: dict[str, int], stems: list[str]) -> dict[str, str]:
    """The descriptors of each schema file (descriptors/<stem>.cc), the
    declarations they share (descriptor_decls.h) and the lookups over all of
    them (descriptors.cc), so that a change to one schema file recompiles one
    small file."""
    types: dict[str, tuple] = {}
    # The composite types (scalars, optionals, collections) each file's
    # fields use; they are defined inline in every file that uses them.
    composite: dict[str, dict[str, tuple]] = {stem: {} for stem in stems}

    def note(t, stem):
        key = mangle(t)
        if t[0] not in ("enum", "struct", "union"):
            composite[stem][key] = t
        if key in types:
            return key
        for sub in t[1:]:
            if isinstance(sub, tuple):
                note(sub, stem)
        types[key] = t
        return key

    def note_all(t, stem):
        # Like note, but also records an already known type for this file.
        note(t, stem)
        for sub in t[1:]:
            if isinstance(sub, tuple):
                note_all(sub, stem)

    for name, fields in schema.structs.items():
        types[mangle(("struct", name))] = ("struct", name)
        for fd in schema.stored_fields.get(name, fields):
            note_all(fd["_t"], schema.file_of[name])
    for name in schema.unions:
        types[mangle(("union", name))] = ("union", name)
    for name in schema.enums:
        note(("enum", name), schema.file_of[name])

    hooks = sorted({h for h in schema.kind_hooks.values() if h})
    decls = [
        "// Generated by tools/schema_gen.py from the registry schema files. Do not edit.",
        "// The descriptors each generated descriptors/<file>.cc defines, declared for",
        "// the others and for the lookups in descriptors.cc.",
        "#pragma once",
        "",
        f'#include "{ns}/registry/descriptor.h"',
        "",
        f"namespace {ns}::registry::hooks {{",
        *[f"void {h}(const void* record, {'IndexKeySet' if PROFILE.v1 else 'std::set<IndexKey>'}& keys);"
          for h in hooks],
        *[f"std::optional<std::uint64_t> {h}(const void* record);"
          for h in sorted({h for h in schema.id_hooks.values() if h})],
        f"}}  // namespace {ns}::registry::hooks",
        "",
        f"namespace {ns}::registry::desc::gen {{",
        "",
    ]
    for key in sorted(types):
        if types[key][0] in ("enum", "struct", "union"):
            decls.append(f"extern const TypeDesc t_{key};")
    for name in sorted(schema.enums):
        decls.append(f"extern const EnumDesc e_{name};")
    for name in sorted(schema.structs):
        decls.append(f"extern const StructDesc s_{name};")
    for name in sorted(schema.unions):
        decls.append(f"extern const UnionDesc u_{name};")
    for kname in sorted(schema.kinds, key=lambda k: kind_ids[k]):
        decls.append(f"extern const KindDesc k_{kname};")
    decls += ["", f"}}  // namespace {ns}::registry::desc::gen", ""]
    files = {"descriptor_decls.h": "\n".join(decls)}
    for stem in stems:
        files[f"descriptors/{stem}.cc"] = gen_file_descriptors(
            schema, ns, kind_ids, stem, {k: types[k] for k in types if types[k][0] in ("enum", "struct", "union")
                                         and schema.file_of[types[k][1]] == stem}, composite[stem])
    files["descriptors.cc"] = gen_descriptor_index(schema, ns, kind_ids)
    return files


def composite_order(composite: dict[str, tuple]) -> list[str]:
    """Keys of `composite` with every element type before its container."""
    done: list[str] = []

    def visit(t):
        for sub in t[1:]:
            if isinstance(sub, tuple):
                visit(sub)
        key = mangle(t)
        if key in composite and key not in done:
            done.append(key)

    for key in sorted(composite):
        visit(composite[key])
    return done


def type_desc(t, storage: str) -> str:
    key = mangle(t)
    if t[0] == "scalar":
        return f"{storage} TypeDesc t_{key}{{TypeCode::{PROFILE.scalar_code[t[1]]}}};"
    if t[0] == "enum":
        return f"{storage} TypeDesc t_{key}{{TypeCode::Enum, &e_{t[1]}}};"
    if t[0] == "struct":
        return f"{storage} TypeDesc t_{key}{{TypeCode::Struct, nullptr, &s_{t[1]}}};"
    if t[0] == "union":
        return f"{storage} TypeDesc t_{key}{{TypeCode::Union, nullptr, nullptr, &u_{t[1]}}};"
    if t[0] == "optional":
        return (f"{storage} TypeDesc t_{key}{{TypeCode::Optional, nullptr, nullptr, nullptr, "
                f"&t_{mangle(t[1])}, nullptr, &optional_ops<{cxx_type(t[1])}>}};")
    if t[0] in ("list", "set", "items"):
        code = {"list": "List", "set": "Set", "items": "Items"}[t[0]]
        ops = f"items_ops<{cxx_type(t[1])}>" if t[0] == "items" else f"vector_ops<{cxx_type(t[1])}>"
        return (f"{storage} TypeDesc t_{key}{{TypeCode::{code}, nullptr, nullptr, nullptr, "
                f"&t_{mangle(t[1])}, nullptr, nullptr, &{ops}}};")
    assert t[0] == "map"
    return (f"{storage} TypeDesc t_{key}{{TypeCode::Map, nullptr, nullptr, nullptr, "
            f"&t_{mangle(t[2])}, &t_{mangle(t[1])}, nullptr, "
            f"&map_ops<{cxx_type(t[1])}, {cxx_type(t[2])}>}};")


def field_desc_lines(schema: Schema, name: str, fields: list[dict]) -> list[str]:
    """The FieldDesc initialisers of a structure's fields. A field only older
    records hold (`until`) has no member: it is decoded into a scratch value
    of the decoding thread and dropped."""
    out = []
    for fd in fields:
        if "until" in fd:
            t = cxx_type(fd["_t"])
            out.append(
                f"    {{{cxx_string(fd['name'])}, Property{{{schema.prop_names[fd['name']]}}}, "
                f"&t_{mangle(fd['_t'])}, 0, 0, Checks{{}},\n"
                f"     [](void*) -> void* {{ thread_local {t} scratch; scratch = {t}(); return &scratch; }}, "
                f"{{}}, {fd['until']}}},")
            continue
        ck = fd.get("check", {})
        flags = []
        if fd.get("secret"):
            flags.append("kFieldSecret")
        if fd.get("omit_absent"):
            flags.append("kFieldOmitAbsent")
        if fd.get("default") == "now":
            flags.append("kFieldDefaultNow")
        fl = " | ".join(flags) if flags else "0"
        b = lambda k: "true" if ck.get(k) else "false"  # noqa: E731
        opt = lambda k: f"std::int64_t{{{ck[k]}}}" if k in ck else "std::nullopt"  # noqa: E731
        checks = (f"Checks{{{b('required')}, {ck.get('min_len', 0)}, {b('not_max')}, {b('not_any_ipv4')}, "
                  f"{opt('min_value')}, {opt('max_value')}, {ck.get('min_millis', 0)}, "
                  f"{ck.get('max_len', 0)}, {b('unless_empty')}"
                  + (f", {ck['max_count']}" if "max_count" in ck else "") + "}")
        out.append(
            f"    {{{cxx_string(fd['name'])}, Property{{{schema.prop_names[fd['name']]}}}, "
            f"&t_{mangle(fd['_t'])}, " + ("" if PROFILE.v1 else f"{fd.get('since', 0)}, ") + f"{fl}, {checks},\n"
            f"     [](void* r) -> void* {{ return &static_cast<{name}*>(r)->{cxx_name(fd['name'])}; }}"
            + (f", r_{name}_{fd['name']}" if fd["_keys"] else "") + "},")
    return out


def gen_file_descriptors(schema: Schema, ns: str, kind_ids: dict[str, int], stem: str,
                         named: dict[str, tuple], composite: dict[str, tuple]) -> str:
    mine = lambda n: schema.file_of[n] == stem  # noqa: E731
    out = [
        f"// Generated by tools/schema_gen.py from schema/{ns}/{stem}.toml. Do not edit.",
        f'#include "{ns}/registry/descriptor_decls.h"',
        f'#include "{ns}/registry/schema/{stem}.h"',
        "",
        f"namespace {ns}::registry::desc::gen {{",
        "",
        "using namespace schema;",
        "",
    ]
    for name in sorted(n for n in schema.enums if mine(n)):
        vals = ", ".join(cxx_string(v) for v in schema.enums[name])
        out.append(f"constexpr std::string_view e_{name}_values[] = {{{vals}}};")
        text = ", true" if schema.enum_text[name] else ""
        out.append(f"const EnumDesc e_{name}{{{cxx_string(name)}, e_{name}_values, {schema.enum_fallback[name]}{text}}};")
    out.append("")
    for key in sorted(named):
        out.append(type_desc(named[key], "const"))
    # The unnamed composite types are inline variables, shared by every file
    # that uses them; the guard keeps one definition when a batched build
    # compiles several descriptor files as one translation unit.
    for key in composite_order(composite):
        guard = f"TW_GEN_{ns.upper()}_T_{mangle(composite[key])}"
        out += [f"#ifndef {guard}", f"#define {guard}", type_desc(composite[key], "inline const"), "#endif"]
    out.append("")
    for name in sorted(n for n in schema.structs if mine(n)):
        for fd in schema.structs[name]:
            if fd["_keys"]:
                rules = ", ".join(f"{{KeyRule::Kind::{k}, Property{{{p}}}, ObjectType{{{t}}}}}" for k, p, t in fd["_keys"])
                out.append(f"const KeyRule r_{name}_{fd['name']}[] = {{{rules}}};")
    out.append("")
    for name in sorted(n for n in schema.structs if mine(n)):
        fields = schema.structs[name]
        if fields:
            out.append(f"const FieldDesc s_{name}_fields[] = {{")
            out += field_desc_lines(schema, name, fields)
            out.append("};")
            stored = ""
            if name in schema.stored_fields:
                out.append(f"const FieldDesc s_{name}_stored[] = {{")
                out += field_desc_lines(schema, name, schema.stored_fields[name])
                out.append("};")
                stored = f", s_{name}_stored"
            out += struct_layout_lines(schema, name)
            out.append(f"const StructDesc s_{name}{{{cxx_string(name)}, s_{name}_fields, {lifecycle(name)}"
                       f"{struct_layout_tail(schema, name)}{stored}}};")
        else:
            out.append(f"const StructDesc s_{name}{{{cxx_string(name)}, {{}}, {lifecycle(name)}}};")
    out.append("")
    for name in sorted(n for n in schema.unions if mine(n)):
        u = schema.unions[name]
        out.append(f"const VariantDesc u_{name}_variants[] = {{")
        names = [v["name"] for v in u["variants"]]
        for v in u["variants"]:
            if "reads_as" in v:
                out.append(f"    {{{cxx_string(v['name'])}, &s_{v['body']}, nullptr, {names.index(v['reads_as'])}}},"
                           if "body" in v else f"    {{{cxx_string(v['name'])}, nullptr, nullptr, {names.index(v['reads_as'])}}},")
            elif "body" in v:
                out.append(f"    {{{cxx_string(v['name'])}, &s_{v['body']},\n"
                           f"     [](void* r) -> void* {{ return &static_cast<{name}*>(r)->{variant_member(v['name'])}; }}}},")
            else:
                out.append(f"    {{{cxx_string(v['name'])}, nullptr, nullptr}},")
        out.append("};")
        out.append(f"const UnionDesc u_{name}{{{cxx_string(name)}, u_{name}_variants, "
                   f"{'true' if u.get('tag_index') else 'false'},\n"
                   f"    [](void* r) -> std::uint16_t* {{ return &static_cast<{name}*>(r)->variant; }},\n"
                   f"    {lifecycle(name, reset=True)}}};")
    out.append("")
    for kname in sorted((k for k in schema.kinds if mine(schema.kinds[k])), key=lambda k: kind_ids[k]):
        tname = schema.kinds[kname]
        tkey = mangle(("struct" if tname in schema.structs else "union", tname))
        out.append(f"const KindDesc k_{kname}{{ObjectType{{{kind_ids[kname]}}}, &t_{tkey},")
        out.append(f"    []() -> void* {{ return new {tname}(); }},")
        out.append(f"    [](void* p) {{ delete static_cast<{tname}*>(p); }},")
        out.append(f"    [](const void* p) -> void* {{ return new {tname}(*static_cast<const {tname}*>(p)); }},")
        hook = schema.kind_hooks.get(kname)
        id_hook = schema.id_hooks.get(kname)
        tail = (f", &hooks::{hook}" if hook else "")
        if id_hook:
            tail = (tail or ", nullptr") + f", &hooks::{id_hook}"
        out.append(f"    [](const void* a, const void* b) {{ return *static_cast<const {tname}*>(a) == "
                   f"*static_cast<const {tname}*>(b); }}" + tail + "};")
    out.append(f"}}  // namespace {ns}::registry::desc::gen")
    out.append("")
    return "\n".join(out)


def gen_descriptor_index(schema: Schema, ns: str, kind_ids: dict[str, int]) -> str:
    out = [
        "// Generated by tools/schema_gen.py from the registry schema files. Do not edit.",
        f'#include "{ns}/registry/descriptor_decls.h"',
    ] + ([f'#include "{ns}/registry/enum_names.h"'] if PROFILE.also_reads else []) + [
        "",
        f"namespace {ns}::registry::desc {{",
        "",
        "using namespace gen;",
        "",
    ]
    out.append("const KindDesc* find_kind(ObjectType kind) {")
    out.append("  switch (kind.id()) {")
    for kname in sorted(schema.kinds, key=lambda k: kind_ids[k]):
        out.append(f"    case {kind_ids[kname]}: return &k_{kname};")
    out.append("    default: return nullptr;")
    out.append("  }")
    out.append("}")
    out.append("")
    out.append("const TypeDesc* find_type(std::string_view name) {")
    out.append("  struct Named { std::string_view name; const TypeDesc* type; };")
    named = sorted(list(schema.structs) + list(schema.unions) + list(schema.enums))
    out.append("  static const Named types[] = {")
    for n in named:
        kind = "struct" if n in schema.structs else "union" if n in schema.unions else "enum"
        out.append(f"      {{{cxx_string(n)}, &t_{mangle((kind, n))}}},")
    out.append("  };")
    out.append("  for (const auto& t : types)")
    out.append("    if (t.name == name) return t.type;")
    out.append("  return nullptr;")
    out.append("}")
    out.append("")
    if PROFILE.also_reads:
        out.append("int find_enum_value(const EnumDesc& e, std::string_view name) {")
        out.append("  if (const int own = e.find(name); own >= 0) return own;")
        for n in sorted(schema.enums):
            also = schema.enum_also.get(n, [])
            if not also:
                continue
            out.append(f"  if (&e == &e_{n}) {{")
            for other, value in also:
                out.append(f"    if (name == {cxx_string(other)}) return {value};")
            out.append("  }")
        out.append("  return -1;")
        out.append("}")
        out.append("")
    if PROFILE.v1:
        out.append("std::span<const EnumDesc* const> all_enums() {")
        enums = ", ".join(f"&e_{n}" for n in sorted(schema.enums))
        out.append(f"  static const EnumDesc* const enums[] = {{{enums}{', ' if enums else ''}nullptr}};")
        out.append(f"  return std::span<const EnumDesc* const>(enums, {len(schema.enums)});")
        out.append("}")
        out.append("")
        out.append("bool unknown_lists_names(const EnumDesc& e) {")
        listing = sorted(n for n in schema.enums if schema.enum_lists_names[n])
        for n in listing:
            out.append(f"  if (&e == &e_{n}) return true;")
        out.append("  return false;")
        out.append("}")
        out.append("")
    out.append("std::span<const KindDesc* const> registered_kinds() {")
    regs = ", ".join(f"&k_{k}" for k in sorted(schema.kinds, key=lambda k: kind_ids[k]))
    out.append(f"  static const KindDesc* const kinds[] = {{{regs}{', ' if regs else ''}nullptr}};")
    out.append(f"  return std::span<const KindDesc* const>(kinds, {len(schema.kinds)});")
    out.append("}")
    out.append("")
    out.append(f"}}  // namespace {ns}::registry::desc")
    out.append("")
    return "\n".join(out)


def gen_tables(ns: str, kinds: dict[int, dict], count: int, props: dict[int, str], pcount: int) -> str:
    def text_area(names: list[str]):
        offsets, pos = [], 0
        for n in names:
            offsets.append(pos)
            pos += len(n)
        return "".join(names), offsets

    knames = [kinds[i]["name"] if i in kinds else "" for i in range(count)]
    pnames = [props.get(i, "") for i in range(pcount)]
    out = [
        "// Generated by tools/schema_gen.py from the kind and property tables. Do not edit.",
        f'#include "{ns}/registry/tables.h"',
        "",
        f"namespace {ns}::registry::tables {{",
        "",
    ]
    for label, names in (("kind", knames), ("property", pnames)):
        area, offsets = text_area(names)
        out.append(f"const char k_{label}_text[] =")
        for i in range(0, len(area), 96):
            out.append(f"    {cxx_string(area[i:i + 96])}")
        out.append("    ;")
        out.append(f"const std::uint16_t k_{label}_offset[] = {{{', '.join(map(str, offsets))}}};")
        out.append(f"const std::uint8_t k_{label}_length[] = {{{', '.join(str(len(n)) for n in names)}}};")
        out.append("")
    if PROFILE.v1:
        out.append(f"const std::uint16_t k_kind_flags[] = {{{', '.join(str(kinds[i]['flags'] if i in kinds else 0) for i in range(count))}}};")
        out.append(f"const std::uint16_t kKindCount = {count};")
        out.append(f"const std::uint16_t kPropertyCount = {pcount};")
        out.append("")
        out.append(f"}}  // namespace {ns}::registry::tables")
        out.append("")
        return "\n".join(out)
    out.append(f"const std::uint8_t k_kind_flags[] = {{{', '.join(str(kinds[i]['flags'] if i in kinds else 0) for i in range(count))}}};")
    out.append(f"const std::uint8_t k_kind_revision[] = {{{', '.join(str(kinds[i]['revision'] if i in kinds else 0) for i in range(count))}}};")
    order = sorted((len(n), n.encode(), i) for i, n in enumerate(knames) if n)
    out.append("// Kind numbers sorted by name length, then by name bytes.")
    out.append(f"const std::uint16_t k_kind_by_length[] = {{{', '.join(str(i) for _, _, i in order)}}};")
    out.append(f"const std::uint16_t kKindCount = {count};")
    out.append(f"const std::uint16_t kKindNamedCount = {len(order)};")
    out.append(f"const std::uint16_t kPropertyCount = {pcount};")
    out.append("")
    out.append(f"}}  // namespace {ns}::registry::tables")
    out.append("")
    return "\n".join(out)


# ---------------------------------------------------------------- version 1: metric types and stored layouts
# Kept apart from the rest: the metric field type and the event and metric
# defaults (by dotted name, from the version's telemetry vocabulary), numbered
# list defaults, and the two structure keys that change the stored form
# (packed bodies, slot order with retired boolean slots).

STRUCT_LAYOUT_KEYS = {"packed", "stored"}
RETIRED_SLOT = "-"


class TrcNames:
    """Event codes and metric indexes by dotted name, read on first use from
    events.toml and metrics.toml beside the schema files."""

    def __init__(self):
        self.schema_dir = None
        self._events = None
        self._metrics = None

    def _path(self, name):
        if self.schema_dir is None:
            raise SchemaError("event and metric defaults need the telemetry vocabulary")
        return os.path.join(self.schema_dir, name)

    def _load_events(self):
        if self._events is not None:
            return
        try:
            _slots, cats = trc_gen.load_events(self._path("events.toml"))
        except trc_gen.VocabularyError as e:
            raise SchemaError(str(e))
        self._events = {e["name"]: e["id"] for c in cats for e in c["events"]}

    def _load_metrics(self):
        if self._metrics is not None:
            return
        self._load_events()
        try:
            rows = trc_gen.load_metrics(self._path("metrics.toml"), self._events)
        except trc_gen.VocabularyError as e:
            raise SchemaError(str(e))
        self._metrics = {name: i for i, (name, _event) in enumerate(rows)}

    def event(self, name):
        if not isinstance(name, str):
            return None
        self._load_events()
        return self._events.get(name)

    def metric(self, name):
        if not isinstance(name, str):
            return None
        self._load_metrics()
        return self._metrics.get(name)


def check_layout(where: str, table: dict, fields: list[dict]) -> dict:
    """The stored layout of a version 1 structure: packed or not, and the
    slot order (field positions, -1 for a retired boolean slot) when given."""
    packed = table.get("packed", False)
    if not isinstance(packed, bool):
        fail(where, "packed is true or false")
    if packed:
        for fd in fields:
            if fd["type"].replace(" ", "").startswith("optional<"):
                fail(where, f"a packed structure has no flag bits: field '{fd['name']}'")
    slots = None
    if "stored" in table:
        order = table["stored"]
        if packed:
            fail(where, "a packed structure has no slot order")
        names = [fd["name"] for fd in fields]
        if not isinstance(order, list) or not all(isinstance(x, str) for x in order):
            fail(where, "stored must be a list of field names")
        given = [x for x in order if x != RETIRED_SLOT]
        if sorted(given) != sorted(names) or len(set(given)) != len(given):
            fail(where, "stored must name every field once")
        slots = [-1 if x == RETIRED_SLOT else names.index(x) for x in order]
    return {"packed": packed, "slots": slots}


def struct_layout_lines(schema: "Schema", name: str) -> list[str]:
    layout = schema.layouts.get(name)
    if not layout or layout["slots"] is None:
        return []
    return [f"const std::int16_t s_{name}_stored[] = {{{', '.join(map(str, layout['slots']))}}};"]


def struct_layout_tail(schema: "Schema", name: str) -> str:
    """The StructDesc members after the lifecycle functions: packed, stored."""
    layout = schema.layouts.get(name)
    if not layout or (not layout["packed"] and layout["slots"] is None):
        return ""
    stored = f"s_{name}_stored" if layout["slots"] is not None else "{}"
    return f", {'true' if layout['packed'] else 'false'}, {stored}"


def write_if_changed(path: str, text: str) -> None:
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)


PROFILES = ("v016", "v1")


def registry_schema_files(schema_dir: str) -> list[str]:
    """The schema files of a version's registry kinds, in name order: every
    .toml file but the kind and property tables and the telemetry files."""
    return sorted(f for f in os.listdir(schema_dir)
                  if f.endswith(".toml") and f not in ("kinds.toml", "properties.toml")
                  and f not in trc_gen.FILES)


def generate(version: str, schema_dir: str, out_dir: str) -> None:
    global PROFILE
    if version not in PROFILES:
        raise SchemaError(f"bad version '{version}'")
    PROFILE = Profile(version)
    kinds, kind_names, count, props, prop_names, pcount = load_tables(schema_dir)
    schema = Schema(kind_names, prop_names, kinds)
    files = registry_schema_files(schema_dir)
    for f in files:
        schema.load(os.path.join(schema_dir, f))
    schema.check()
    os.makedirs(os.path.join(out_dir, "schema"), exist_ok=True)
    stems = [f[:-len(".toml")] for f in files]
    for rel, text in gen_headers(schema, version, kind_names, stems).items():
        write_if_changed(os.path.join(out_dir, rel), text)
    os.makedirs(os.path.join(out_dir, "descriptors"), exist_ok=True)
    for rel, text in gen_descriptors(schema, version, kind_names, stems).items():
        write_if_changed(os.path.join(out_dir, rel), text)
    write_if_changed(os.path.join(out_dir, "tables.cc"), gen_tables(version, kinds, count, props, pcount))


def main(argv: list[str]) -> int:
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--version", required=True)
    ap.add_argument("--schema-dir", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--telemetry", action="store_true")
    a = ap.parse_args(argv)
    try:
        if a.telemetry:
            trc_gen.generate(a.version, a.schema_dir, a.out, write_if_changed)
        else:
            generate(a.version, a.schema_dir, a.out)
    except (SchemaError, trc_gen.VocabularyError, tomllib.TOMLDecodeError, OSError) as e:
        print(f"schema_gen: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
