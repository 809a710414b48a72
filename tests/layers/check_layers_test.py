#!/usr/bin/env python3
# Test of scripts/check-layers: a small tree that keeps every layer rule, and the same tree with one
# deliberate violation per case, where the check must fail and name the file and the rule.
# usage: check_layers_test.py PATH_TO_CHECK_LAYERS

import concurrent.futures
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = None

# Every rule holds here, including the cases that look close to a violation: the same class name in two
# programs and in two anonymous namespaces, a forward declaration, ODBC and quote scanning in their own
# files, a token told by its first and last character, a search for an IPv6 bracket, an allow-listed RTF
# escape, the program's main including subsystems and calling their Register...Parts(), gui linking Qt,
# kalvor/data on kalvor/domain, a window that makes a service and a CDbAction on the database and shows
# German texts with SQL words, SQL in a shell module that is no window, a process started and a mail
# library used in platform/, QLocale::system() in gui/, allow-listed lines of rules 7 and 8, Zelvar's and
# Setup's statements and transactions in their store files called by their windows, and the
# paste-safe text fields on Qt's own in their helper, made by a window that also casts to, declares and
# points at Qt's, and the string ids in their home, used by name beside numbers that only look like one
# (a buffer as large as a small id, a neighbour of a large one, an id in a comment or a text, a number passed
# beside an id), German messages joined with + or filled through %1 that quote a name or end in " = ", a
# window that reads its store's rows as values and takes a list that is no database from its document, and a
# store file that walks its result set.
TREE = {
    "CMakeLists.txt": """cmake_minimum_required(VERSION 3.25)
project(scratch NONE)
add_library(Qt6::Widgets INTERFACE IMPORTED)
add_library(kalvor_platform INTERFACE)
add_library(kalvor_dblib INTERFACE)
target_link_libraries(kalvor_dblib INTERFACE kalvor_platform)
add_library(kalvor_gui INTERFACE)
target_link_libraries(kalvor_gui INTERFACE kalvor_dblib Qt6::Widgets)
add_subdirectory(kalvor/domain)
add_subdirectory(kalvor/data)
add_library(kalvor_shell INTERFACE)
target_link_libraries(kalvor_shell INTERFACE kalvor_dblib)
target_link_libraries(kalvor_shell INTERFACE kalvor_gui kalvor_data)
add_subdirectory(kalvor/customers)
add_subdirectory(kalvor/refdata)
""",
    "kalvor/domain/CMakeLists.txt": "add_library(kalvor_domain INTERFACE)\n"
                                    "target_link_libraries(kalvor_domain INTERFACE kalvor_platform)\n",
    "kalvor/data/CMakeLists.txt": "add_library(kalvor_data INTERFACE)\n"
                                  "target_link_libraries(kalvor_data INTERFACE kalvor_dblib kalvor_domain)\n",
    "kalvor/customers/CMakeLists.txt": "add_library(kalvor_customers INTERFACE)\n"
                                       "target_link_libraries(kalvor_customers INTERFACE kalvor_shell)\n",
    "kalvor/refdata/CMakeLists.txt": "add_library(kalvor_refdata INTERFACE)\n"
                                     "target_link_libraries(kalvor_refdata INTERFACE kalvor_shell)\n",
    "scripts/check-layers.allow": "RtfReader.cpp | case '\\'': | RTF's hex escape\n"
                                  "rule 7 | TelefonbuchDlg.cpp | theDatabase.GetInt(& | moves into a read model\n"
                                  "rule 8 | kalvor/shell/Help.cpp | #include <QDesktopServices> | moves behind platform\n",
    "platform/Text.h": "#pragma once\n#include <string>\nenum class Mode { Write };\n"
                       "class CText {\npublic:\n    std::string s;\n};\n",
    "platform/Process.cpp": "#include <spawn.h>\n#include <curl/curl.h>\n"
                            "int Start() { return posix_spawn(nullptr, \"x\", nullptr, nullptr, nullptr, nullptr); }\n",
    "dblib/Database.h": '#pragma once\n#include "platform/Text.h"\nclass CDatabase;\nclass CDatabase {\n};\n',
    "dblib/Database.cpp": '#include "dblib/Database.h"\n#include <sql.h>\n#include <sqlext.h>\n#include <string>\n'
                          "bool IsText(const std::string& t) { return t.front() == '\\'' && t.back() == '\\''; }\n",
    "dblib/SqlLexer.cpp": "bool Quote(char c) { return c == '\\'' || c == '\"' || c == '['; }\n",
    "gui/FlexGrid.h": '#pragma once\n#include "dblib/Database.h"\nenum class Mode { Read };\n'
                      "class CFlexGrid : public QTableView {\n};\n",
    "gui/FlexGrid.cpp": '#include "gui/FlexGrid.h"\nnamespace {\nstruct SortKey {\n    int column;\n};\n}\n'
                        'QString Language() { return QLocale::system().name() + "system("; }\n',
    "gui/PasteSafeTextEdit.h": "#pragma once\nclass CPasteSafePlainEdit : public QPlainTextEdit {\n};\n"
                               "class CPasteSafeRichEdit : public QTextEdit {\n};\n",
    "gui/PasteSafeTextEdit.cpp": '#include "gui/PasteSafeTextEdit.h"\nQTextEdit* Make() { return new QTextEdit; }\n',
    "kalvor/domain/Beitrag.h": '#pragma once\n#include "platform/Text.h"\n#include <string>\n'
                               "struct SBeitrag {\n    long cents;\n};\n",
    "kalvor/data/KundenService.h": '#pragma once\n#include "dblib/Database.h"\n#include "kalvor/domain/Beitrag.h"\n'
                                   "struct SKunde {\n    int id;\n};\n",
    "kalvor/shell/MainFrame.h": '#pragma once\n#include "gui/FlexGrid.h"\n#include "kalvor/data/KundenService.h"\n'
                                "class CMainFrame {\n};\n",
    "kalvor/shell/RtfReader.cpp": "void Control(char c)\n{\n    switch (c) {\n    case '\\'':\n        break;\n    }\n}\n",
    "kalvor/shell/RemoteDatabase.cpp": "#include <string>\nbool V6(const std::string& h)\n"
                                       "{\n    return h.find('[') == 0 && h.find(']') != std::string::npos;\n}\n",
    "kalvor/shell/UserViews.cpp": '#include "kalvor/data/KundenService.h"\nvoid Create()\n{\n'
                                  '    theDatabase.CreateView("V", "Kunden LEFT JOIN Adressen ON Kunden.id = Adressen.id",'
                                  ' "*", "", "");\n}\n',
    "kalvor/shell/Help.cpp": "#include <QDesktopServices>\n",
    "kalvor/addresses/AdressePanel.h": '#pragma once\n#include "kalvor/shell/MainFrame.h"\nclass CAdressePanel {\n};\n',
    "kalvor/customers/KundenPage.h": '#pragma once\n#include "kalvor/addresses/AdressePanel.h"\n'
                                     "class CKundenPage {\n};\n",
    "kalvor/customers/KundenPage.cpp": '#include "kalvor/customers/KundenPage.h"\n#include "gui/FlexGrid.h"\n'
                                       "namespace {\nstruct SortKey {\n    int column;\n};\n}\n",
    "kalvor/customers/NotizPanel.cpp": '#include "gui/PasteSafeTextEdit.h"\nclass QTextEdit;\n'
                                       "QPlainTextEdit* Notiz(QWidget* p) { return new CPasteSafePlainEdit(p); }\n"
                                       "void Wrap(QWidget* w) { qobject_cast<QTextEdit*>(w)->setLineWrapMode("
                                       "QTextEdit::WidgetWidth); }\n",
    "kalvor/customers/CustomerCommands.cpp": "void RegisterCustomerParts()\n{\n}\n",
    "kalvor/customers/LifePanels.h": '#pragma once\n#include "kalvor/shell/MainFrame.h"\n'
                                     "class CLifePanel : public QWidget {\n    void Load();\n};\n",
    "kalvor/customers/LifePanels.cpp": '#include "kalvor/customers/LifePanels.h"\n',
    "kalvor/customers/HausratFelder.cpp": "#include <QCheckBox>\n#include <QString>\nvoid MakeFelder() {}\n",
    "kalvor/customers/ListenGrid.cpp": '#include "gui/FlexGrid.h"\nvoid Fill(CFlexGrid& grid) {}\n',
    "kalvor/customers/LifeSubDialogs.cpp": "#include <QDialog>\nint RunSub() { return 0; }\n",
    "kalvor/customers/TelefonbuchDlg.cpp": "int Pid(CResultset& r) { return theDatabase.GetInt(&r, \"pid\", 0); }\n",
    "kalvor/refdata/FirmenDlg.h": '#pragma once\n#include "kalvor/addresses/AdressePanel.h"\nclass CKundenPage;\n'
                                  "namespace refdata {\nclass CFirmenDlg final : public CAdressePanel {\n};\n}\n",
    "kalvor/customers/KundenlistePanel.cpp": '#include "kalvor/data/KundenService.h"\n'
                                             "void Fill(CKundenService& kunden) { kunden.Select(1); }\n"
                                             "void Save()\n{\n    CDbAction action(theDatabase);\n"
                                             "    CKundenService(theDatabase).Select(2);\n    action.Commit();\n}\n"
                                             "char Quote() { return '\"'; }\n"
                                             "bool Connected() { auto& conn = theDatabase; return conn.IsConnected(); }\n"
                                             "void Other(CKundenService& conn) { conn.Select(3); }\n"
                                             'const char* kHinweis = "Update der Liste: Bitte setzen Sie einen Kunden '
                                             'aus der Auswahl ein. Kunden löschen von hier aus ist nicht möglich.";\n',
    "kalvor/main.cpp": '#include "kalvor/customers/KundenPage.h"\n#include "kalvor/refdata/FirmenDlg.h"\n'
                       "void RegisterCustomerParts();\nint main() { RegisterCustomerParts(); }\n",
    "zelvar/MainFrame.h": '#pragma once\n#include "gui/FlexGrid.h"\nclass CMainFrame {\n};\n',
    "kalvor/shell/StringIds.h": "#pragma once\ninline constexpr unsigned int kTextFrameTitle = 128;\n"
                                "inline constexpr unsigned int kTextErrorCaption = 61217; // \"FEHLER\"\n",
    "kalvor/shell/TableErrorBox.cpp": '#include "kalvor/shell/StringIds.h"\n'
                                      "constexpr int kBefore = 61216;\n"
                                      'const char* kNote = "61217 = FEHLER";\n'
                                      "void Box() { char text[128] = {}; LoadStr(kTextErrorCaption); } // not 61217\n"
                                      "void ShowTableError(QWidget* parent, unsigned textId, const QString& table)\n"
                                      "{\n    Box(LoadStr(textId), table);\n}\n"
                                      "void Repeat(int times, unsigned textId) { ShowTableError(nullptr, textId, "
                                      "QString()); }\n"
                                      "void Twice() { Repeat(2, kTextErrorCaption); }\n",
    "zelvar/app/UserStore.cpp": '#include "dblib/Database.h"\n'
                                "bool HasUser(ISQLDatabase& db, int pid)\n{\n"
                                '    return db.SelectTest("Sys_Users", "*", "pid = " + std::to_string(pid));\n}\n'
                                'void DropUser(ISQLDatabase& db) { db.ExecuteSQL("DELETE FROM Sys_Users WHERE UID = 2"); }\n'
                                "void Undo(ISQLDatabase& db) { db.Rollback(); }\n",
    "zelvar/app/TablesDlg.cpp": "#include <QDialog>\n"
                                "class CTablesDlg : public QDialog {\n    CZelvarDoc* m_doc;\n    void Fill();\n};\n"
                                "void CTablesDlg::Fill()\n{\n"
                                "    for (const SRecord& record : ReadRecords(m_doc->GetDatabase(), \"Kunden\"))\n"
                                "        Show(record.texts);\n"
                                "    auto& tables = m_doc->GetTables();\n    tables.Delete(\"Kunden\");\n"
                                "    Say(QStringLiteral(\"Die Tabelle '%1' kann nicht überwacht werden.\").arg(name));\n"
                                "    Say(\"Der Ordner '\" + folder + \"' fehlt. Update der Liste: \" + name);\n"
                                "    Log(\"EditRecordset strFields = \" + fields);\n}\n",
    "zelvar/app/TableStore.cpp": '#include "dblib/Resultset.h"\n'
                                 "std::vector<SRecord> Records(CResultset& rows)\n{\n"
                                 "    std::vector<SRecord> records;\n    while (rows.MoveNext())\n"
                                 '        records.push_back({rows.GetString(1, "")});\n    return records;\n}\n',
    "zelvar/app/UserDlg.cpp": "#include <QDialog>\n"
                              "class CUserDlg : public QDialog {\n    CSQLDatabase m_db;\n    void OnOK();\n};\n"
                              "void CUserDlg::OnOK()\n{\n    if (!HasUser(m_db, 3))\n        Undo(m_db);\n}\n",
    "setup/app/AdministratorStore.cpp": '#include "dblib/Database.h"\n'
                                        'bool HasAdministrator(ISQLDatabase& database) { return database.SelectTest('
                                        '"Sys_Users", "*", "GID = 1"); }\n',
    "setup/app/KontoerstellungDlg.cpp": "#include <QWidget>\n"
                                        "int Exists()\n{\n    CSQLDatabase database;\n"
                                        "    return HasAdministrator(database) ? 0 : 1;\n}\n",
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
    # Link edges, declared entry points and macros
    ("sibling subsystems linked without a cycle", 1, "kalvor/customers/CMakeLists.txt",
     [("kalvor/customers/CMakeLists.txt", None, "target_link_libraries(kalvor_customers INTERFACE kalvor_refdata)\n")]),
    ("subsystem declares and calls another's Register...Parts", 1, "kalvor/refdata/RefdataCommands.cpp",
     [("kalvor/refdata/RefdataCommands.cpp", None,
       "void RegisterCustomerParts();\nvoid RegisterRefdataParts()\n{\n    RegisterCustomerParts();\n}\n")]),
    ("data linked upward to gui", 2, "kalvor/data/CMakeLists.txt",
     [("kalvor/data/CMakeLists.txt", None, "target_link_libraries(kalvor_data INTERFACE kalvor_gui)\n")]),
    ("class made by a macro", 5, "kalvor/customers/Planted.h",
     [("kalvor/shell/PartMacro.h", None, "#pragma once\n#define PART_CLASS(name) \\\n    class name { public: int id; };\n"),
      ("kalvor/customers/Planted.h", None, '#pragma once\n#include "kalvor/shell/PartMacro.h"\nPART_CLASS(CFirmenDlg)\n')]),
    # Qt-free folders
    ("Qt include in kalvor/data", 2, "kalvor/data/KundenService.h",
     [("kalvor/data/KundenService.h", None, "#include <QString>\n")]),
    ("QtCore include in platform", 2, "platform/Text.h",
     [("platform/Text.h", None, "#include <QtCore/QDate>\n")]),
    ("Qt on the link line of kalvor/data", 2, "kalvor/data/CMakeLists.txt",
     [("kalvor/data/CMakeLists.txt", None, "target_link_libraries(kalvor_data INTERFACE Qt6::Widgets)\n")]),
    ("Qt include in kalvor/domain", 2, "kalvor/domain/Beitrag.h",
     [("kalvor/domain/Beitrag.h", None, "#include <QString>\n")]),
    ("Qt on the link line of kalvor/domain", 2, "kalvor/domain/CMakeLists.txt",
     [("kalvor/domain/CMakeLists.txt", None, "target_link_libraries(kalvor_domain INTERFACE Qt6::Widgets)\n")]),
    ("kalvor/domain includes dblib", 2, "kalvor/domain/Beitrag.h",
     [("kalvor/domain/Beitrag.h", None, '#include "dblib/Database.h"\n')]),
    ("dblib includes kalvor/domain", 2, "dblib/Database.cpp",
     [("dblib/Database.cpp", None, '#include "kalvor/domain/Beitrag.h"\n')]),
    # The database's other data functions, reached under other names or over two lines
    ("a window inserts through the database's own Insert", 7, "kalvor/customers/KundenlistePanel.cpp",
     [("kalvor/customers/KundenlistePanel.cpp", None, 'void Add() { theDatabase.Insert("Kunden", "Beruf", "1"); }\n')]),
    ("a window runs a script", 7, "kalvor/customers/KundenlistePanel.cpp",
     [("kalvor/customers/KundenlistePanel.cpp", None,
       "void Run(const char* script) { theDatabase.ExecuteScript(script, true, nullptr); }\n")]),
    ("a window creates a view on the sync database", 7, "kalvor/customers/KundenlistePanel.cpp",
     [("kalvor/customers/KundenlistePanel.cpp", None, 'void View() { theSyncDatabase.CreateView("V", "K", "*", "", ""); }\n')]),
    ("a window selects through a reference to the database", 7, "kalvor/customers/KundenlistePanel.cpp",
     [("kalvor/customers/KundenlistePanel.cpp", None,
       'void Read()\n{\n    CAppDatabase& kunden = theDatabase;\n    CResultset r;\n'
       '    kunden.Select("Kunden", "KdId", "", "", &r);\n}\n')]),
    ("a window deletes through an auto pointer to the database", 7, "kalvor/customers/KundenlistePanel.cpp",
     [("kalvor/customers/KundenlistePanel.cpp", None, "void Drop() { auto* p = &theDatabase; p->Delete(table, where); }\n")]),
    ("a window tests through an alias of an alias", 7, "kalvor/customers/KundenlistePanel.cpp",
     [("kalvor/customers/KundenlistePanel.cpp", None,
       "bool Has() { auto& a = theDatabase; auto& b = a; return b.SelectTest(table, columns, where); }\n")]),
    ("a window updates through a parameter of a database type", 7, "kalvor/customers/KundenlistePanel.cpp",
     [("kalvor/customers/KundenlistePanel.cpp", None, "void Set(ISQLDatabase& conn) { conn.Update(table, set, where); }\n")]),
    ("a window's call split over two lines", 7, "kalvor/customers/KundenlistePanel.cpp",
     [("kalvor/customers/KundenlistePanel.cpp", None,
       "void Read()\n{\n    CResultset r;\n    theDatabase // the customers\n        .Select(table, columns, where, order, &r);\n}\n")]),
    # SQL text in a window's string literals
    ("a window holds a DELETE statement", 7, "kalvor/customers/KundenlistePanel.cpp",
     [("kalvor/customers/KundenlistePanel.cpp", None, 'static const char* kSql = "DELETE FROM Kunden WHERE KdId = 1";\n')]),
    ("a window holds a SELECT over two joined literals", 7, "kalvor/customers/KundenlistePanel.cpp",
     [("kalvor/customers/KundenlistePanel.cpp", None,
       'const char* kRead =\n    "SELECT Nachname, Vorname "\n    "FROM Persadr WHERE pid = 1";\n')]),
    ("a window holds an INSERT statement", 7, "kalvor/customers/KundenlistePanel.cpp",
     [("kalvor/customers/KundenlistePanel.cpp", None, "auto kAdd = QStringLiteral(\"INSERT INTO Kunden (Beruf) VALUES (1)\");\n")]),
    ("a window holds an UPDATE statement", 7, "kalvor/customers/KundenlistePanel.cpp",
     [("kalvor/customers/KundenlistePanel.cpp", None,
       'std::string Sql() { return std::string("UPDATE Kunden SET Beruf = ") + "1"; }\n')]),
    # Window code without a window's name
    ("panels of a line in a file named *Panels", 7, "kalvor/customers/LifePanels.cpp",
     [("kalvor/customers/LifePanels.cpp", None,
       'void CLifePanel::Load() { theDatabase.Select(view, columns, "", "", &rows); }\n')]),
    ("a window deletes through a member its header declares", 7, "kalvor/customers/LifePanels.cpp",
     [("kalvor/customers/LifePanels.h", "    void Load();\n", "    void Load();\n    CSQLDatabase* m_conn;\n"),
      ("kalvor/customers/LifePanels.cpp", None, "void CLifePanel::Load() { m_conn->Delete(table, where); }\n")]),
    ("fields of a dialog in a file named *Felder", 7, "kalvor/customers/HausratFelder.cpp",
     [("kalvor/customers/HausratFelder.cpp", None, "void Store() { theDatabase.Update(table, set, where); }\n")]),
    ("a list grid reads a raw result set", 7, "kalvor/customers/ListenGrid.cpp",
     [("kalvor/customers/ListenGrid.cpp", None,
       'CString Text(CResultset& r) { return theDatabase.GetString(&r, "Name", ""); }\n')]),
    ("sub-dialogs hold SQL text", 7, "kalvor/customers/LifeSubDialogs.cpp",
     [("kalvor/customers/LifeSubDialogs.cpp", None, 'const char* kDrop = "DELETE FROM Fonds WHERE VtId = 1";\n')]),
    ("an allow-listed window file breaks the rule on another line", 7, "kalvor/customers/TelefonbuchDlg.cpp",
     [("kalvor/customers/TelefonbuchDlg.cpp", None, "bool Next(CResultset& r) { return theDatabase.MoveNext(&r); }\n")]),
    # Zelvar's and Setup's windows
    ("a Zelvar window holds a DELETE statement", 7, "zelvar/app/GroupsDlg.cpp",
     [("zelvar/app/GroupsDlg.cpp", None, 'const char* kDrop = "DELETE FROM Sys_Groups WHERE GID = 1";\n')]),
    ("a Zelvar window selects through its connection", 7, "zelvar/app/UserDlg.cpp",
     [("zelvar/app/UserDlg.cpp", None, 'void Read(CUserDlg& d) { CResultset r; d.m_db.Select("persadr", "pid", "", "", &r); }\n'
                                        "void CUserDlg::Save() { m_db.Commit(); }\n")]),
    ("a Zelvar frame deletes through a connection of its own", 7, "zelvar/app/ChildFrame.cpp",
     [("zelvar/app/ChildFrame.cpp", None, "void Close()\n{\n    CSQLDatabase inner;\n    CSQLDatabaseSec sec(&inner);\n"
                                          '    sec.Delete("Sys_Users", "UID = 2");\n}\n')]),
    ("a Setup window holds an INSERT statement", 7, "setup/app/KontoerstellungDlg.cpp",
     [("setup/app/KontoerstellungDlg.cpp", None,
       'std::string Row() { return "INSERT INTO Sys_Users (pid, GID) VALUES (1, 1)"; }\n')]),
    ("a Setup window tests through the database", 7, "setup/app/KontoerstellungDlg.cpp",
     [("setup/app/KontoerstellungDlg.cpp", "HasAdministrator(database)",
       'database.SelectTest("Sys_Users", "*", "GID = 1")')]),
    # SQL built in a window, and what a window may not take from its database
    ("a window joins a condition with +", 7, "kalvor/customers/KundenlistePanel.cpp",
     [("kalvor/customers/KundenlistePanel.cpp", None,
       'std::string Where(int id) { return "KdId = " + std::to_string(id); }\n')]),
    ("a window appends a clause with +=", 7, "kalvor/customers/KundenlistePanel.cpp",
     [("kalvor/customers/KundenlistePanel.cpp", None, 'void Order(std::string& sql) { sql += " ORDER BY Name"; }\n')]),
    ("a window fills a statement through arg", 7, "zelvar/app/TablesDlg.cpp",
     [("zelvar/app/TablesDlg.cpp", None,
       'QString Drop(QString t, int id) { return QStringLiteral("DELETE FROM %1 WHERE pid = %2").arg(t).arg(id); }\n')]),
    ("a window fills a condition through arg", 7, "setup/app/KontoerstellungDlg.cpp",
     [("setup/app/KontoerstellungDlg.cpp", None, 'QString Gid(int g) { return QString("GID = %1").arg(g); }\n')]),
    ("a Zelvar window walks a result set", 7, "zelvar/app/TablesDlg.cpp",
     [("zelvar/app/TablesDlg.cpp", None,
       "int Count(CResultset* rows) { int n = 0; while (rows->MoveNext()) ++n; return n; }\n")]),
    ("a Kalvor window walks the result set a service hands out", 7, "kalvor/customers/KundenlistePanel.cpp",
     [("kalvor/data/KundenService.h", None, "class CKundenService {\npublic:\n    CResultset& LastRows();\n};\n"),
      ("kalvor/customers/KundenlistePanel.cpp", None,
       'void Walk(CKundenService& k) { auto& rows = k.LastRows(); while (rows.MoveNext()) Show(); }\n')]),
    ("a window takes its document's connection by auto", 7, "zelvar/app/TablesDlg.cpp",
     [("zelvar/app/TablesDlg.cpp", None,
       'void Drop(CZelvarDoc* doc)\n{\n    auto& conn = doc->GetDatabase();\n    conn.Delete("Sys_Users", "UID = 2");\n}\n')]),
    ("a database member of a widget class in a file not named as a window", 7, "zelvar/app/RightsEditor.cpp",
     [("zelvar/app/RightsEditor.cpp", None,
       "#include <QDialog>\nclass CRightsEditor : public QDialog {\n    CSQLDatabase* m_conn;\n    void Load();\n};\n"
       'void CRightsEditor::Load() { m_conn->Delete("Sys_Users", "UID = 2"); }\n')]),
    ("a database member used from a source of another name", 7, "zelvar/app/RightsEditorLoad.cpp",
     [("zelvar/app/RightsEditor.h", None,
       "#pragma once\n#include <QDialog>\nclass CRightsEditor : public QDialog {\n    CSQLDatabase& m_conn;\n"
       "    void Load();\n};\n"),
      ("zelvar/app/RightsEditorLoad.cpp", None,
       '#include "zelvar/app/RightsEditor.h"\nvoid CRightsEditor::Load() { m_conn.Commit(); }\n')]),
    ("rule 7 allow-list entry that matches nothing", 7, "scripts/check-layers.allow",
     [("kalvor/customers/TelefonbuchDlg.cpp", "theDatabase.GetInt(&r", "kunden.Pid(r")]),
    # The outside world
    ("gui includes curl", 8, "gui/SimpleMAPI.cpp", [("gui/SimpleMAPI.cpp", None, "#include <curl/curl.h>\n")]),
    ("dblib includes zip.h", 8, "dblib/Database.cpp", [("dblib/Database.cpp", None, "#include <zip.h>\n")]),
    ("kalvor/data includes libical", 8, "kalvor/data/KundenService.h",
     [("kalvor/data/KundenService.h", None, "#include <libical/ical.h>\n")]),
    ("the shell opens a file through QDesktopServices", 8, "kalvor/shell/MainFrame.cpp",
     [("kalvor/shell/MainFrame.cpp", None, "void Help() { QDesktopServices::openUrl(QUrl()); }\n")]),
    ("a window starts a QProcess", 8, "kalvor/customers/KundenPage.cpp",
     [("kalvor/customers/KundenPage.cpp", None, "#include <QProcess>\n")]),
    ("a window calls system", 8, "kalvor/customers/KundenPage.cpp",
     [("kalvor/customers/KundenPage.cpp", None, 'int Print() { return std::system("lp x"); }\n')]),
    ("the shell calls popen", 8, "kalvor/shell/RemoteDatabase.cpp",
     [("kalvor/shell/RemoteDatabase.cpp", None, 'void Scan() { popen("scan", "r"); }\n')]),
    ("rule 8 allow-list entry that matches nothing", 8, "scripts/check-layers.allow",
     [("kalvor/shell/Help.cpp", "#include <QDesktopServices>", "#include <QUrl>")]),
    # Qt's own multi-line text fields
    ("a panel makes a bare QPlainTextEdit", 9, "kalvor/customers/NotizPanel.cpp",
     [("kalvor/customers/NotizPanel.cpp", None, "QWidget* Memo(QWidget* p) { return new QPlainTextEdit(p); }\n")]),
    ("a view derives from QTextEdit", 9, "zelvar/ZertifikatView.h",
     [("zelvar/ZertifikatView.h", None, "#pragma once\nclass CZertifikatView : public QTextEdit {\n};\n")]),
    ("a QTextBrowser made as a value", 9, "setup/app/Hinweis.cpp",
     [("setup/app/Hinweis.cpp", None, "void Show() { QTextBrowser text; text.show(); }\n")]),
    ("gui makes one through make_unique", 9, "gui/FlexGrid.cpp",
     [("gui/FlexGrid.cpp", None, "auto Note() { return std::make_unique<QTextEdit>(); }\n")]),
    ("a multi-line input box", 9, "kalvor/shell/Eingabe.cpp",
     [("kalvor/shell/Eingabe.cpp", None, 'QString Ask() { return QInputDialog::getMultiLineText(nullptr, "T", "L"); }\n')]),
    # String ids declared again or loaded by number
    ("a window declares FEHLER as its own constant", 10, "kalvor/refdata/FirmenDlg.cpp",
     [("kalvor/refdata/FirmenDlg.cpp", None, 'constexpr unsigned kFehler = 61217; // "FEHLER"\n')]),
    ("an enumerator with a string id", 10, "kalvor/customers/KundenPage.cpp",
     [("kalvor/customers/KundenPage.cpp", None, "enum Texts { kHinweis = 61217 };\n")]),
    ("gui defines a string id", 10, "gui/FlexGrid.h", [("gui/FlexGrid.h", None, "#define IDS_FEHLER 61217\n")]),
    ("a text loaded by its bare number", 10, "kalvor/shell/MainFrame.cpp",
     [("kalvor/shell/MainFrame.cpp", None, "void Title() { LoadStr(128); }\n")]),
    ("a bare number passed where the table error box takes its text", 10, "kalvor/customers/KundenPage.cpp",
     [("kalvor/customers/KundenPage.cpp", None, "void Fail() { ShowTableError(nullptr, 61220, QString()); }\n")]),
    ("a bare default for a parameter handed on as a string id", 10, "kalvor/shell/MainFrame.h",
     [("kalvor/shell/MainFrame.h", None, "void Warn(int times, unsigned textId = 61299);\n"),
      ("kalvor/shell/MainFrame.cpp", None, "void Warn(int times, unsigned textId) { Repeat(times, textId); }\n")]),
    ("a known string id as the default of any parameter", 10, "gui/FlexGrid.h",
     [("gui/FlexGrid.h", None, "void Caption(unsigned text = 61217);\n")]),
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


def check_planted(edits):
    with tempfile.TemporaryDirectory() as root:
        write_tree(root, edits)
        return run_check(root)


class CheckLayersTest(unittest.TestCase):
    def test_tree_that_keeps_every_rule_passes(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root)
            code, out = run_check(root)
            self.assertEqual((code, out), (0, ""))

    def test_each_violation_fails_and_names_file_and_rule(self):
        # Each case runs cmake once; three at a time keep the test short without crowding the machine.
        with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
            results = list(pool.map(lambda case: check_planted(case[3]), CASES))
        for (name, rule, path, edits), (code, out) in zip(CASES, results):
            with self.subTest(name):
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
