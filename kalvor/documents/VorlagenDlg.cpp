/*
 * Edits one letter-template row through three text fields, with the public members as the exchange
 * between caller, database and screen. OnInitDialog fills the members, from the row if there is
 * one, and UpdateData(false) shows them. On OK, accept reads the fields back with
 * UpdateData(true), checks the name and hands the members to SaveVorlage. The caller sets m_nBrId
 * and m_strVorlagenPfad before the dialog runs, because OnInitDialog decides by them what to load.
 */
#include "kalvor/documents/VorlagenDlg.h"

#include "gui/DialogParts.h"
#include "gui/QtText.h"
#include "platform/FileName.h"
#include "kalvor/shell/TableErrorBox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr const char* kVorlagenTable = "Sys_BriefVorlagen";

} // namespace

CVorlagenDlg::CVorlagenDlg(QWidget* parent)
    : CKalvorDialog(parent)
    , m_datName(new QLineEdit(this))
    , m_path(new QLineEdit(this))
    , m_beschreibung(new QLineEdit(this))
{
    setObjectName("VorlagenDlg");
    setWindowTitle(QStringLiteral("VORLAGEN"));
    m_datName->setObjectName("datName");
    m_path->setObjectName("path");
    m_beschreibung->setObjectName("beschreibung");
    // The limit also holds for text set by the program: QLineEdit cuts it to 255 characters.
    for (QLineEdit* edit : {m_datName, m_path, m_beschreibung})
        edit->setMaxLength(255);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* abbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    ok->setObjectName("ok");
    abbrechen->setObjectName("abbrechen");
    connect(ok, &QPushButton::clicked, this, &CVorlagenDlg::accept);
    // Cancel skips accept, so the fields are not read; the members may still hold what an earlier
    // refused OK took from them.
    connect(abbrechen, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Dateiname"), m_datName);
    form->addRow(QStringLiteral("Pfad"), m_path);
    form->addRow(QStringLiteral("Dateibeschreibung"), m_beschreibung);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(abbrechen);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(520, 150);
}

void CVorlagenDlg::OnInitDialog()
{
    // Only the path is preset here: a name or description the caller has set is shown as it is.
    if (m_nBrId < 1) {
        m_strPath = m_strVorlagenPfad;
    } else {
        SBriefvorlage vorlage;
        bool found = false;
        if (!Succeeded(m_selBrief.GetVorlage(m_nBrId, &vorlage, &found)))
            ShowReadError(this, kVorlagenTable);
        // After a failed read or for a missing row the members keep their values, and the dialog
        // still opens.
        if (found) {
            m_strDatName = CString(vorlage.datName);
            // A row without a folder shows the template folder, which OK then stores as its path.
            m_strPath = vorlage.path.empty() ? m_strVorlagenPfad : CString(vorlage.path);
            m_strBeschreibung = CString(vorlage.beschreibung);
        }
    }
    UpdateData(false);
}

void CVorlagenDlg::UpdateData(bool save)
{
    if (save) {
        m_strDatName = ToCString(m_datName->text());
        m_strPath = ToCString(m_path->text());
        m_strBeschreibung = ToCString(m_beschreibung->text());
    } else {
        m_datName->setText(ToQ(m_strDatName));
        m_path->setText(ToQ(m_strPath));
        m_beschreibung->setText(ToQ(m_strBeschreibung));
    }
}

void CVorlagenDlg::accept()
{
    // Must come first: the check and the store below use the members, not the fields.
    UpdateData(true);
    // The name becomes a file name inside the template folder and the letters' folder.
    if (!IsSingleFileName(m_strDatName.Str())) {
        ShowNotice(this, "dateinameBox", QMessageBox::Warning, windowTitle(),
                   QStringLiteral("Der Dateiname \"%1\" ist kein einfacher Dateiname: er darf keinen \"/\" "
                                  "enthalten und nicht leer, \".\" oder \"..\" sein.")
                       .arg(ToQ(m_strDatName)));
        m_datName->setFocus();
        return;
    }
    // The description typed must not vanish unseen: a failed store keeps what was typed.
    if (!m_selBrief.SaveVorlage(m_strDatName, m_strPath, m_strBeschreibung, m_nBrId)) {
        ShowTableError(this, m_nBrId < 1 ? kTextInsertFailed : kTextUpdateFailed, kVorlagenTable);
        return;
    }
    CKalvorDialog::accept();
}
