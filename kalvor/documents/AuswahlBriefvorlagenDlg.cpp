#include "kalvor/documents/AuswahlBriefvorlagenDlg.h"

#include "gui/FlexGrid.h"
#include "gui/QtText.h"
#include "kalvor/shell/Placeholders.h"
#include "kalvor/shell/Settings.h"
#include "kalvor/shell/TableErrorBox.h"
#include "platform/TextFormat.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

namespace {

constexpr const char* kRegisterTable = "Sys_BriefVorlagen";

QString Pad(const QString& caption, int width)
{
    return caption.leftJustified(width, QLatin1Char(' '));
}

} // namespace

CAuswahlBriefvorlagenDlg::CAuswahlBriefvorlagenDlg(QWidget* parent)
    : CKalvorDialog(parent)
    , m_grid(new CFlexGrid(this))
    , m_ok(new QPushButton(QStringLiteral("OK"), this))
    , m_abbrechen(new QPushButton(QStringLiteral("Abbrechen"), this))
{
    setObjectName("AuswahlBriefvorlagenDlg");
    setWindowTitle(QStringLiteral("Auswahl Briefvorlagen"));
    m_grid->setObjectName("grid");
    m_grid->SetFormatString(ToCString(QStringList{Pad("", 5), Pad("Dateiname", 56), Pad("Beschreibung", 59),
                                                  Pad("", 1), Pad("", 1)}
                                          .join(QLatin1Char('|'))));
    m_grid->SetRows(1);
    m_grid->SetWholeRowSelection(true);
    m_grid->SetHeaderSort(1);
    m_grid->SetHeaderSort(2);
    m_ok->setObjectName("ok");
    m_abbrechen->setObjectName("abbrechen");
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_abbrechen, &QPushButton::clicked, this, &QDialog::reject);

    auto* notice = new QLabel(ToQ(kNotAvailableText), this);
    notice->setObjectName("notice");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addStretch();
    buttons->addWidget(m_abbrechen);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addWidget(notice);
    layout->addLayout(buttons);
    resize(760, 420);
}

void CAuswahlBriefvorlagenDlg::OnInitDialog()
{
    // The register follows the folder: rows of files that are gone go with it.
    CSelBriefService().DeleteAllVorlagen();
    if (!RegisterTemplateFiles())
        return;
    m_grid->SetColWidth(3, 0);
    m_grid->SetCol(1);
    m_grid->SetSortOrder(1, CFlexGrid::SortAscending);
    m_grid->SetSortOrder(2, CFlexGrid::SortNone);
    m_grid->SetSort(CFlexGrid::SortAscending);
    m_grid->SetCol(0);
    m_grid->SetColSel(m_grid->Cols() - 1);
}

bool CAuswahlBriefvorlagenDlg::RegisterTemplateFiles()
{
    m_strVorlagenPfad = CString(GetInstallDir().Str() + "/Vorlagen");
    const QDir folder(ToQ(m_strVorlagenPfad));
    const QFileInfoList files = folder.entryInfoList({QStringLiteral("*.doc")}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        // Word's lock files of open templates.
        if (file.completeBaseName().startsWith(QLatin1Char('~')))
            continue;
        if (!m_selBrief.RegisterVorlage(ToCString(file.completeBaseName()).Str(), m_strVorlagenPfad.Str())) {
            ShowReadError(this, kRegisterTable);
            return false;
        }
    }
    return FillGrid();
}

bool CAuswahlBriefvorlagenDlg::FillGrid()
{
    m_nRowCounter = 1;
    std::vector<SBriefvorlage> vorlagen;
    const short code = m_selBrief.ListVorlagen(&vorlagen);
    if (code != kResultOk && code != kResultInfo) {
        ShowReadError(this, kRegisterTable);
        return false;
    }
    m_grid->SetRows(static_cast<long>(vorlagen.size()) + 1);
    for (const SBriefvorlage& vorlage : vorlagen) {
        m_nBrId = vorlage.brId;
        m_grid->SetTextMatrix(m_nRowCounter, 0, CString());
        m_grid->SetTextMatrix(m_nRowCounter, 1, CString(vorlage.datName));
        m_grid->SetTextMatrix(m_nRowCounter, 2, CString(vorlage.beschreibung));
        m_grid->SetTextMatrix(m_nRowCounter, 3, IntToStr(m_nBrId));
        m_grid->SetTextMatrix(m_nRowCounter, 4, CString(vorlage.path));
        ++m_nRowCounter;
    }
    return true;
}
