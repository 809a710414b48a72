#pragma once
// CVorlagenDlg: "VORLAGEN", one row of the letter-template register: the template's file name without
// its extension, its folder and a description. A new row (BrId below 1) starts in the template folder.
// OK stores the values in the row and in every row for the same file, or adds the row (BrId is its key
// then); a failed store keeps the dialog open, and so does a file name that is not one plain name (empty,
// ".", "..", or holding "/"), which would reach outside the folders the name is joined to.
//
// Object names: "VorlagenDlg"; the edits "datName", "path", "beschreibung"; the buttons "ok", "abbrechen";
// the message box "dateinameBox".
#include "gui/KalvorDialog.h"
#include "kalvor/documents/SelBrief.h"

#include "platform/CString.h"

class QLineEdit;

class CVorlagenDlg : public CKalvorDialog {
    Q_OBJECT
public:
    explicit CVorlagenDlg(QWidget* parent = nullptr);

    int DoModal() { return exec(); }

    // Given by the caller.
    CString m_strVorlagenPfad;
    int m_nBrId = -1;
    // The row's values.
    CString m_strDatName;
    CString m_strPath;
    CString m_strBeschreibung;

protected:
    void OnInitDialog() override;
    void accept() override;

private:
    void UpdateData(bool save);

    QLineEdit* m_datName;
    QLineEdit* m_path;
    QLineEdit* m_beschreibung;
    CSelBrief m_selBrief;
};
