#!/usr/bin/env python3
"""Fails when a file under src/ defines things in a namespace other than its
folder's.

The folder src/a/b is the namespace a::b. A file there may define things in
a::b and in any namespace below it (a::b::detail, a::b::retry). In any other
namespace it may only:
- forward-declare a type (`class X;`, `struct X;`, `enum class E : int;`,
  also as a template), so it can name another folder's type without its
  header;
- write an explicit specialisation (`template <> struct hash<X> {...};`),
  which a library template (std::hash, std::formatter) needs in its own
  namespace;
- in a namespace that encloses its folder's (a for a file in a/b), add
  `using` declarations and aliases, so a type of a/b keeps a shorter name for
  its callers (`namespace a { using Thing = b::Thing; }`).
Code at global scope (outside every namespace) counts as the global namespace
(`(global)` in the allow list), which only a file directly in src/ may define
things in; `int main` is the exception.

The allow list (one entry a line: a folder or file below src/, the namespace
its files may also define things in, then `#` and the reason) holds what must
stay, such as a namespace that cannot be the folder's name because that is a
keyword.

usage: namespace_folders.py ROOT [ALLOW_LIST]
Prints each offending file, line and namespace and exits 1 when one is found.
"""
import pathlib
import re
import sys

# `.inc` files are pasted into another file's namespace, so they have none.
SOURCE_SUFFIXES = {".h", ".cc", ".hpp", ".cpp"}

# Comments, string and character literals (raw strings first), preprocessor
# lines with their continuations.
LEXEMES = re.compile(
    r'R"(?P<delim>[^()\\\s]{0,16})\((?:.|\n)*?\)(?P=delim)"'
    r"|//[^\n]*"
    r"|/\*(?:.|\n)*?\*/"
    r'|"(?:\\.|[^"\\\n])*"'
    r"|'(?:\\.|[^'\\\n])*'"
    r"|^[ \t]*#(?:\\\n|[^\n])*",
    re.MULTILINE)

NAMESPACE_OPEN = re.compile(
    r"\A(?:inline\s+)?namespace(?:\s+([A-Za-z_][\w:]*(?:\s*::\s*(?:inline\s+)?[A-Za-z_]\w*)*))?"
    r"\s*(?:\[\[[^\]]*\]\]\s*)?\Z")
FORWARD = re.compile(
    r"\A(?:template\s*<.*>\s*)?(?:class|struct|union|enum(?:\s+class|\s+struct)?)\s+"
    r"[A-Za-z_]\w*(?:\s*:\s*[\w:\s]+)?\Z", re.DOTALL)
# An explicit specialisation, or a partial one of a template named with its
# namespace (`template <class V> struct std::hash<Id<V>>`).
SPECIALISATION = re.compile(r"\Atemplate\s*<(?:\s*>|.*>\s*(?:struct|class)\s+[\w:]*::\w+\s*<)", re.DOTALL)
# An explicit instantiation or its declaration names no new thing.
INSTANTIATION = re.compile(r"\A(?:extern\s+)?template\s+(?:class|struct)\s")
# A C library's own typedef of an incomplete type, repeated to avoid its header.
C_FORWARD = re.compile(r"\Atypedef\s+(?:struct|union)\s+\w+\s+\w+\Z")
# The program's entry point is global by definition.
MAIN = re.compile(r"\Aint\s+main\s*\(")
USING = re.compile(r"\Ausing\s")
EXTERN_BLOCK = re.compile(r'\Aextern\s*\Z')  # `extern "C" {` after literals are blanked


def blank(text):
    """Returns text with comments, literals and directives replaced by spaces
    (newlines kept, so offsets still give line numbers)."""
    def repl(m):
        s = m.group(0)
        if s.startswith('"'):
            return '""'.ljust(len(s)) if "\n" not in s else re.sub(r"[^\n]", " ", s)
        return re.sub(r"[^\n]", " ", s)
    return LEXEMES.sub(repl, text)


def statements(text):
    """Yields (kind, namespace, head, offset) for every statement at namespace
    scope: kind is "stmt" for one ended by `;` and "block" for one with a body
    in braces (head is the text before the body). Namespace is the enclosing
    named namespace path ("" for global; unnamed namespaces and `extern "C"`
    blocks are transparent)."""
    stack = []  # entries: ("ns", name) or ("other", None)
    start = 0
    i = 0
    n = len(text)
    depth_other = 0

    def current():
        return "::".join(name for kind, name in stack if kind == "ns" and name)

    while i < n:
        c = text[i]
        if c == "{":
            head = " ".join(text[start:i].split())
            if depth_other == 0:
                m = NAMESPACE_OPEN.match(head)
                if m:
                    name = re.sub(r"\binline\b", "", m.group(1) or "")
                    name = re.sub(r"\s+", "", name)
                    stack.append(("ns", name))
                    start = i + 1
                    i += 1
                    continue
                if EXTERN_BLOCK.match(head.replace('""', "").strip()):
                    stack.append(("ns", ""))
                    start = i + 1
                    i += 1
                    continue
                yield ("block", current(), head, start)
            depth_other += 1
            stack.append(("other", None))
            i += 1
            continue
        if c == "}":
            if stack:
                kind, _ = stack.pop()
                if kind == "other":
                    depth_other -= 1
            if depth_other == 0:
                start = i + 1
            i += 1
            continue
        if c == ";" and depth_other == 0:
            head = " ".join(text[start:i].split())
            # `struct X {...} x;` ends a block statement already reported.
            if head and not head.startswith(("}", ")")):
                yield ("stmt", current(), head, start)
            start = i + 1
        i += 1


def allowed_statement(kind, head, namespace, folder_ns):
    if SPECIALISATION.match(head) or (namespace == "" and MAIN.match(head)):
        return True
    if kind == "stmt" and (FORWARD.match(head) or INSTANTIATION.match(head) or C_FORWARD.match(head)):
        return True
    encloses = namespace == "" or folder_ns.startswith(namespace + "::")
    if kind == "stmt" and encloses and USING.match(head):
        return True
    return False


def within(namespace, base):
    return namespace == base or namespace.startswith(base + "::")


def read_allow_list(path):
    entries = []
    if path is None:
        return entries
    for number, line in enumerate(pathlib.Path(path).read_text(encoding="utf-8").splitlines(), 1):
        body, _, reason = line.partition("#")
        fields = body.split()
        if not fields:
            continue
        if len(fields) != 2 or not reason.strip():
            raise SystemExit(f"{path}:{number}: expected `FOLDER NAMESPACE # reason`")
        entries.append((fields[0].strip("/"), fields[1]))
    return entries


def offences_in(rel_path, text, allow):
    """Returns (line, namespace, head) for each offending statement of the
    file at rel_path (below src/)."""
    rel_folder = rel_path.rpartition("/")[0] or "."
    folder_ns = "" if rel_folder == "." else rel_folder.replace("/", "::")
    extra = [ns for entry, ns in allow
             if rel_path == entry or rel_folder == entry or rel_folder.startswith(entry + "/")]
    extra = ["" if ns == "(global)" else ns for ns in extra]
    clean = blank(text)
    out = []
    seen = set()
    for kind, namespace, head, offset in statements(clean):
        if any(within(namespace, ns) if ns else namespace == "" for ns in extra):
            continue
        if within(namespace, folder_ns) and (namespace or not folder_ns):
            continue
        if allowed_statement(kind, head, namespace, folder_ns):
            continue
        if namespace in seen:
            continue
        seen.add(namespace)
        out.append((line_of(clean, offset), namespace or "(global)", head[:60]))
    return out


def line_of(text, offset):
    while offset < len(text) and text[offset].isspace():
        offset += 1
    return text.count("\n", 0, offset) + 1


def check(root, allow):
    root = pathlib.Path(root)
    src = root / "src"
    found = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
            continue
        rel_path = path.relative_to(src).as_posix()
        text = path.read_text(encoding="utf-8", errors="replace")
        for line, namespace, head in offences_in(rel_path, text, allow):
            found.append(f"{path.relative_to(root).as_posix()}:{line}: defines in {namespace}: {head}")
    return found


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    allow = read_allow_list(argv[2] if len(argv) == 3 else None)
    found = check(argv[1], allow)
    for line in found:
        print(line)
    if found:
        print("files that define things outside their folder's namespace: use the folder's "
              "namespace (src/a/b is a::b) or move the file", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
