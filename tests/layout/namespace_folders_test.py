#!/usr/bin/env python3
"""Checks namespace_folders.py on files and small trees of its own."""
import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import namespace_folders  # noqa: E402

SCRIPT = pathlib.Path(__file__).with_name("namespace_folders.py")


def offences(rel_path, text, allow=()):
    return [(line, ns) for line, ns, _ in namespace_folders.offences_in(rel_path, text, list(allow))]


class NamespaceFoldersTest(unittest.TestCase):
    def test_what_a_file_may_write(self):
        # (file below src/, text): nothing here is an offence.
        cases = [
            ("v1/store/a.h", "namespace v1::store {\nstruct A { int f() { return 1; } };\n}\n"),
            ("v1/store/a.cc", "namespace v1 {\nnamespace store {\nnamespace {\nint g() { return 2; }\n}\n}\n}\n"),
            ("v1/store/retry.cc", "namespace v1::store::retry {\nint h();\n}  // namespace v1::store::retry\n"),
            ("v1/store/b.h", "namespace model {\nclass Source;\nstruct Item;\nenum class Kind : uint8_t;\n"
                             "template <class T> class Box;\n}\nnamespace v1::store { int b(); }\n"),
            ("v1/store/blob/c.h", "namespace v1::store::blob { struct BlobStore {}; }\n"
                                  "namespace v1::store {\nusing BlobStore = blob::BlobStore;\nusing blob::open;\n}\n"),
            ("v1/store/d.h", "namespace v1::store { struct Id {}; }\n"
                             "template <>\nstruct std::hash<v1::store::Id> { size_t operator()(Id) const; };\n"
                             "namespace std {\ntemplate <class V> struct std::hash<Box<V>> {};\n}\n"),
            ("v1/trc/e.h", "namespace generic::trc {\nextern template class BasicError<v1::trc::Vocabulary>;\n}\n"),
            ("platform/http/f.h", "typedef struct x509_store_st X509_STORE;\nnamespace platform::http {}\n"),
            ("migrate/cli/main.cc", "#include \"x.h\"\nint main(int argc, char** argv) { return 0; }\n"),
            ("v1/store/g.cc", "// namespace other { int x; }\nnamespace v1::store {\n"
                              "const char* k = \"namespace other { int y; }\";\n"
                              "const char* r = R\"(}\nnamespace other {)\";\n}\n"),
            ("h.cc", "int top_level() { return 0; }\n"),
        ]
        for rel, text in cases:
            with self.subTest(rel=rel):
                self.assertEqual(offences(rel, text), [])

    def test_definitions_outside_the_folder_are_found_with_their_line(self):
        cases = [
            ("v1/store/blob/a.h", "#pragma once\n\nnamespace v1::store {\nstruct BlobStore {};\n}\n",
             [(4, "v1::store")]),
            ("v1/store/blob/b.cc", "namespace v1::store {\nint BlobStore::size() const { return 0; }\n}\n",
             [(2, "v1::store")]),
            ("v1/store/c.h", "namespace v1::other {\nint f();\n}\n", [(2, "v1::other")]),
            ("v1/registry/index/d.h", "namespace v1::registry {\nusing Key = int;\n}\n"
                                      "namespace model {\nusing Key = int;\n}\n",
             [(5, "model")]),
            ("migrate/orchestrator/e.h", "namespace migrate {\nnamespace orchestrator { int ok(); }\n"
                                         "int row();\n}\n", [(3, "migrate")]),
            ("v1/store/f.h", "#include <x>\nstruct Global {};\nnamespace v1::store {}\n", [(2, "(global)")]),
            ("v1/store/g.h", "namespace v1 {\nnamespace storage {\nenum class E { a };\n}\n}\n",
             [(3, "v1::storage")]),
        ]
        for rel, text, expected in cases:
            with self.subTest(rel=rel):
                self.assertEqual(offences(rel, text), expected)

    def test_allow_list_entries_cover_a_folder_or_one_file(self):
        allow = [("v1/utils/template", "v1::utils::template_"), ("v1/store/codec/data.cc", "(global)")]
        self.assertEqual(offences("v1/utils/template/t.h", "namespace v1::utils::template_ { int t(); }", allow), [])
        self.assertEqual(offences("v1/store/codec/data.cc", "EMBED(a, \"b\");\n", allow), [])
        self.assertEqual(offences("v1/store/codec/other.cc", "EMBED(a, \"b\");\n", allow), [(1, "(global)")])

    def test_command_line_on_a_tree(self):
        with tempfile.TemporaryDirectory() as tmp:
            root = pathlib.Path(tmp)
            (root / "src/v1/store/blob").mkdir(parents=True)
            (root / "src/v1/store/blob/ok.h").write_text("namespace v1::store::blob { struct A {}; }\n")
            (root / "src/v1/store/blob/word.inc").write_text("inline constexpr int kWords[] = {1};\n")
            run = lambda *extra: subprocess.run([sys.executable, str(SCRIPT), str(root), *extra],
                                                capture_output=True, text=True)
            self.assertEqual(run().returncode, 0)
            (root / "src/v1/store/blob/bad.h").write_text("namespace v1::store {\nstruct B {};\n}\n")
            result = run()
            self.assertEqual(result.returncode, 1)
            self.assertIn("src/v1/store/blob/bad.h:2: defines in v1::store", result.stdout)
            (root / "allow.txt").write_text("# kept\nv1/store/blob/bad.h v1::store  # a reason\n")
            self.assertEqual(run(str(root / "allow.txt")).returncode, 0)
            (root / "allow.txt").write_text("v1/store/blob/bad.h v1::store\n")
            self.assertNotEqual(run(str(root / "allow.txt")).returncode, 0)


if __name__ == "__main__":
    unittest.main()
