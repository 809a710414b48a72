#!/usr/bin/env python3
# Test of scripts/check-layers: a small tree that keeps every layer rule, and the same tree with one
# deliberate violation per case, where the check must fail and name the file and the rule.
# usage: check_layers_test.py PATH_TO_CHECK_LAYERS

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = None

# Every rule holds here, including the cases that look close to a violation: the same class name in two
# programs and in two anonymous namespaces, a forward declaration, ODBC and quote scanning in their own
# files, a token told by its first and last character, a search for an IPv6 bracket, an allow-listed RTF
# escape and the program's main including subsystems.
TREE = {
    "CMakeLists.txt": """cmake_minimum_required(VERSION 3.25)
project(scratch NONE)
add_library(kalvor_platform INTERFACE)
add_library(kalvor_dblib INTERFACE)
target_link_libraries(kalvor_dblib INTERFACE kalvor_platform)
add_library(kalvor_shell INTERFACE)
target_link_libraries(kalvor_shell INTERFACE kalvor_dblib)
add_subdirectory(kalvor/customers)
add_subdirectory(kalvor/refdata)
""",
    "kalvor/customers/CMakeLists.txt": "add_library(kalvor_customers INTERFACE)\n"
                                       "target_link_libraries(kalvor_customers INTERFACE kalvor_shell)\n",
    "kalvor/refdata/CMakeLists.txt": "add_library(kalvor_refdata INTERFACE)\n"
                                     "target_link_libraries(kalvor_refdata INTERFACE kalvor_shell)\n",
    "scripts/check-layers.allow": "RtfReader.cpp | case '\\'': | RTF's hex escape\n",
    "platform/Text.h": "#pragma once\n#include <string>\nenum class Mode { Write };\n"
                       "class CText {\npublic:\n    std::string s;\n};\n",
    "dblib/Database.h": '#pragma once\n#include "platform/Text.h"\nclass CDatabase;\nclass CDatabase {\n};\n',
    "dblib/Database.cpp": '#include "dblib/Database.h"\n#include <sql.h>\n#include <sqlext.h>\n#include <string>\n'
                          "bool IsText(const std::string& t) { return t.front() == '\\'' && t.back() == '\\''; }\n",
    "dblib/SqlLexer.cpp": "bool Quote(char c) { return c == '\\'' || c == '\"' || c == '['; }\n",
    "gui/FlexGrid.h": '#pragma once\n#include "dblib/Database.h"\nenum class Mode { Read };\nclass CFlexGrid {\n};\n',
    "gui/FlexGrid.cpp": '#include "gui/FlexGrid.h"\nnamespace {\nstruct SortKey {\n    int column;\n};\n}\n',
    "kalvor/data/KundenService.h": '#pragma once\n#include "dblib/Database.h"\nstruct SKunde {\n    int id;\n};\n',
    "kalvor/shell/MainFrame.h": '#pragma once\n#include "gui/FlexGrid.h"\n#include "kalvor/data/KundenService.h"\n'
                                "class CMainFrame {\n};\n",
    "kalvor/shell/RtfReader.cpp": "void Control(char c)\n{\n    switch (c) {\n    case '\\'':\n        break;\n    }\n}\n",
    "kalvor/shell/RemoteDatabase.cpp": "#include <string>\nbool V6(const std::string& h)\n"
                                       "{\n    return h.find('[') == 0 && h.find(']') != std::string::npos;\n}\n",
    "kalvor/addresses/AdressePanel.h": '#pragma once\n#include "kalvor/shell/MainFrame.h"\nclass CAdressePanel {\n};\n',
    "kalvor/customers/KundenPage.h": '#pragma once\n#include "kalvor/addresses/AdressePanel.h"\n'
                                     "class CKundenPage {\n};\n",
    "kalvor/customers/KundenPage.cpp": '#include "kalvor/customers/KundenPage.h"\n#include "gui/FlexGrid.h"\n'
                                       "namespace {\nstruct SortKey {\n    int column;\n};\n}\n",
    "kalvor/refdata/FirmenDlg.h": '#pragma once\n#include "kalvor/addresses/AdressePanel.h"\nclass CKundenPage;\n'
                                  "namespace refdata {\nclass CFirmenDlg final : public CAdressePanel {\n};\n}\n",
    "kalvor/customers/KundenlistePanel.cpp": '#include "kalvor/data/KundenService.h"\n'
                                             "void Fill(CKundenService& kunden) { kunden.Select(1); }\n",
    "kalvor/main.cpp": '#include "kalvor/customers/KundenPage.h"\n#include "kalvor/refdata/FirmenDlg.h"\n',
    "zelvar/MainFrame.h": '#pragma once\n#include "gui/FlexGrid.h"\nclass CMainFrame {\n};\n',
}

# name, rule, the file the report must name, edits: (path, old text or None to append, new text)
CASES = [
    ("subsystem includes another subsystem", 1, "kalvor/refdata/FirmenDlg.h",
     [("kalvor/refdata/FirmenDlg.h", None, '#include "kalvor/customers/KundenPage.h"\n')]),
    ("shell includes a folder above it", 2, "kalvor/shell/MainFrame.h",
     [("kalvor/shell/MainFrame.h", None, '#include "kalvor/addresses/AdressePanel.h"\n')]),
    ("gui includes kalvor/data", 2, "gui/FlexGrid.h",
     [("gui/FlexGrid.h", None, '#include "kalvor/data/KundenService.h"\n')]),
    ("zelvar includes kalvor", 2, "zelvar/MainFrame.h",
     [("zelvar/MainFrame.h", None, '#include "kalvor/shell/MainFrame.h"\n')]),
    ("relative include climbs up", 2, "dblib/Database.cpp",
     [("dblib/Database.cpp", None, '#include "../gui/FlexGrid.h"\n')]),
    ("code folder outside the order", 2, "kalvor/misc/Helper.h",
     [("kalvor/misc/Helper.h", None, "#pragma once\n")]),
    ("link cycle between subsystems", 3, "kalvor/customers/CMakeLists.txt",
     [("kalvor/customers/CMakeLists.txt", None, "target_link_libraries(kalvor_customers INTERFACE kalvor_refdata)\n"),
      ("kalvor/refdata/CMakeLists.txt", None, "target_link_libraries(kalvor_refdata INTERFACE kalvor_customers)\n")]),
    ("ODBC header in a window", 4, "kalvor/shell/MainFrame.h",
     [("kalvor/shell/MainFrame.h", None, "#include <sqlext.h>\n")]),
    ("ODBC header quoted in gui", 4, "gui/FlexGrid.h",
     [("gui/FlexGrid.h", None, '#include "odbcinst.h"\n')]),
    ("class name twice in one program (other namespace)", 5, "kalvor/refdata/FirmenDlg.h",
     [("kalvor/shell/MainFrame.h", None, "struct CFirmenDlg : CMainFrame {\n};\n")]),
    ("helper structs outside anonymous namespaces", 5, "gui/FlexGrid.cpp",
     [("gui/FlexGrid.cpp", "namespace {\n", "namespace gui {\n"),
      ("kalvor/customers/KundenPage.cpp", "namespace {\n", "namespace customers {\n")]),
    ("single-quote scanner in a window", 6, "kalvor/customers/KundenPage.cpp",
     [("kalvor/customers/KundenPage.cpp", None,
       "bool Inside(const char* s)\n{\n    bool in = false;\n    for (; *s; ++s)\n"
       "        if (*s == '\\'')\n            in = !in;\n    return in;\n}\n")]),
    ("quoted-name scanner in dblib", 6, "dblib/Database.cpp",
     [("dblib/Database.cpp", None,
       "char Close(char open) { return open == '[' ? ']' : open == '\"' ? open : 0; }\n")]),
    ("scanner in an allow-listed file, on another line", 6, "kalvor/shell/RtfReader.cpp",
     [("kalvor/shell/RtfReader.cpp", None, "bool Quoted(char c) { return c == '\\''; }\n")]),
    ("a window selects through the database", 7, "kalvor/customers/KundenlistePanel.cpp",
     [("kalvor/customers/KundenlistePanel.cpp", None,
       "void Read() { CResultset r; theDatabase.Select(\"Kunden\", \"KdId\", \"\", \"\", &r); }\n")]),
    ("a window renders a literal", 7, "kalvor/customers/KundenlistePanel.cpp",
     [("kalvor/customers/KundenlistePanel.cpp", None, "std::string Where(std::string n) { return SqlLiteral(n); }\n")]),
    ("allow-list entry that matches nothing", 6, "scripts/check-layers.allow",
     [("kalvor/shell/RtfReader.cpp", "case '\\'':", "case '\\\\':")]),
]


def write_tree(root, edits=()):
    files = dict(TREE)
    for path, old, new in edits:
        if old is None:
            files[path] = files.get(path, "") + new
        else:
            assert old in files[path], (path, old)
            files[path] = files[path].replace(old, new, 1)
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


def run_check(root):
    proc = subprocess.run([CHECK, root], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return proc.returncode, proc.stdout


class CheckLayersTest(unittest.TestCase):
    def test_tree_that_keeps_every_rule_passes(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root)
            code, out = run_check(root)
            self.assertEqual((code, out), (0, ""))

    def test_each_violation_fails_and_names_file_and_rule(self):
        for name, rule, path, edits in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                write_tree(root, edits)
                code, out = run_check(root)
                self.assertEqual(code, 1, out)
                lines = out.splitlines()
                self.assertTrue(lines, out)
                # The one violation is reported under its own rule only, and names the file.
                for line in lines:
                    self.assertIn(f": rule {rule} ", line)
                self.assertTrue(any(line.startswith(path + ":") for line in lines), out)


if __name__ == "__main__":
    CHECK = os.path.realpath(sys.argv.pop(1))
    unittest.main(verbosity=2)
