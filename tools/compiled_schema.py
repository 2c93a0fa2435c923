#!/usr/bin/env python3
"""Compiled settings schema generator.

Turns the registry schema data of both versions (schema/v016, schema/v1),
loaded and checked by schema_gen.py, into the three gzip JSON documents the
settings mapping reads (src/mapping/compiled_schema.h):

  <out>/v0.16.27.json.gz   version 0.16
  <out>/v1.json.gz         version 1
  <out>/v1_oss.json.gz     version 1 without what is marked enterprise

Usage: compiled_schema.py --v016 schema/v016 --v1 schema/v1 --out DIR

What the documents hold, from the schema data:
  objects   every declared kind as "x:<Kind>": "singleton" when its flags
            have bit 0x1, else "object"; each of its views as
            "x:<Kind>/<View>" of type "view"
  schemas   every structure (single, its own property schema), every union
            (multiple: its variants, with the body structure as schemaName),
            and every kind whose type has another name (a copy of that
            type's schema)
  fields    the properties of every structure, with their value types and
            the plain defaults (scalars, enumeration values, lists of them)
  enums     every enumeration's named values, and three enumerations of
            the telemetry and expression vocabulary, each present when its
            data file is: EventType (the dotted event names of events.toml,
            categories and events in file order), MetricType (the metric
            names of metrics.toml, in index order) and ExpressionVariable
            (the variable names of expression/variables.toml)

Value types: bool boolean; u64 number unsignedInteger (size when marked);
i64 integer; f64 float; duration duration; datetime utcDateTime; string
string (format secret when marked secret); id objectId of the kind its
ref:Kind key rule names, else number unsignedInteger; ip, ipmask, event,
socket, metric strings of that format; blob blobId; enumerations enum; structures
and unions object; optional<T> T nullable; list<T> and items<T> of
structures or unions objectList, of other types set; set<T> set; map<K,V>
map. Checks min_value and max_value become min and max.

Marks the schema grammar accepts for this generator only (schema_gen.py
refuses every other key), each a boolean unless said otherwise:
  field    size (a u64 counting bytes: number format size), server_set (the
           server sets the value: update serverSet), enterprise (an
           enterprise-only property)
  variant  enterprise (an enterprise-only union variant)
  kind     enterprise (an enterprise-only kind), views (list of view names)
The open-source document leaves out the enterprise kinds with their views,
the enterprise variants and properties, every schema, property schema and
enumeration that only they reach, and every mark.
"""

from __future__ import annotations

import argparse
import copy
import gzip
import json
import os
import sys
import tomllib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import schema_gen  # noqa: E402

NUMBER_FORMATS = {"u64": "unsignedInteger", "i64": "integer", "f64": "float", "duration": "duration"}
STRING_FORMATS = {"ip": "ipAddress", "ipmask": "ipMask", "event": "eventType", "socket": "socketAddress",
                  "metric": "metricType"}


class MarkError(Exception):
    pass


def load(version: str, schema_dir: str):
    """The checked schema of one version and the marks of its kinds."""
    schema_gen.PROFILE = schema_gen.Profile(version)
    kinds, kind_names, _count, _props, prop_names, _pcount = schema_gen.load_tables(schema_dir)
    schema = schema_gen.Schema(kind_names, prop_names, kinds)
    files = schema_gen.registry_schema_files(schema_dir)
    kind_marks: dict[str, dict] = {}
    for f in files:
        schema.load(os.path.join(schema_dir, f))
        with open(os.path.join(schema_dir, f), "rb") as fh:
            for name, table in tomllib.load(fh).get("kind", {}).items():
                kind_marks[name] = {k: v for k, v in table.items() if k in schema_gen.KIND_MARKS}
    schema.check()
    return schema, kinds, kind_names, kind_marks


def flag(where: str, table: dict, key: str) -> bool:
    value = table.get(key, False)
    if not isinstance(value, bool):
        raise MarkError(f"{where}: mark '{key}' is true or false")
    return value


def ref_of(fd: dict) -> str | None:
    for rule in fd.get("keys", []):
        if rule.startswith("ref:"):
            return rule[len("ref:"):]
    return None


def value_type(schema, t, fd: dict) -> dict:
    kind = t[0]
    if kind == "optional":
        out = value_type(schema, t[1], fd)
        out["nullable"] = True
        return out
    if kind in ("list", "items", "set"):
        inner = t[1]
        if kind != "set" and inner[0] in ("struct", "union"):
            return {"type": "objectList", "objectName": "x:" + inner[1]}
        return {"type": "set", "class": value_type(schema, inner, {})}
    if kind == "map":
        return {"type": "map", "keyClass": value_type(schema, t[1], {}), "valueClass": value_type(schema, t[2], {})}
    if kind == "enum":
        return {"type": "enum", "enumName": t[1]}
    if kind in ("struct", "union"):
        return {"type": "object", "objectName": "x:" + t[1]}
    scalar = t[1]
    if scalar == "bool":
        return {"type": "boolean"}
    if scalar == "datetime":
        return {"type": "utcDateTime"}
    if scalar == "blob":
        return {"type": "blobId"}
    if scalar == "string":
        return {"type": "string", "format": "secret" if fd.get("secret") else "string"}
    if scalar in STRING_FORMATS:
        return {"type": "string", "format": STRING_FORMATS[scalar]}
    if scalar == "id" and ref_of(fd):
        return {"type": "objectId", "objectName": "x:" + ref_of(fd)}
    out = {"type": "number", "format": NUMBER_FORMATS.get(scalar, "unsignedInteger")}
    if fd.get("size"):
        if scalar != "u64":
            raise MarkError(f"field {fd.get('name')}: size marks a u64")
        out["format"] = "size"
    check = fd.get("check", {})
    if "min_value" in check:
        out["min"] = check["min_value"]
    if "max_value" in check:
        out["max"] = check["max_value"]
    return out


def plain_default(t, value):
    """The JSON form of a default the document can carry, or None."""
    if t[0] == "optional":
        t = t[1]
    if t[0] in ("struct", "union", "map"):
        return None
    if t[0] == "scalar" and t[1] in ("datetime", "id") and isinstance(value, str):
        return None  # "now" and "max" are computed when read
    if isinstance(value, (bool, int, float, str)):
        return value
    if isinstance(value, list) and all(isinstance(v, (bool, int, float, str)) for v in value):
        return value
    return None


VOCABULARY_FILES = {
    "EventType": "events.toml",
    "MetricType": "metrics.toml",
    "ExpressionVariable": os.path.join("expression", "variables.toml"),
}


def vocabulary_names(enum: str, table: dict) -> list[str]:
    """The value names of one vocabulary enumeration from its data file."""
    if enum == "EventType":
        return [e["name"] for c in table.get("category", []) for e in c.get("events", [])]
    if enum == "MetricType":
        return [m["name"] for m in table.get("metrics", [])]
    return list(table.get("variables", []))


def vocabulary_enums(schema_dir: str) -> dict:
    """EventType, MetricType and ExpressionVariable, each from its data file
    when the version has it; a name the schema declares itself is refused."""
    out = {}
    for enum, rel in VOCABULARY_FILES.items():
        path = os.path.join(schema_dir, rel)
        if not os.path.exists(path):
            continue
        with open(path, "rb") as fh:
            names = vocabulary_names(enum, tomllib.load(fh))
        if not names or not all(isinstance(n, str) and n for n in names):
            raise MarkError(f"{rel}: {enum} needs a list of non-empty names")
        if len(set(names)) != len(names):
            raise MarkError(f"{rel}: {enum} names a value twice")
        out[enum] = [{"name": n} for n in names]
    return out


def document(version: str, schema_dir: str) -> dict:
    schema, kind_rows, kind_names, kind_marks = load(version, schema_dir)
    objects, schemas, fields, enums = {}, {}, {}, {}
    for name, tname in schema.kinds.items():
        marks = kind_marks.get(name, {})
        where = f"kind {name}"
        record = {"type": "singleton" if kind_rows[kind_names[name]]["flags"] & 1 else "object"}
        if flag(where, marks, "enterprise"):
            record["enterprise"] = True
        objects["x:" + name] = record
        views = marks.get("views", [])
        if not isinstance(views, list) or not all(isinstance(v, str) and v for v in views):
            raise MarkError(f"{where}: views is a list of names")
        for view in views:
            objects[f"x:{name}/{view}"] = dict({"type": "view", "objectName": "x:" + name},
                                               **({"enterprise": True} if "enterprise" in record else {}))
    for sname, flist in schema.structs.items():
        schemas["x:" + sname] = {"type": "single", "schemaName": "x:" + sname}
        properties, defaults = {}, {}
        for fd in flist:
            where = f"field {sname}.{fd['name']}"
            prop = {"type": value_type(schema, fd["_t"], fd)}
            if flag(where, fd, "server_set"):
                prop["update"] = "serverSet"
            if flag(where, fd, "enterprise"):
                prop["enterprise"] = True
            flag(where, fd, "size")
            properties[fd["name"]] = prop
            if "default" in fd:
                d = plain_default(fd["_t"], fd["default"])
                if d is not None:
                    defaults[fd["name"]] = d
        fields["x:" + sname] = {"properties": properties, "defaults": defaults}
    for uname, u in schema.unions.items():
        variants = []
        for v in u["variants"]:
            record = {"name": v["name"]}
            if "body" in v:
                record["schemaName"] = "x:" + v["body"]
            if flag(f"union {uname}", v, "enterprise"):
                record["enterprise"] = True
            variants.append(record)
        schemas["x:" + uname] = {"type": "multiple", "variants": variants}
    for name, tname in schema.kinds.items():
        if tname != name:
            schemas["x:" + name] = copy.deepcopy(schemas["x:" + tname])
    for ename, values in schema.enums.items():
        enums[ename] = [{"name": v} for v in values if v]
    for ename, values in vocabulary_enums(schema_dir).items():
        if ename in enums:
            raise MarkError(f"enum {ename} is both declared and read from its data file")
        enums[ename] = values
    return {"objects": objects, "schemas": schemas, "fields": fields, "forms": {}, "lists": {},
            "enums": enums, "dashboards": {}, "layouts": {}}


def reached(doc: dict, schema_roots, type_roots) -> tuple[set, set, set]:
    """The schemas, property schemas and enumerations reached from the given
    schema names and value types, through variants, properties and types."""
    schemas, fields, enums = set(), set(), set()

    def reach_type(t):
        if t["type"] in ("object", "objectList"):
            reach_schema(t["objectName"])
        elif t["type"] == "enum":
            enums.add(t["enumName"])
        for key in ("class", "keyClass", "valueClass"):
            if key in t:
                reach_type(t[key])

    def reach_fields(name):
        if name in fields or name not in doc["fields"]:
            return
        fields.add(name)
        for p in doc["fields"][name]["properties"].values():
            reach_type(p["type"])

    def reach_schema(name):
        if name in schemas or name not in doc["schemas"]:
            return
        schemas.add(name)
        s = doc["schemas"][name]
        reach_fields(name)
        for target in [s.get("schemaName")] + [v.get("schemaName") for v in s.get("variants", [])]:
            if target:
                reach_fields(target)

    for name in schema_roots:
        reach_schema(name)
    for t in type_roots:
        reach_type(t)
    return schemas, fields, enums


def open_source(doc: dict) -> dict:
    """The document without its enterprise vocabulary and marks: the kinds
    marked enterprise with their views, the marked variants and properties,
    and every schema, property schema and enumeration that only they reach."""
    enterprise_kinds = {n for n, o in doc["objects"].items() if o.get("enterprise")}
    variant_roots = [v["schemaName"] for s in doc["schemas"].values() for v in s.get("variants", [])
                     if v.get("enterprise") and "schemaName" in v]
    property_roots = [p["type"] for f in doc["fields"].values() for p in f["properties"].values() if p.get("enterprise")]
    ent = reached(doc, [n for n in enterprise_kinds if "/" not in n] + variant_roots, property_roots)

    out = copy.deepcopy(doc)
    out["objects"] = {n: o for n, o in out["objects"].items() if n not in enterprise_kinds}
    for s in out["schemas"].values():
        if s["type"] == "multiple":
            s["variants"] = [v for v in s["variants"] if not v.pop("enterprise", False)]
    for f in out["fields"].values():
        f["properties"] = {n: p for n, p in f["properties"].items() if not p.get("enterprise")}
        f["defaults"] = {n: d for n, d in f["defaults"].items() if n in f["properties"]}
    roots = [n for n in out["objects"] if "/" not in n] + [n for n in out["schemas"] if n not in ent[0]]
    keep = reached(out, roots, [{"type": "enum", "enumName": e} for e in out["enums"] if e not in ent[2]])
    keep_fields = keep[1] | {n for n in out["fields"] if n not in ent[1]}
    out["schemas"] = {n: s for n, s in out["schemas"].items() if n in keep[0]}
    out["fields"] = {n: f for n, f in out["fields"].items() if n in keep_fields}
    out["enums"] = {n: e for n, e in out["enums"].items() if n in keep[2]}
    return out


def strip_variant_marks(doc: dict) -> dict:
    """Variant marks are for open_source only; the documents carry none."""
    for s in doc["schemas"].values():
        for v in s.get("variants", []):
            v.pop("enterprise", None)
    return doc


def compressed(doc: dict) -> bytes:
    text = json.dumps(doc, sort_keys=True, separators=(",", ":"), ensure_ascii=False)
    return gzip.compress(text.encode("utf-8"), mtime=0)


def generate(v016_dir: str, v1_dir: str, out_dir: str) -> None:
    v016 = document("v016", v016_dir)
    v1 = document("v1", v1_dir)
    os.makedirs(out_dir, exist_ok=True)
    outputs = {
        "v0.16.27.json.gz": compressed(strip_variant_marks(v016)),
        "v1_oss.json.gz": compressed(open_source(v1)),
        "v1.json.gz": compressed(strip_variant_marks(v1)),
    }
    for name, data in outputs.items():
        path = os.path.join(out_dir, name)
        if os.path.exists(path):
            with open(path, "rb") as f:
                if f.read() == data:
                    continue
        with open(path + ".tmp", "wb") as f:
            f.write(data)
        os.replace(path + ".tmp", path)


def main(argv: list[str]) -> int:
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--v016", required=True)
    ap.add_argument("--v1", required=True)
    ap.add_argument("--out", required=True)
    a = ap.parse_args(argv)
    try:
        generate(a.v016, a.v1, a.out)
    except (schema_gen.SchemaError, MarkError, tomllib.TOMLDecodeError) as e:
        print(f"compiled_schema: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
