#pragma once
// CFahrzeugdatenDlg: the insured vehicle ("Fahrzeugdaten"): kind, maker, type and key numbers, power
// and displacement, identification number, plate and registration dates, keeper, mileage. These are
// columns of the motor row (KFZ_Vertrag) that the motor dialog (KfzVersicherungDlg.h) opens it for; it
// never creates or deletes the row and writes no column of the motor dialog's.
//
// It loads the row by its key and on "OK" writes the columns that changed, in one transaction; a failed
// save keeps it open with what was typed; a motor row that another workstation deleted meanwhile is
// reported (61221) and nothing is stored. "Löschen" empties the vehicle data (both dates become
// 01.01.1930) and stores that; the row stays. Without a row key (nothing stored to belong to) it reads
// and writes nothing and "OK" and "Löschen" are disabled.
//
// Object names: the column names of the fields ("FahrzArt", "KW", "Erstzulassung" ...), "kundennr",
// "versnummer", "ok", "cancel", "loeschen".
#include "gui/KalvorDialog.h"
#include "kalvor/shell/LineRecord.h"
#include "platform/OleDateTime.h"

#include <QString>

#include <optional>

class CDataExchange;
class CDateField;
class QComboBox;
class QLineEdit;
class QPushButton;

class CFahrzeugdatenDlg : public CKalvorDialog {
    Q_OBJECT
public:
    explicit CFahrzeugdatenDlg(QWidget* parent = nullptr);

    int DoModal() { return exec(); }

    // Set by the motor dialog: its row (none while the motor row is not stored), the contract, its
    // customer (a save that finds him deleted says so, and his window closes) and the numbers it shows.
    std::optional<int> m_kfzId;
    int m_nVtId = -1;
    int m_nKdId = -1;
    QString m_strKundennr;
    QString m_strVersnummer;

    QString m_strFahrzArt;
    QString m_strHersteller;
    QString m_strSchluessel;
    QString m_strFzeugTyp;
    QString m_strSchluesselNr;
    QString m_strKW; // whole numbers, not negative; empty is NULL
    QString m_strPS;
    QString m_strCcm;
    COleDateTime m_Erstzulassung;
    QString m_strIdenNr;
    QString m_strKennzAkt;
    int m_bSaison = 0;
    QString m_strAbwHalter;
    COleDateTime m_ZulDatum;
    QString m_strKilometerAkt;
    QString m_strFahrleistung;
    QString m_strAlterkl;

    void LoadFahrzeugdaten();
    // Shows the row as loaded and takes what the controls give back as what the user has not changed.
    void ShowLoadedRow();
    bool SaveFahrzeugdaten();
    void ClearFahrzeugdaten();
    void OnLoeschen();

    // Controls to members (with the checks and their messages) or back; false when a field failed.
    bool UpdateData(bool save = true);

protected:
    void OnInitDialog() override;
    void OnOK();

private:
    void DoDataExchange(CDataExchange& dx);

    CLineRecord m_record;
    QLineEdit* m_kundennr;
    QLineEdit* m_versnummer;
    QComboBox* m_fahrzArt;
    CDateField* m_erstzulassung;
    CDateField* m_zulDatum;
    QLineEdit* m_numbers[4];
    QPushButton* m_ok;
    QPushButton* m_loeschen;
    COleDateTime m_shownZulDatum; // as loaded
};
