#pragma once
// CVertragsverwaltungDlg "Vertragsverwaltung": a customer's document folder as a tree (COrdnerTreeCtrl).
// The user copies files in ("Hinzufügen"), opens a file with the desktop's programs ("Öffnen...") or
// prints it ("Drucken...": an RTF file laid out by the program on the default printer, an office document
// refused, as only its own program can print it, anything else through the print system), makes and
// deletes folders and files ("Ordner erstellen...", "Löschen") and starts the scan program of the settings ("Scannen"), after whose end the tree is read again. Every
// path it touches lies inside the start folder.
//
// While the scan program runs, "Hinzufügen", "Scannen", "Ordner erstellen..." and the tree are disabled;
// a timer looks every 200 ms whether it has ended. Closing the dialog leaves the scan program running.
//
// Object names: the dialog "VertragsverwaltungDlg"; "startordner", "ordnerTree", the buttons
// "hinzufuegen", "oeffnen", "loeschen", "drucken", "ordnerErstellen", "scannen", "ok"; the file choice
// "dateienAuswaehlen" (a file dialog of its own, not the desktop's). Message boxes: "dateiVorhandenBox", "nichtHinzugefuegtBox", "nichtGeoeffnetBox",
// "nichtGedrucktBox", "ordnerFehlerBox", "loeschenBox", "loeschFehlerBox", "scanFehlerBox".
#include "gui/KalvorDialog.h"

#include "platform/CString.h"

#include <QStringList>

#include <memory>

class COrdnerTreeCtrl;
class IWatchedProcess;
class QLineEdit;
class QPushButton;
class QTimer;

class CVertragsverwaltungDlg : public CKalvorDialog {
    Q_OBJECT
public:
    // How often the running scan program is asked whether it has ended.
    static constexpr int kScanPollMs = 200;

    explicit CVertragsverwaltungDlg(QWidget* parent = nullptr);
    ~CVertragsverwaltungDlg() override;

    // Given before the dialog runs: the full path of the customer's folder.
    CString m_strStartordner;

    int DoModal();
    bool IsScanning() const { return m_scan != nullptr; }

protected:
    void OnInitDialog() override;
    // The files the user chooses to add ("Dateien auswählen"); empty when he cancels.
    virtual QStringList ChooseFiles();

private:
    void OnSelChanged();
    void OnOeffnen();
    void OnDrucken();
    void OnHinzufuegen();
    void OnOrdnerErstellen();
    void OnLoeschen();
    void OnScannen();
    void OnScanTimer();
    void Refill();
    void EnableScanControls(bool enable);

    QLineEdit* m_startordner;
    COrdnerTreeCtrl* m_tree;
    QPushButton* m_hinzufuegen;
    QPushButton* m_oeffnen;
    QPushButton* m_loeschen;
    QPushButton* m_drucken;
    QPushButton* m_ordnerErstellen;
    QPushButton* m_scannen;
    QTimer* m_scanTimer;
    std::unique_ptr<IWatchedProcess> m_scan;
};
