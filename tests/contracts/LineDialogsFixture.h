#pragma once
// The contract line dialogs on the prepared database of either engine, with a user logged in: rows are
// prepared and read back through raw; dialogs are shown and driven as a user does.
#include "kalvor/shell/LineDialogs.h"

#include "fixtures/GuiTest.h"
#include "fixtures/LoggedInTest.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <string>

namespace contractstest {

// What another workstation finds at this moment (asked while a box of the program is up): "free" when
// the program holds no transaction open, so that others can write; else what stands in the way.
inline std::string OtherWorkstation(kvtest::RawConnection& raw, kvtest::Engine engine)
{
    if (engine == kvtest::Engine::PostgreSQL) {
        const std::string open = raw.Scalar("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = "
                                            "current_database() AND state LIKE 'idle in transaction%'");
        return open == "0" ? "free" : open + " open transaction(s)";
    }
    return raw.Exec("INSERT INTO Adressen (Ort) VALUES ('andere Station')") ? "free" : raw.LastError();
}

// Answers the next message box with OK after asking another workstation: *box gets "object name: text",
// *others what OtherWorkstation found while the box was up.
inline void AnswerBoxAskingOthers(kvtest::RawConnection& raw, kvtest::Engine engine, std::string* box,
                                  std::string* others)
{
    kvtest::WhenModal(
        [&raw, engine, box, others](QWidget* modal) {
            *others = OtherWorkstation(raw, engine);
            auto* shown = static_cast<QMessageBox*>(modal);
            *box = shown->objectName().toStdString() + ": " + shown->text().toStdString();
            shown->button(QMessageBox::Ok)->click();
        },
        "QMessageBox");
}

class LineDialogTest : public kvtest::LoggedInTest {
protected:
    // The request the contract editor hands over.
    static SLineDetailsRequest Request(int lineCode, int vtId, const char* kundennr, const char* versnummer)
    {
        SLineDetailsRequest request;
        request.lineCode = lineCode;
        request.vtId = vtId;
        request.kdId = 1;
        request.kundennr = kundennr;
        request.versnummer = versnummer;
        request.premium = 99.5;
        return request;
    }

    template <class Dialog>
    static void Open(Dialog& dialog, const SLineDetailsRequest& request)
    {
        dialog.FromRequest(request);
        kvtest::ShowActive(&dialog);
    }

    static QLineEdit* Edit(QWidget* dialog, const char* name) { return kvtest::Child<QLineEdit>(dialog, name); }
    static std::string Text(QWidget* dialog, const char* name) { return Edit(dialog, name)->text().toStdString(); }
    static bool Checked(QWidget* dialog, const char* name)
    {
        return kvtest::Child<QAbstractButton>(dialog, name)->isChecked();
    }
    static void Click(QWidget* dialog, const char* name) { kvtest::Child<QAbstractButton>(dialog, name)->click(); }

    // Types into the field and leaves it with Tab for the next control.
    static void Type(QWidget* dialog, const char* field, const QString& text)
    {
        QCoreApplication::processEvents();
        kvtest::ReplaceText(Edit(dialog, field), text);
        Leave(dialog, field);
    }
    // Moves the focus into the field and out again without typing.
    static void Leave(QWidget* dialog, const char* field)
    {
        kvtest::LeaveField(Edit(dialog, field), kvtest::Child<QWidget>(dialog, "ok"));
    }

    std::string Stored(const std::string& table, const std::string& columns, int vtId)
    {
        return Row("SELECT " + columns + " FROM " + table + " WHERE iVtId = " + std::to_string(vtId));
    }
};

} // namespace contractstest
