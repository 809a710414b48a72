#pragma once
// The customer window on a prepared database of either engine: a main frame with the customer documents
// registered and a customer list that records what the frame passes on, opening by key or as a new
// customer, typing into the customer data page, choosing tabs, closing, and the rows of the tables the
// window writes, read through the test's own connection.
#include "gui/DateField.h"
#include "kalvor/customers/KalvorDoc.h"
#include "kalvor/customers/KalvorView.h"
#include "kalvor/customers/KundenTabCtrl.h"
#include "kalvor/shell/MainFrame.h"

#include "customers/CustomerNumbersFixture.h"
#include "fixtures/GuiTest.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace customerstest {

// The customer list as the frame sees it: records the unmarked customers and the refills.
class RecordingKundenliste : public QWidget, public IKundenliste {
public:
    void UnmarkKunde(const CString& vorname, const CString& nachname, const CString& kdIdText) override
    {
        unmarked.push_back(nachname.Str() + ", " + vorname.Str() + " " + kdIdText.Str());
    }
    void DeleteKunde(int) override {}
    void RefreshList() override { ++refills; }

    std::vector<std::string> unmarked;
    int refills = 0;
};

class CustomerWindowTest : public NumbersTest {
protected:
    void SetUp() override
    {
        NumbersTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        frame = std::make_unique<CMainFrame>();
        list = new RecordingKundenliste;
        frame->SetKundenlisteWidget(list);
        RegisterCustomerDocuments(*frame);
        frame->show();
        QApplication::setActiveWindow(frame.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }

    void TearDown() override
    {
        if (frame) {
            // Whatever a test left open goes without asking.
            for (CDocument* document : frame->OpenDocuments())
                if (QMdiSubWindow* window = document->GetFrame())
                    window->removeEventFilter(document);
            frame.reset();
            ProcessDeletes();
        }
        NumbersTest::TearDown();
    }

    static void ProcessDeletes()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    CKalvorDoc* OpenNew()
    {
        frame->OnFileNew();
        const std::vector<CDocument*> open = frame->OpenDocuments();
        return open.empty() ? nullptr : qobject_cast<CKalvorDoc*>(open.back());
    }

    CKalvorDoc* Open(int kdId, const char* vorname, const char* nachname, int pid, int agId = 0, int anId = 0)
    {
        return qobject_cast<CKalvorDoc*>(
            CMainFrame::OpenDocumentByKey(CustomerDocumentPath(kdId, vorname, nachname, agId, anId, pid)));
    }

    // Closes the window as its close button does; false when the window stayed open.
    bool Close(CKalvorDoc* document)
    {
        QPointer<QMdiSubWindow> window = document->GetFrame();
        window->close();
        ProcessDeletes();
        return window.isNull();
    }

    static CKundenTabCtrl* Tabs(CKalvorDoc* document) { return document->GetView()->GetTabCtrl(); }
    static void ChooseTab(CKalvorDoc* document, int tab) { Tabs(document)->TabBar()->setCurrentIndex(tab); }
    static int ChosenTab(CKalvorDoc* document) { return Tabs(document)->TabBar()->currentIndex(); }

    // The customer data page's window; null (and a failure) when it is not shown.
    static QWidget* DataPage(CKalvorDoc* document)
    {
        return kvtest::Child<QWidget>(document->GetView(), "KundendatenPage");
    }

    static QLineEdit* Edit(CKalvorDoc* document, const char* name)
    {
        return kvtest::Child<QLineEdit>(DataPage(document), name);
    }
    static QComboBox* Combo(CKalvorDoc* document, const char* name)
    {
        return kvtest::Child<QComboBox>(DataPage(document), name);
    }
    static QString Text(CKalvorDoc* document, const char* name) { return Edit(document, name)->text(); }

    // Replaces the field's text as a user does: select all, type (or delete), drop an unasked completion,
    // and leave the field.
    static void Type(CKalvorDoc* document, const char* name, const QString& text)
    {
        QLineEdit* edit = Edit(document, name);
        kvtest::ReplaceText(edit, text);
        kvtest::LeaveField(edit, Edit(document, edit == Edit(document, "beruf") ? "kundennummer" : "beruf"));
    }

    static void Choose(CKalvorDoc* document, const char* name, const QString& entry)
    {
        QComboBox* combo = Combo(document, name);
        const int index = combo->findText(entry);
        ASSERT_GE(index, 0) << name << ": " << entry.toStdString();
        combo->setCurrentIndex(index);
    }

    // Answers the next message boxes, one button each in turn, and records each box as "name: text".
    void AnswerBoxes(std::vector<QMessageBox::StandardButton> buttons, std::vector<std::string>* seen)
    {
        if (buttons.empty())
            return;
        kvtest::WhenModal(
            [this, buttons, seen](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                seen->push_back(box->objectName().toStdString() + ": " + box->text().toStdString());
                AnswerBoxes(std::vector<QMessageBox::StandardButton>(buttons.begin() + 1, buttons.end()), seen);
                box->button(buttons.front())->click();
            },
            "QMessageBox");
    }

    // Every row of the tables that the customer window writes, all columns, in key order.
    std::string Tables()
    {
        std::string text;
        for (const char* query : {"SELECT * FROM Kunden ORDER BY KdId", "SELECT * FROM Persadr ORDER BY pid",
                                  "SELECT * FROM Adressen ORDER BY id", "SELECT * FROM Sys_Kundennummer"}) {
            text += std::string(query) + "\n";
            for (const auto& row : raw.Query(query)) {
                for (const std::string& value : row)
                    text += value + "|";
                text += "\n";
            }
        }
        return text;
    }

    // A customer with person and address; the customer's key and the person's in *pid.
    int Customer(const char* vorname, const char* nachname, const std::string& number, int adresseId, int* pid,
                 const std::string& columns = "", const std::string& values = "")
    {
        *pid = Person(vorname, nachname, adresseId);
        return Insert("Kunden", "KdId", "pid, Kundennr" + (columns.empty() ? "" : ", " + columns),
                      std::to_string(*pid) + ", " + SqlLiteral(number) + (values.empty() ? "" : ", " + values));
    }

    std::string Kunde(int kdId, const std::string& columns)
    {
        return Row("SELECT " + columns + " FROM Kunden WHERE KdId = " + std::to_string(kdId));
    }

    std::unique_ptr<CMainFrame> frame;
    RecordingKundenliste* list = nullptr;
};

} // namespace customerstest
