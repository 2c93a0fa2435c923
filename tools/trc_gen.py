"""Telemetry vocabulary generator (imported by schema_gen.py).

Reads the event, metric and key tables of one server version and writes the
C++ that holds them:

  schema/<version>/events.toml   ->  <out>/event_ids.h, <out>/event_table.cc
  schema/<version>/metrics.toml  ->  <out>/metric_table.cc
  schema/<version>/keys.toml     ->  <out>/key_ids.h, <out>/key_table.cc

<out> is <build>/generated/<version>/trc, so the files are included as
"<version>/trc/event_ids.h" like hand-written ones.

File grammar (every table refuses keys it does not list):

  events.toml   id_slots = N                    (every event id is below N)
                [[category]] name, id, events = [ { event, id, level, name,
                  description }, ... ]
                Categories in the order of their numbers; each category's
                events in declaration order (EventType::all() and the
                enumeration follow it). `event` is the enumerator in the
                category's enumeration <name>Event, `id` the global id (the
                stored code), `level` a Level enumerator, `name` the dotted
                name, `description` the English one-line text.
  metrics.toml  metrics = [ { name, counts? }, ... ]
                In index order; `counts` is the dotted name of the event an
                event counter counts (absent for a measured metric).
  keys.toml     keys = [ { key, id, name }, ... ]
                In number order from 0; `key` is the enumerator, `name` the
                camelCase name.

Enumerators, category names, ids and dotted names must each be unique.
"""

from __future__ import annotations

import os
import re
import tomllib

# Where the telemetry templates shared by both versions live (EventRow,
# BasicEventType, MetricRow, BasicMetricType, EnumNames, DiagWriter).
TEMPLATE_DIR = "generic/trc"
TEMPLATE_NS = "generic::trc"

FILES = ("events.toml", "metrics.toml", "keys.toml")
LEVELS = ("Trace", "Debug", "Info", "Warn", "Error", "Disable")
IDENT = re.compile(r"^[A-Za-z][A-Za-z0-9]*$")
DOTTED = re.compile(r"^[a-z0-9]+(-[a-z0-9]+)*\.[a-z0-9]+(-[a-z0-9]+)*$")
KEY_NAME = re.compile(r"^[a-z][A-Za-z0-9]*$")


class VocabularyError(Exception):
    pass


def fail(where: str, msg: str) -> None:
    raise VocabularyError(f"{where}: {msg}")


def check_table(where: str, table, required: set[str], optional: set[str] = frozenset()) -> None:
    if not isinstance(table, dict):
        fail(where, f"expected a table, found {table!r}")
    for k in table:
        if k not in required and k not in optional:
            fail(where, f"unknown key '{k}'")
    for k in sorted(required):
        if k not in table:
            fail(where, f"missing key '{k}'")


def check_int(where: str, value, limit: int) -> int:
    if not isinstance(value, int) or isinstance(value, bool) or not 0 <= value < limit:
        fail(where, f"expected a number from 0 to {limit - 1}, found {value!r}")
    return value


def check_text(where: str, value, pattern: re.Pattern | None = None) -> str:
    if not isinstance(value, str) or not value or (pattern and not pattern.match(value)):
        fail(where, f"bad text {value!r}")
    if '"' in value or "\\" in value or any(ord(c) < 0x20 for c in value):
        fail(where, f"text needs escaping: {value!r}")
    return value


def unique(where: str, seen: set, value, what: str) -> None:
    if value in seen:
        fail(where, f"duplicate {what} {value!r}")
    seen.add(value)


def load(path: str) -> dict:
    with open(path, "rb") as f:
        return tomllib.load(f)


def load_events(path: str):
    where = os.path.basename(path)
    doc = load(path)
    check_table(where, doc, {"id_slots", "category"})
    slots = check_int(f"{where}: id_slots", doc["id_slots"], 1 << 15)
    if not isinstance(doc["category"], list):
        fail(where, "category must be an array of tables")
    cats, cat_names, cat_ids, ids, names = [], set(), set(), set(), set()
    for c in doc["category"]:
        check_table(where, c, {"name", "id", "events"})
        cname = check_text(f"{where}: category", c["name"], IDENT)
        cw = f"{where}: category {cname}"
        unique(where, cat_names, cname, "category")
        unique(where, cat_ids, check_int(cw, c["id"], 1 << 16), "category number")
        if not isinstance(c["events"], list) or not c["events"]:
            fail(cw, "events must be a non-empty array")
        enumerators, events = set(), []
        for e in c["events"]:
            check_table(cw, e, {"event", "id", "level", "name", "description"})
            ew = f"{cw}: event {e['event']!r}"
            unique(cw, enumerators, check_text(ew, e["event"], IDENT), "event")
            unique(where, ids, check_int(ew, e["id"], slots), "event id")
            if e["level"] not in LEVELS:
                fail(ew, f"unknown level {e['level']!r}")
            unique(where, names, check_text(ew, e["name"], DOTTED), "event name")
            check_text(ew, e["description"])
            events.append(e)
        cats.append({"name": cname, "id": c["id"], "events": events})
    if [c["id"] for c in cats] != sorted(c["id"] for c in cats):
        fail(where, "categories are not in number order")
    return slots, cats


def load_metrics(path: str, event_ids: dict[str, int]):
    where = os.path.basename(path)
    doc = load(path)
    check_table(where, doc, {"metrics"})
    if not isinstance(doc["metrics"], list):
        fail(where, "metrics must be an array of tables")
    rows, names = [], set()
    for m in doc["metrics"]:
        check_table(where, m, {"name"}, {"counts"})
        mw = f"{where}: metric {m['name']!r}"
        unique(where, names, check_text(mw, m["name"], DOTTED), "metric")
        event = -1
        if "counts" in m:
            if m["counts"] not in event_ids:
                fail(mw, f"counts an unknown event {m['counts']!r}")
            event = event_ids[m["counts"]]
        rows.append((m["name"], event))
    return rows


def load_keys(path: str):
    where = os.path.basename(path)
    doc = load(path)
    check_table(where, doc, {"keys"})
    if not isinstance(doc["keys"], list):
        fail(where, "keys must be an array of tables")
    rows, enumerators, names = [], set(), set()
    for i, k in enumerate(doc["keys"]):
        check_table(where, k, {"key", "id", "name"})
        kw = f"{where}: key {k['key']!r}"
        unique(where, enumerators, check_text(kw, k["key"], IDENT), "key")
        unique(where, names, check_text(kw, k["name"], KEY_NAME), "key name")
        if k["id"] != i:
            fail(kw, f"number {k['id']!r} is not {i}: keys are numbered in order from 0")
        rows.append((k["key"], k["name"]))
    if len(rows) >= 1 << 16:
        fail(where, "too many keys")
    return rows


def label(version: str) -> str:
    return {"v016": "0.16", "v1": "1"}[version]


def gen_event_ids(version: str, slots: int, cats: list[dict]) -> str:
    out = [
        f"// Generated by tools/schema_gen.py from schema/{version}/events.toml. Do not edit.",
        f"// The version {label(version)} event types as one enumeration per category; the value of",
        "// each enumerator is the event's global id, its stored code. The event",
        "// table (event_table.cc) gives every event its name, level and description.",
        "#pragma once",
        "",
        "#include <concepts>",
        "#include <cstdint>",
        "",
        f"namespace {version}::trc {{",
        "",
        "// Ids are below this bound.",
        f"inline constexpr uint16_t kEventIdSlots = {slots};",
        "",
        "enum class Category : uint16_t {",
    ]
    out += [f"  {c['name']} = {c['id']}," for c in cats]
    out.append("};")
    out.append("")
    for c in cats:
        out.append(f"enum class {c['name']}Event : uint16_t {{")
        out += [f"  {e['event']} = {e['id']}," for e in c["events"]]
        out.append("};")
        out.append("")
    out += ["// The category of each category enumeration.", "template <class E>", "struct CategoryOf;"]
    for c in cats:
        out += [
            "template <>",
            f"struct CategoryOf<{c['name']}Event> {{",
            f"  static constexpr Category value = Category::{c['name']};",
            "};",
        ]
    out += [
        "",
        "template <class E>",
        "concept CategoryEvent = requires {",
        "  { CategoryOf<E>::value } -> std::convertible_to<Category>;",
        "};",
        "",
        f"}}  // namespace {version}::trc",
        "",
    ]
    return "\n".join(out)


def gen_event_table(version: str, cats: list[dict]) -> str:
    out = [
        f"// Generated by tools/schema_gen.py from schema/{version}/events.toml. Do not edit.",
        f"// The version {label(version)} event vocabulary: every event type with its dotted name,",
        "// its default level and its English description; categories in number",
        "// order, each category's events in declaration order (EventType::all()).",
        f'#include "{version}/trc/event_type.h"',
        "",
        f'#include "{TEMPLATE_DIR}/basic_event_type_impl.h"',
        "",
        f"namespace {version}::trc {{",
        "",
        "namespace {",
        "",
        f"using Row = {TEMPLATE_NS}::EventRow<EventVocabulary>;",
        "",
        "constexpr Row kEventRows[] = {",
    ]
    for c in cats:
        for e in c["events"]:
            out.append(f"    {{{c['name']}Event::{e['event']}, Level::{e['level']}, "
                       f"\"{e['name']}\", \"{e['description']}\"}},")
    out += [
        "};",
        "",
        "}  // namespace",
        "",
        "struct EventVocabulary::Table {",
        f"  static constexpr const auto& kRows = {version}::trc::kEventRows;",
        "};",
        "",
        f"}}  // namespace {version}::trc",
        "",
        f"template class {TEMPLATE_NS}::BasicEventType<{version}::trc::EventVocabulary>;",
        "",
    ]
    return "\n".join(out)


def gen_metric_table(version: str, rows: list[tuple[str, int]]) -> str:
    out = [
        f"// Generated by tools/schema_gen.py from schema/{version}/metrics.toml. Do not edit.",
        f"// The version {label(version)} metrics in index order: each name, and for an event",
        "// counter the id of the event it counts.",
        f'#include "{version}/trc/metric.h"',
        "",
        f'#include "{TEMPLATE_DIR}/basic_metric_type_impl.h"',
        "",
        f"namespace {version}::trc {{",
        "",
        "namespace {",
        "",
        f"constexpr {TEMPLATE_NS}::MetricRow kMetricRows[] = {{",
    ]
    out += [f'    {{"{name}", {event}}},' for name, event in rows]
    out += [
        "};",
        "",
        "}  // namespace",
        "",
        "struct MetricVocabulary::Table {",
        f"  static constexpr const auto& kRows = {version}::trc::kMetricRows;",
        "};",
        "",
        f"}}  // namespace {version}::trc",
        "",
        f"template class {TEMPLATE_NS}::BasicMetricType<{version}::trc::MetricVocabulary>;",
        "",
    ]
    return "\n".join(out)


def gen_key_ids(version: str, rows: list[tuple[str, str]]) -> str:
    out = [
        f"// Generated by tools/schema_gen.py from schema/{version}/keys.toml. Do not edit.",
        f"// The keys of version {label(version)} telemetry context pairs; the value of each",
        "// enumerator is the key's fixed number.",
        "#pragma once",
        "",
        "#include <cstdint>",
        "",
        f"namespace {version}::trc {{",
        "",
        f"inline constexpr uint16_t kKeyCount = {len(rows)};",
        "",
        "enum class Key : uint16_t {",
    ]
    out += [f"  {key} = {i}," for i, (key, _) in enumerate(rows)]
    out += ["};", "", f"}}  // namespace {version}::trc", ""]
    return "\n".join(out)


def gen_key_table(version: str, rows: list[tuple[str, str]]) -> str:
    out = [
        f"// Generated by tools/schema_gen.py from schema/{version}/keys.toml. Do not edit.",
        f"// The names of the version {label(version)} context keys, in number order.",
        f'#include "{version}/trc/key.h"',
        "",
        f'#include "{TEMPLATE_DIR}/diag.h"',
        f'#include "{TEMPLATE_DIR}/table_index.h"',
        "",
        f"namespace {version}::trc {{",
        "",
        "namespace {",
        "",
        "constexpr std::string_view kKeyNames[] = {",
    ]
    out += [f'    "{name}",' for _, name in rows]
    out += [
        "};",
        "static_assert(std::size(kKeyNames) == kKeyCount);",
        "",
        f"using Names = {TEMPLATE_NS}::detail::EnumNames<Key, kKeyNames>;",
        "",
        "}  // namespace",
        "",
        "std::string_view key_name(Key key) { return Names::name(key); }",
        "",
        "std::optional<Key> try_parse_key(std::string_view name) { return Names::parse(name); }",
        "",
        f"void diag({TEMPLATE_NS}::DiagWriter& w, Key key) {{ w.capitalized(key_name(key)); }}",
        "",
        f"}}  // namespace {version}::trc",
        "",
    ]
    return "\n".join(out)


def generate(version: str, schema_dir: str, out_dir: str, write) -> None:
    """Checks the three files of `schema_dir` and writes the C++ into out_dir
    through write(path, text)."""
    if version not in ("v016", "v1"):
        raise VocabularyError(f"bad version '{version}'")
    slots, cats = load_events(os.path.join(schema_dir, "events.toml"))
    event_ids = {e["name"]: e["id"] for c in cats for e in c["events"]}
    metrics = load_metrics(os.path.join(schema_dir, "metrics.toml"), event_ids)
    keys = load_keys(os.path.join(schema_dir, "keys.toml"))
    os.makedirs(out_dir, exist_ok=True)
    write(os.path.join(out_dir, "event_ids.h"), gen_event_ids(version, slots, cats))
    write(os.path.join(out_dir, "event_table.cc"), gen_event_table(version, cats))
    write(os.path.join(out_dir, "metric_table.cc"), gen_metric_table(version, metrics))
    write(os.path.join(out_dir, "key_ids.h"), gen_key_ids(version, keys))
    write(os.path.join(out_dir, "key_table.cc"), gen_key_table(version, keys))
