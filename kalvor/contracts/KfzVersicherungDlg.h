#pragma once
// CKfzVersicherungDlg: the motor line's details ("KFZ-Versicherung", line code 1), one row of
// KFZ_Vertrag per contract: the tariff features, the classification taken over from the previous
// insurer, the covers motor liability, full comprehensive, partial comprehensive and motor accident with
// one premium each, and their total, which goes back to the contract editor as its net premium.
//
// The row logic is the line frame's (LineDetailDlg.h). The columns are read in three groups (a failed
// third one is reported as "Teil 4") and written in three update statements; the vehicle columns of the
// same row belong to the vehicle dialog (FahrzeugdatenDlg.h), which "Fahrzeugdaten" opens and which
// this dialog never reads or writes.
//
// The covers' handlers are KfzVersicherungRules.h; the total follows every handler that changes a
// premium, and a total typed over stands until then. Object names: the column names of the fields
// ("Beitrag1", "Vollkasko", "Wegfahrsperre" ...), "fahrzeugdaten" for the button.
#include "kalvor/domain/KfzVersicherungRules.h"
#include "kalvor/domain/KfzVertrag.h"
#include "kalvor/shell/LineDetailDlg.h"

#include <QStringList>

class CDateField;
class CNumberEdit;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class CKfzVersicherungDlg : public CLineDetailDlg {
    Q_OBJECT
public:
    explicit CKfzVersicherungDlg(QWidget* parent = nullptr);

    // The values the dialog keeps (the total is the frame's premium, m_dBeitrag).
    SKfzVertrag m_v;

    void LoadKfzVertrag();
    short DeleteKfzVertrag();
    // The total of the four premiums into the premium field.
    void CalcGesamtbeitrag();
    // Opens the vehicle data of the row; a row not stored yet is saved first.
    void OnFahrzeugdaten();

protected:
    void LoadLine() override { LoadKfzVertrag(); }
    short DeleteLine() override { return DeleteKfzVertrag(); }
    void AfterLoad() override;
    void OnOK() override;

private:
    // Runs a handler of the covers on the values and lets the total follow when it must.
    void Handle(EKfzHandler handler);
    // A field of the current groups: its control (named after the column) and its entry in the field
    // table.
    QCheckBox* Check(const char* column, const QString& text, int& member);
    QLineEdit* Text(const char* column, std::string& member, int maxLength = 10);
    QLineEdit* IntText(const char* column, std::string& member);
    CNumberEdit* Amount(const char* column, double& member);
    QComboBox* Choice(const char* column, std::string& member, QStringList entries);
    CDateField* Date(const char* column, COleDateTime& member);
    static void NarrowTo(QLineEdit* edit, int characters);

    QPushButton* m_fahrzeugdaten = nullptr;
};
