#pragma once
// The exchange between a form's controls and the members of its window, in both directions, with the
// checks of typed numbers, dates and times. A window runs one pass over its fields:
//
//     CDataExchange dx(this, /*save*/ true);
//     DDX_Check(dx, m_para21, m_bPara21);
//     DDX_Amount(dx, m_beitrag, m_dBeitrag, 0, 9999999);
//     if (dx.Failed()) return;       // the message was shown, the focus is on the field
//
// Showing (save false) fills the controls from the members and never fails. Taking (save true) checks
// each field: the first one that fails shows its message in a box under the program's title (object
// name "dataExchangeBox"), gets the focus with its text selected, and every later exchange of the pass
// does nothing, so the members after it keep their values. The window stays open; nothing is written.
//
// Amounts are shown and typed with a decimal comma and grouping points ("1.234,50", platform/Amount.h);
// a point that groups no thousands ("1.5") is refused, never read as a decimal point. An empty amount
// field is 0. Whole numbers are shown without grouping and typed with or without it ("120.000"). Dates
// live in CDateField (empty: a null date); times in a plain edit as "hh:mm:ss" (a date before the time is
// accepted and only the time of day kept; empty: a null time).
#include "platform/OleDateTime.h"

#include <QString>

#include <functional>

class CDateField;
class QAbstractButton;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

class CDataExchange {
public:
    // quiet: a taking pass that reports nothing and goes on past a failing field, which keeps its member
    // (for reading back what a window has just shown).
    // A pass in a window that has begun to close (IsClosing) does nothing and counts as failed, unreported:
    // its fields may be gone, and what OK keeps was taken before the window began to close.
    CDataExchange(QWidget* owner, bool saveAndValidate, bool quiet = false);

    // True: controls to members (with checks); false: members to controls.
    bool Saving() const { return m_bSaveAndValidate; }
    // True once a field has failed its check (or the window is closing); the pass does nothing more.
    bool Failed() const { return m_failed || m_closing; }
    // Whether an exchange is still to be done: showing, or taking without a failure so far.
    bool Active() const { return !m_closing && (!m_failed || m_quiet); }

    // Reports a field that failed its check (only the first of a pass): the message box, then the
    // focus on the field with its text selected.
    void Fail(QWidget* control, const QString& message);

private:
    QWidget* m_owner;
    bool m_bSaveAndValidate;
    bool m_quiet;
    bool m_closing;
    bool m_failed = false;
};

// The messages of the checks.
QString NumberMessage();                            // "Bitte geben Sie eine Zahl ein."
QString WholeNumberMessage();                       // "Bitte geben Sie eine ganze Zahl ein."
QString RangeMessage(double min, double max);       // "Bitte geben Sie eine Zahl zwischen 0 und 9999999 ein."
// The same with a first line naming the field by its caption ("Feld „Beitrag“:"), so that a box raised
// while the user is elsewhere (a computed value, "OK") still says which field it means; without a caption
// (no label names the field) the sentence alone. Every range box of a field uses this form.
QString RangeMessage(const QWidget* field, double min, double max);
// Any message of a field's check in that form: the field's caption as first line, when it has one.
QString FieldMessage(const QWidget* field, const QString& message);
// The caption of a field: the text of the label whose buddy it is (its mnemonic and a closing colon
// left out), else its accessible name; empty when it has neither.
QString FieldCaption(const QWidget* field);
QString DateMessage();                              // "Bitte geben Sie ein gültiges Datum ein (TT.MM.JJJJ)."
QString DateRangeMessage(const COleDateTime& min, const COleDateTime& max); // "... zwischen 01.01.1900 und ..."
QString TimeMessage();                              // "Bitte geben Sie eine gültige Uhrzeit ein (hh:mm:ss)."

// A check box as 0 (clear) or 1 (set).
void DDX_Check(CDataExchange& dx, QAbstractButton* box, int& value);
// A text as typed (no trimming).
void DDX_Text(CDataExchange& dx, QLineEdit* edit, QString& value);
void DDX_Text(CDataExchange& dx, QPlainTextEdit* edit, QString& value);
// A whole number; taking: the text must be one (blanks around it and grouping points allowed), else the
// whole-number message (the fraction message for "1,5", the point's message for "1.5").
void DDX_Int(CDataExchange& dx, QLineEdit* edit, int& value);
// A whole number kept as its text (IntTextValue gives the number): taking refuses a number with a
// fraction or a misplaced point, which would be cut to its leading digits; any other text is taken as
// typed.
void DDX_IntText(CDataExchange& dx, QLineEdit* edit, QString& value);
// An amount; taking: not a number gives the number message (the point's message for "1.5"), naming the
// field as the range message does; with checkRange a value outside min..max gives the range message. An empty field is 0 (then checked like 0).
void DDX_Amount(CDataExchange& dx, QLineEdit* edit, double& value, double min = 0.0, double max = 9999999.0,
                bool checkRange = true, int precision = 2);
// A fixed choice list. Showing: the first entry that begins with value (case-free), no entry when value is
// empty or none begins with it. Taking: the text of the chosen entry, "" when none is chosen.
void DDX_Choice(CDataExchange& dx, QComboBox* list, QString& value);
// A date; a null date shows empty, an empty field gives a null date; a text that is no date fails, and so
// does a date before min or after max when they are given.
void DDX_Date(CDataExchange& dx, CDateField* field, COleDateTime& value, const COleDateTime* min = nullptr,
              const COleDateTime* max = nullptr);
// A time of day, shown "hh:mm:ss"; taken as 30.12.1899 at that time, a null time when the field is empty.
void DDX_Time(CDataExchange& dx, QLineEdit* edit, COleDateTime& value);

// The amount as a field shows it (FormatAmount): AmountText(1234.5) gives "1.234,50".
QString AmountText(double value, int precision = 2);
// A typed amount (ReadAmount): "1.234,5", blanks around it; false for anything else (an empty text too).
bool ParseAmount(const QString& text, double* value);
// The whole number that a text begins with (after leading blanks, with an optional sign), 0 when it begins
// with no digit: "3 Jahre" gives 3, "abc" and "" give 0.
int LeadingNumber(const QString& text);
// The number a whole-number text stands for: the whole number it is ("120.000" gives 120000), else the
// one it begins with (LeadingNumber: "3 Jahre" gives 3).
int IntTextValue(const QString& text);
// A typed time of day "h:mm[:ss]", optionally after a date "d.m.yyyy ": 30.12.1899 at that time; status
// invalid for anything else, null for an empty text.
COleDateTime ParseTimeOfDay(const QString& text);

// Runs handler each time the edit loses the focus to another control of its window (Tab, a click), also
// when nothing was typed. The focus leaving with the window (another window or a message box comes to the
// front, a popup opens) is no leave: the field gets it back unchanged. Nor is the focus leaving a window
// that is hidden, closing (IsWindowOpen) or being destroyed, nor an edit that is being destroyed: the
// handler would work on a window that is gone. The focus going to the dialog's cancel button is no leave
// until it moves on from there to another control of the open window (see KalvorDialog.h): cancelling
// runs no handler. The filter lives as long as the edit.
void OnLeave(QWidget* edit, std::function<void()> handler);
