// What every line dialog does alike, on both engines, each opened through the line registry as the
// contract editor opens it: "Löschen" hands no premium back, the dialog opens on its first field, a
// co-insured person who goes with his contract or line takes his person and address rows along unless
// somebody else still has them, a contract deleted meanwhile gets no row, and counts and years are never
// negative.
#include "kalvor/contracts/ContractCommands.h"
#include "kalvor/data/ContractLineTables.h"
#include "kalvor/data/KundenService.h"
#include "kalvor/data/VertragsdatenService.h"
#include "kalvor/personal/PersonalCommands.h"
#include "kalvor/shell/AppEvents.h"
#include "kalvor/shell/LineDetailDlg.h"

#include "fixtures/LineDialogsFixture.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <cstdlib>

#include <functional>
#include <map>
#include <set>
#include <string>

namespace {

using contractstest::LineDialogTest;

class LineDialogsTest : public LineDialogTest {
protected:
    void SetUp() override
    {
        LineDialogTest::SetUp();
        RegisterContractParts();
        RegisterPersonalParts();
    }

    // Runs the line's dialog on contract vtId and presses "Löschen" in it; what the editor reads back.
    SLineDetailsRequest RunLoeschen(int lineCode, int vtId, double* shownBefore = nullptr)
    {
        SLineDetailsRequest request = Request(lineCode, vtId, "K-1", "V-1");
        kvtest::WhenModal(
            [shownBefore](QWidget* modal) {
                if (shownBefore)
                    *shownBefore = static_cast<CLineDetailDlg*>(modal)->m_dBeitrag;
                kvtest::Ui(modal).Click("loeschen");
                EXPECT_FALSE(modal->isVisible());
            },
            "CLineDetailDlg");
        EXPECT_TRUE(linedialogs::Run(request));
        return request;
    }

    // The rows of contract vtId in all contract line tables together.
    int LineRows(int vtId)
    {
        int rows = 0;
        for (const SContractLineTable& line : kContractLineTables)
            rows += std::stoi(Count(std::string(line.table) + " WHERE iVtId = " + S(vtId)));
        return rows;
    }

    static std::string S(int value) { return std::to_string(value); }
    static std::string Describe(const QRect& rect)
    {
        return S(rect.width()) + "x" + S(rect.height()) + " at " + S(rect.x()) + "," + S(rect.y());
    }
};

TEST_P(LineDialogsTest, LoeschenHandsNoPremiumBack)
{
    const struct {
        int lineCode;
        const char* table;
        const char* key;
        const char* columns; // besides iVtId: a stored premium, for the lines that load theirs
        const char* values;
        bool premiumLine;    // legal expenses and breakdown cover hand nothing back
    } cases[] = {
        {1, "KFZ_Vertrag", "KfzId", ", Gesamtbeitrag", ", 40", true},
        {2, "Hausrat", "iHsId", "", "", true},
        {3, "Haftpflicht", "iHaId", ", GesamtBeitrag", ", 40", true},
        {4, "Rechtsschutz", "RsId", "", "", false},
        {5, "Wohngebaeude", "iWoId", "", "", true},
        {6, "Schutzbrief", "iShId", "", "", false},
        {7, "Leben", "iLbId", ", GesamtBeitrag", ", 40", true},
        {8, "Unfall", "iUfId", ", GesamtPraemie", ", 40", true},
        {9, "Krankheit", "iKrId", "", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const int vtId = 200 + c.lineCode;
        Insert(c.table, c.key, std::string("iVtId") + c.columns, S(vtId) + c.values);
        double shown = 0.0;
        const SLineDetailsRequest back = RunLoeschen(c.lineCode, vtId, &shown);
        EXPECT_EQ(Count(std::string(c.table) + " WHERE iVtId = " + S(vtId)), "0");
        if (c.premiumLine) {
            EXPECT_NE(shown, 0.0) << "the dialog showed a premium before";
            EXPECT_DOUBLE_EQ(back.premium, 0.0);
        } else {
            EXPECT_DOUBLE_EQ(back.premium, 99.5);
        }
    }
}

// The dialog opens on its first field, not on its buttons (the window need not be active for that).
TEST_P(LineDialogsTest, DialogOpensOnItsFirstField)
{
    const struct {
        int lineCode;
        const char* first;
    } cases[] = {
        {1, "Privat"},   {2, "vorVersJa"}, {3, "vorVersJa"}, {4, "vorVersicherungJa"}, {5, "vorVersJa"},
        {6, "standard"}, {7, "vorVersJa"}, {8, "vorVersJa"}, {9, "vonKrVPA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lineCode);
        SLineDetailsRequest request = Request(c.lineCode, 300 + c.lineCode, "K-1", "V-1");
        std::string focused;
        kvtest::WhenModal(
            [&c, &focused](QWidget* modal) {
                const auto name = [modal] {
                    const QWidget* focus = modal->focusWidget();
                    return focus ? focus->objectName().toStdString() : std::string("(none)");
                };
                QTest::qWaitFor([&] { return name() == c.first; });
                focused = name();
                kvtest::Ui(modal).Click("cancel");
            },
            "CLineDetailDlg");
        ASSERT_TRUE(linedialogs::Run(request));
        EXPECT_EQ(focused, c.first);
    }
}

// Whatever the screen, "OK", "Abbrechen" and "Löschen" lie inside its work area, and no scrolled part
// covers them. The tests run on the offscreen platform's screen and, through the test registration, on
// screens of 1280x800 and 1024x768 (the life dialog with a panel is taller than the smaller ones).
TEST_P(LineDialogsTest, ButtonsStayOnTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    if (const char* screen = std::getenv("KALVOR_TEST_SCREEN"))
        ASSERT_EQ(QString("%1x%2").arg(area.width()).arg(area.height()).toStdString(), screen);
    const struct {
        int lineCode;
        int lebenVariante;
    } cases[] = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {7, 2}, {7, 3}, {8, 1}, {9, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE("line " + S(c.lineCode) + ", kind " + S(c.lebenVariante));
        SLineDetailsRequest request = Request(c.lineCode, 300 + c.lineCode, "K-1", "V-1");
        request.lebenVariante = c.lebenVariante;
        bool ran = false;
        kvtest::WhenModal(
            [&](QWidget* modal) {
                ran = true;
                EXPECT_TRUE(area.contains(modal->frameGeometry()))
                    << Describe(modal->frameGeometry()) << " in " << Describe(area);
                for (const char* name : {"ok", "cancel", "loeschen"}) {
                    auto* button = kvtest::Child<QPushButton>(modal, name);
                    const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
                    EXPECT_TRUE(button->isVisible()) << name;
                    EXPECT_TRUE(area.contains(onScreen)) << name << ": " << Describe(onScreen);
                    EXPECT_EQ(button->visibleRegion(), QRegion(button->rect())) << name;
                }
                kvtest::Ui(modal).Click("cancel");
            },
            "CLineDetailDlg");
        ASSERT_TRUE(linedialogs::Run(request));
        EXPECT_TRUE(ran);
    }
}

// Every text a user reads in the window as a label of something: labels, buttons, group titles, tab titles
// and table headings, as a caption quotes them (no "&", no colon at the end).
std::set<std::string> TextsOnScreen(QWidget* window)
{
    std::set<std::string> texts;
    const auto add = [&texts](QString text) {
        text.remove(QLatin1Char('&'));
        text = text.trimmed();
        if (text.endsWith(QLatin1Char(':')))
            text = text.chopped(1).trimmed();
        if (!text.isEmpty())
            texts.insert(text.toStdString());
    };
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(window))
            continue;
        if (auto* label = qobject_cast<QLabel*>(widget))
            add(label->text());
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            add(button->text());
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            add(group->title());
        else if (auto* tabs = qobject_cast<QTabWidget*>(widget))
            for (int i = 0; i < tabs->count(); ++i)
                add(tabs->tabText(i));
        else if (auto* header = qobject_cast<QHeaderView*>(widget); header && header->model())
            for (int i = 0; i < header->count(); ++i)
                add(header->model()->headerData(i, header->orientation()).toString());
    }
    return texts;
}

// A conflict box names a field as the user finds it on the screen, and only one he sees: by a text the
// window shows (its label, the label of the figure a total stands under), a premium beside its inclusion
// with it, an answer "Ja" with its question, a field of a table with its row and column, a caption that
// repeats otherwise with its group, a field of an insured person's column with the person; and no two
// fields of a window alike, totals and fields the window exchanges itself included.
TEST_P(LineDialogsTest, EveryFieldIsNamedAsTheUserFindsItOnTheScreen)
{
    const struct {
        int lineCode;
        int lebenVariante;
    } lines[] = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {7, 2}, {7, 3}, {8, 1}, {9, 1}};
    // The captions a window gives where its labels alone would repeat or say nothing.
    const std::map<std::string, std::string> expected = {
        {"Wohngebaeude.GarageBeitrag", "Beitrag (freistehende Garagen und/ oder Carports)"},
        {"Wohngebaeude.PoolBeitrag", "Beitrag (Schwimmbecken)"},
        {"Wohngebaeude.ElementarBeitrag", "Beitrag (Elementarsch\u00E4den)"},
        {"Wohngebaeude.ZwischenBeitrag", "Gesamtbeitrag (Versicherungsschutz)"},
        {"Wohngebaeude.VorAblehnungJa", "Ja (Wurde bereits ein Antrag abgelehnt)"},
        {"Wohngebaeude.VorAnzahl", "Anzahl (Vorsch\u00E4den in den letzten 5 Jahren)"},
        {"Leben.ZuschlagGesell", "Gesellschaft (Hat der Versicherer Zuschl\u00E4ge gefordert)"},
        {"Krankheit.BeitragVPBArzt", "Beim Arzt (VP B, Beitrag in EUR)"},
        {"Krankheit.BisPfVPA", "VP A (Bei welcher Versicherungsgesellschaft besteht oder bestand eine Pflegeversicherung, bis)"},
        {"Wohngebaeude.GarageAnz", "Anzahl (freistehende Garagen und/ oder Carports)"},
        {"Hausrat.VorAblehnungJa", "Ja (Wurde bereits ein Antrag abgelehnt)"},
        {"Haftpflicht.VorHaftAnzahl", "Anzahl (Sind Sie bisher schon haftplichtig gemacht worden)"},
        {"Haftpflicht.FaDat", "Geburtstag (Familien\u00E4hnlich)"},
        {"Hausrat.KunstGlasBeitrag", "Jahres-Beitrag (k\u00FCnstlerisch bearbeitete Glasscheiben)"},
        {"Kapital.Beitrag", "Beitrag (Vertragsdaten)"},
        {"Risiko.Beitrag", "Beitrag (Vertragsdaten)"},
        {"Rente.Beitrag", "Beitrag (Vertragsdaten)"},
        {"Unfall.VorVersJa", "Ja (Gibt oder gab es eine Unfallversicherung)"},
        {"Unfall.DynamikJa", "Ja (Dynamik)"},
        {"Unfall.Person2", "Person (Spalte 2)"},
        {"Unfall.Bezug4", "Bezugsberechtigung (Person 4)"},
        {"Unfall.Tod2", "Todesfallsumme (Person 2)"},
        {"Unfall.Tod2Satz", "Todesfallsumme (Person 2, Einzelbetrag, Satz)"},
        {"Unfall.Invaliditaet3Euro", "Invalidit\u00E4tssumme (Person 3, Einzelbetrag, EUR)"},
        {"Unfall.iPgId1", "Progressionsstaffel (Person 1)"},
        {"Unfall.Summe1", "Summen (Person 1)"},
    };
    std::set<std::string> checked;
    for (const auto& line : lines) {
        SCOPED_TRACE("line " + S(line.lineCode) + ", kind " + S(line.lebenVariante));
        SLineDetailsRequest request = Request(line.lineCode, 300 + line.lineCode, "K-1", "V-1");
        request.lebenVariante = line.lebenVariante;
        kvtest::WhenModal(
            [&](QWidget* modal) {
                std::vector<CLineRecord*> records{static_cast<CLineDetailDlg*>(modal)};
                for (QWidget* child : modal->findChildren<QWidget*>())
                    if (auto* panel = dynamic_cast<CLineRecord*>(child))
                        records.push_back(panel);
                const std::set<std::string> onScreen = TextsOnScreen(modal);
                for (CLineRecord* record : records) {
                    // caption -> the column first named so; a total and a field the window exchanges
                    // itself (a list that stores a key) are named in a box too
                    std::map<std::string, std::string> named;
                    for (const SLineField& field : record->Fields().All()) {
                        const std::string key = std::string(record->TableName()) + "." + field.column;
                        const std::string caption = record->CaptionOf(field);
                        // The name as the screen shows it, before what places it ("Ja (Dynamik)"). A key
                        // written once with the new row and never by a save is in no conflict box.
                        const std::size_t place = caption.find(" (");
                        const std::string head = place == std::string::npos ? caption : caption.substr(0, place);
                        EXPECT_TRUE(onScreen.count(head) || onScreen.count(caption) || (field.inInsert && !field.control))
                            << key << " is named \"" << caption << "\", which the window shows nowhere";
                        if (const auto it = expected.find(key); it != expected.end()) {
                            EXPECT_EQ(caption, it->second) << key;
                            checked.insert(key);
                        }
                        if (field.control)
                            EXPECT_TRUE(field.control->isVisibleTo(modal)) << key << " is a field nobody sees";
                        const auto [other, first] = named.emplace(caption, key);
                        EXPECT_TRUE(first) << key << " and " << other->second << " are both \"" << caption << "\"";
                    }
                }
                kvtest::Ui(modal).Click("cancel");
            },
            "CLineDetailDlg");
        ASSERT_TRUE(linedialogs::Run(request));
    }
    EXPECT_EQ(checked.size(), expected.size());
}

// A co-insured person deleted with his contract, with the health or life line, or with the customer whose
// contract it is, takes his person and address rows along; a person who is also a customer stays, and so
// does his address.
TEST_P(LineDialogsTest, CoInsuredPersonsGoWithTheirContractUnlessSomebodyElseHasThem)
{
    const struct {
        const char* way;
        std::function<void(int vtId, int kdId)> remove;
    } ways[] = {
        {"contract deleted", [](int vtId, int) { EXPECT_EQ(CVertragsdatenService().Delete(vtId), kResultOk); }},
        {"health line deleted",
         [this](int vtId, int) {
             Insert("Krankheit", "iKrId", "iVtId", S(vtId));
             RunLoeschen(9, vtId);
         }},
        {"life line deleted",
         [this](int vtId, int) {
             Insert("Leben", "iLbId", "iVtId", S(vtId));
             RunLoeschen(7, vtId);
         }},
        {"customer deleted",
         [](int, int kdId) {
             CString unread;
             EXPECT_EQ(CKundenService().DeleteKunde(kdId, &unread), kResultOk) << unread.Str();
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        const int owner = Kunde({.person = Person("Otto", "Eigner")});
        const int vtId = Vertrag({.kunde = owner});
        const int ownAddress = Adresse("'Weg 1', 'D', '10115', 'Berlin'");
        const int alone = Person("Anna", "Allein", ownAddress);
        const int customerAddress = Adresse("'Markt 2', 'D', '20095', 'Hamburg'");
        const int customer = Person("Karl", "Kunde", customerAddress);
        Kunde({.person = customer});
        Insert("Mitversicherte", "iMtId", "iVtId, pid, id", S(vtId) + ", " + S(alone) + ", " + S(ownAddress));
        Insert("Mitversicherte", "iMtId", "iVtId, pid, id", S(vtId) + ", " + S(customer) + ", " + S(customerAddress));

        way.remove(vtId, owner);
        EXPECT_EQ(Count("Mitversicherte WHERE iVtId = " + S(vtId)), "0");
        EXPECT_EQ(Count("Persadr WHERE pid = " + S(alone)), "0");
        EXPECT_EQ(Count("Adressen WHERE id = " + S(ownAddress)), "0");
        EXPECT_EQ(Count("Persadr WHERE pid = " + S(customer)), "1");
        EXPECT_EQ(Count("Adressen WHERE id = " + S(customerAddress)), "1");
    }
}

// Another workstation deletes the contract while a line dialog of it is open, alone or with its customer
// (as the customer's delete takes his contracts): "OK" says which once its transaction has ended (others
// can write meanwhile), stores nothing of the line (for the life line not its panel's row either) and
// closes the dialog: no row is left that belongs to no contract. A customer gone closes his window too.
TEST_P(LineDialogsTest, ContractDeletedMeanwhileIsSaidAndNothingIsStored)
{
    const struct {
        const char* way;
        bool withCustomer;
        const char* box;
    } ways[] = {
        {"contract deleted", false, "hinweisBox: Der Vertrag wurde inzwischen gelöscht."},
        {"customer deleted with his contracts", true,
         "kundeGeloeschtBox: Dieser Kunde wurde inzwischen an einem anderen Arbeitsplatz gelöscht."},
    };
    for (const auto& way : ways) {
        for (int lineCode = 1; lineCode <= 9; ++lineCode) {
            SCOPED_TRACE(std::string(way.way) + " " + std::to_string(lineCode));
            const int kdId = Kunde({.person = Person("Otto", "Eigner")});
            const int vtId = Vertrag({.kunde = kdId});
            SLineDetailsRequest request = Request(lineCode, vtId, "K-1", "V-1");
            request.kdId = kdId;
            std::string box;
            std::string others;
            bool openAfterOk = true;
            QSignalSpy closing(&AppEvents(), &CAppEvents::KundeAnderswoGeloescht);
            kvtest::WhenModal(
                [&](QWidget* modal) {
                    ASSERT_TRUE(raw.Exec("DELETE FROM Vertragsdaten WHERE VtId = " + S(vtId)));
                    if (way.withCustomer)
                        ASSERT_TRUE(raw.Exec("DELETE FROM Kunden WHERE KdId = " + S(kdId)));
                    contractstest::AnswerBoxAskingOthers(raw, GetParam(), &box, &others);
                    kvtest::Ui(modal).Click("ok");
                    openAfterOk = modal->isVisible();
                },
                "CLineDetailDlg");
            ASSERT_TRUE(linedialogs::Run(request));
            EXPECT_EQ(box, way.box);
            EXPECT_EQ(others, "free");
            EXPECT_FALSE(openAfterOk);
            EXPECT_EQ(LineRows(vtId), 0);
            ASSERT_EQ(closing.count(), way.withCustomer ? 1 : 0) << "the customer's window closes with him";
            if (way.withCustomer)
                EXPECT_EQ(closing.at(0).at(0).toInt(), kdId);
        }
    }
}

// The row alone deleted elsewhere makes the next "OK" store it anew; when the contract went meanwhile too,
// that second "OK" stores nothing and closes.
TEST_P(LineDialogsTest, SecondOkAfterAGoneRowStoresNothingForAGoneContract)
{
    const int kdId = Kunde({.person = Person("Otto", "Eigner")});
    const int vtId = Vertrag({.kunde = kdId});
    Insert("Rechtsschutz", "RsId", "iVtId", S(vtId));
    SLineDetailsRequest request = Request(4, vtId, "K-1", "V-1");
    request.kdId = kdId;
    std::string first;
    std::string second;
    bool openAfterFirst = false;
    bool openAfterSecond = true;
    kvtest::WhenModal(
        [&](QWidget* modal) {
            ASSERT_TRUE(raw.Exec("DELETE FROM Rechtsschutz WHERE iVtId = " + S(vtId)));
            kvtest::Ui(modal).Type("laufzeit", "4").Leave("laufzeit");
            kvtest::AnswerBox(QMessageBox::Ok, &first);
            kvtest::Ui(modal).Click("ok");
            openAfterFirst = modal->isVisible();
            ASSERT_TRUE(raw.Exec("DELETE FROM Vertragsdaten WHERE VtId = " + S(vtId)));
            kvtest::AnswerBox(QMessageBox::Ok, &second);
            kvtest::Ui(modal).Click("ok");
            openAfterSecond = modal->isVisible();
        },
        "CLineDetailDlg");
    ASSERT_TRUE(linedialogs::Run(request));
    EXPECT_EQ(first, "tableErrorBox: Tabelle konnte nicht aktualisiert werden:\nTabelle: Rechtsschutz");
    EXPECT_TRUE(openAfterFirst);
    EXPECT_EQ(second, "hinweisBox: Der Vertrag wurde inzwischen gelöscht.");
    EXPECT_FALSE(openAfterSecond);
    EXPECT_EQ(LineRows(vtId), 0);
}

// Counts, end ages and durations are never negative: "OK" names the range, puts the focus on the field and
// stores nothing.
TEST_P(LineDialogsTest, NegativeCountsAndYearsAreRefused)
{
    const struct {
        int lineCode;
        const char* field;
        const char* typed;
        const char* message;
    } cases[] = {
        {3, "anzHund", "-2", "Feld \u201EAnzahl der Hunde\u201C:\nBitte geben Sie eine Zahl zwischen 0 und 9999999 ein."},
        {3, "vorAnzahl", "-1 Schaden", "Feld \u201EAnzahl\u201C:\nBitte geben Sie eine Zahl zwischen 0 und 9999999 ein."},
        {4, "laufzeit", "-3 Jahre", "Feld \u201ELaufzeit\u201C:\nBitte geben Sie eine Zahl zwischen 0 und 999 ein."},
        {7, "laufEnde", "-5", "Feld \u201EVertragslaufzeit\u201C:\nBitte geben Sie eine Zahl zwischen 0 und 999 ein."},
        {7, "beitragDauer", "-1", "Bitte geben Sie eine Zahl zwischen 0 und 999 ein."},
    };
    int vtId = 440;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        SLineDetailsRequest request = Request(c.lineCode, ++vtId, "K-1", "V-1");
        std::string box;
        std::string focus;
        bool open = false;
        kvtest::WhenModal(
            [&](QWidget* modal) {
                kvtest::Ui(modal).Type(c.field, c.typed);
                kvtest::AnswerBox(QMessageBox::Ok, &box);
                kvtest::Ui(modal).Click("ok");
                open = modal->isVisible();
                focus = modal->focusWidget() ? modal->focusWidget()->objectName().toStdString() : "(none)";
                kvtest::Ui(modal).Click("cancel");
            },
            "CLineDetailDlg");
        ASSERT_TRUE(linedialogs::Run(request));
        EXPECT_EQ(box, std::string("dataExchangeBox: ") + c.message);
        EXPECT_TRUE(open);
        EXPECT_EQ(focus, c.field);
        EXPECT_EQ(LineRows(vtId), 0);
    }
}

KALVOR_INSTANTIATE_ENGINES(LineDialogsTest);

} // namespace
