#pragma once
// The small parts the program's dialogs and pages make their forms of. Each widget gets the object name
// the tests find it by; a button never takes Return for itself (see KalvorDialog.h), so a Return that ends
// a field cannot press it.
#include <QMessageBox>
#include <QComboBox>
#include <QString>
#include <QStringList>

#include <cstddef>

class CDateField;
class QColor;
class QIcon;
class CNumberEdit;
class CPasswordEdit;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

QLineEdit* NewEdit(QWidget* parent, const char* name);
// Widens edit, where it is narrower, so that text is shown whole in it (a name or product the window
// fills in, which the user would otherwise read cut to its last letters).
void WidenToShow(QLineEdit* edit, const QString& text);
CPasswordEdit* NewPasswordEdit(QWidget* parent, const char* name);
QPushButton* NewButton(QWidget* parent, const QString& text, const char* name);
// A button of a plain dialog: unlike the form dialogs' buttons, Return presses it while it has the focus.
QPushButton* NewDialogButton(QWidget* parent, const QString& text, const char* name);
QCheckBox* NewCheck(QWidget* parent, const QString& text, const QString& name);
// An amount field, its figures to the right.
CNumberEdit* NewAmount(QWidget* parent, const char* name);
CDateField* NewDateField(QWidget* parent, const QString& name);

// The caption the title bar shows for window: a top-level window's title with " — " and the program's
// display name after it (the toolkit adds them on the desktop), an MDI child's title as it is.
QString ShownCaption(const QWidget* window);
// The width a window needs to show that caption whole in the title bar, in the title bar's font, beside
// the window icon and the title bar's buttons.
int CaptionWidth(const QWidget* window);
// Keeps window at least as wide as its caption needs, but never wider than its screen's work area.
void KeepCaptionWhole(QWidget* window);

// A program's own window icon: a coloured tile with a white letter.
QIcon LetterIcon(QChar letter, const QColor& tile);

// A caption; with a buddy its mnemonic moves the focus to that field.
QLabel* NewLabel(QWidget* parent, const QString& text, QWidget* buddy = nullptr);

// A label whose text the dialog changes or shows and hides, so the tests read it by name.
QLabel* NewNamedLabel(QWidget* parent, const QString& text, const char* name);

// A selection list that shows twelve entries before it scrolls.
template <class Combo>
Combo* NewCombo(QWidget* parent, const char* name)
{
    auto* combo = new Combo(parent);
    combo->setObjectName(name);
    combo->setMaxVisibleItems(12);
    return combo;
}

// A list of fixed entries in the order given, nothing chosen yet.
QComboBox* NewChoiceList(QWidget* parent, const char* name, const QStringList& entries);
template <std::size_t N>
QComboBox* NewChoiceList(QWidget* parent, const char* name, const char* const (&entries)[N])
{
    QStringList texts;
    for (const char* entry : entries)
        texts.append(QString::fromUtf8(entry));
    return NewChoiceList(parent, name, texts);
}

// A message box under the program's title; the button pressed (QMessageBox::StandardButton).
int Ask(QWidget* parent, const char* objectName, QMessageBox::Icon icon, const QString& text,
        QMessageBox::StandardButtons buttons);

// A question with the buttons "Ja" and "Nein"; true for "Ja". defaultButton (QMessageBox::No for a
// question whose "Ja" destroys something) answers Return; NoButton leaves the choice to the style.
bool AskJaNein(QWidget* parent, const char* objectName, const QString& caption, const QString& text,
               QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// A notice with an OK button under caption.
void ShowNotice(QWidget* parent, const char* objectName, QMessageBox::Icon icon, const QString& caption,
                const QString& text);
