#include "kalvor/refdata/ProvisionsListeDlg.h"

#include "gui/DialogParts.h"
#include "gui/DocumentPrint.h"
#include "gui/FlexGrid.h"
#include "gui/QtText.h"
#include "gui/RtfReader.h"
#include "kalvor/data/ProvisionenService.h"
#include "kalvor/data/UserViewReads.h"
#include "kalvor/shell/DdeClient.h"
#include "kalvor/shell/DocumentFrame.h"
#include "kalvor/shell/ReportRequests.h"
#include "platform/Amount.h"
#include "platform/TextFormat.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTextDocument>
#include <QVBoxLayout>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A header caption padded to its column's width in characters.
QString ListeCaption(const char* text, int width)
{
    return QString::fromUtf8(text).leftJustified(width);
}

QString ShownAmount(double amount)
{
    return ToQ(FormatAmount(amount));
}

QString Kunde(const SProvisionsListenZeile& row)
{
    QString text = QString::fromStdString(row.nachname);
    if (!row.vorname.empty())
        text += QStringLiteral(" / ") + QString::fromStdString(row.vorname);
    if (!row.namenszusatz.empty())
        text += QStringLiteral(" / ") + QString::fromStdString(row.namenszusatz);
    return text;
}

// The time a file was last written; none when it is missing.
std::optional<fs::file_time_type> WrittenAt(const fs::path& file)
{
    std::error_code error;
    const fs::file_time_type at = fs::last_write_time(file, error);
    return error ? std::nullopt : std::optional<fs::file_time_type>(at);
}

} // namespace

CProvisionsListeDlg::CProvisionsListeDlg(QWidget* parent)
    : CKalvorDialog(parent)
    , m_grid(new CFlexGrid(this))
{
    setObjectName("ProvisionsListeDlg");
    setWindowTitle(QStringLiteral("Auswahl ProvisionsListe"));

    m_grid->setObjectName("grid");
    const QStringList captions = {ListeCaption("VersicherungsNr", 16),  ListeCaption("Gesellschaft", 24),
                                  ListeCaption("Abrechnungs Datum", 17), ListeCaption(">Brutto", 11),
                                  ListeCaption(">Storno Reserve", 14),  ListeCaption(">Netto", 11),
                                  ListeCaption(">Auszahlung", 11),      ListeCaption(">RestBetrag", 11),
                                  ListeCaption("Kunde", 32)};
    m_grid->SetFormatString(ToCString(captions.join(QLatin1Char('|'))));
    m_grid->SetRows(1);
    m_grid->SetWholeRowSelection(true);
    m_grid->SetHeaderSort(kVersicherungsNr);
    m_grid->SetHeaderSort(kGesellschaft);
    m_grid->SetHeaderSort(kAbrechnungsDatum, -1, true);
    connect(m_grid, &CFlexGrid::Compare, this, &CProvisionsListeDlg::OnCompare);

    m_betreuer = NewEdit(this, "betreuer");
    m_betreuer->setEnabled(false);
    const auto sumField = [this](const char* name) {
        QLineEdit* edit = NewEdit(this, name);
        edit->setReadOnly(true);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return edit;
    };
    m_summeBrutto = sumField("summeBrutto");
    m_summeNetto = sumField("summeNetto");
    m_summeAuszahlung = sumField("summeAuszahlung");
    m_summeRestBetrag = sumField("summeRestBetrag");
    m_drucken = NewButton(this, QStringLiteral("Drucken"), "drucken");
    m_ok = NewButton(this, QStringLiteral("OK"), "ok");

    auto* top = new QHBoxLayout;
    top->addWidget(NewLabel(this, QStringLiteral("Betreuer"), m_betreuer));
    top->addWidget(m_betreuer, 1);

    auto* sums = new QGridLayout;
    sums->addWidget(NewLabel(this, QStringLiteral("Summe Brutto"), m_summeBrutto), 0, 0);
    sums->addWidget(m_summeBrutto, 0, 1);
    sums->addWidget(NewLabel(this, QStringLiteral("Summe Netto"), m_summeNetto), 0, 2);
    sums->addWidget(m_summeNetto, 0, 3);
    sums->addWidget(NewLabel(this, QStringLiteral("Summe Auszahlung"), m_summeAuszahlung), 1, 0);
    sums->addWidget(m_summeAuszahlung, 1, 1);
    sums->addWidget(NewLabel(this, QStringLiteral("Summe Rest Betrag"), m_summeRestBetrag), 1, 2);
    sums->addWidget(m_summeRestBetrag, 1, 3);
    sums->setColumnStretch(4, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_drucken);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(sums);
    layout->addLayout(buttons);
    resize(1000, 560);

    connect(m_drucken, &QPushButton::clicked, this, &CProvisionsListeDlg::PrintProvisionsListe);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

CProvisionsListeDlg::~CProvisionsListeDlg() = default;

void CProvisionsListeDlg::OnInitDialog()
{
    m_betreuer->setText(m_strBetreuer);
    FillProvisionsListe();
    m_summeBrutto->setText(ShownAmount(m_dProvBrutto));
    m_summeNetto->setText(ShownAmount(m_dProvNetto));
    m_summeAuszahlung->setText(ShownAmount(m_dAuszahlung));
    m_summeRestBetrag->setText(ShownAmount(m_dRestBetrag));

    // By insurer at first; the dates came ascending, so their first click sorts them descending.
    m_grid->SetCol(kGesellschaft);
    m_grid->SetSort(CFlexGrid::SortAscending);
    m_grid->SetSortOrder(kVersicherungsNr, CFlexGrid::SortNone);
    m_grid->SetSortOrder(kGesellschaft, CFlexGrid::SortNone);
    m_grid->SetSortOrder(kAbrechnungsDatum, CFlexGrid::SortAscending);
    m_grid->SetCol(0);
    m_grid->SetColSel(m_grid->Cols() - 1);
}

void CProvisionsListeDlg::FillProvisionsListe()
{
    CCentSum brutto, netto, auszahlung, rest;
    m_dProvBrutto = m_dProvNetto = m_dAuszahlung = m_dRestBetrag = 0.0;

    CProvisionenService service;
    std::vector<SProvisionsListenZeile> rows;
    if (service.ListAbgerechnet(g_strViewProvision.Str(), m_nBeId, m_nFId, m_von, m_bis, &rows) != kResultOk) {
        m_grid->SetRows(2);
        m_grid->Clear();
        m_grid->SetTextMatrix(1, 1, CString("Es wurden keine passenden Daten gefunden"));
        return;
    }

    std::vector<QString> texts;
    texts.reserve(rows.size() * kColumns);
    for (const SProvisionsListenZeile& row : rows) {
        const QString shown[] = {ShownAmount(row.provBrutto), ShownAmount(row.stornoReserve),
                                 ShownAmount(row.provNetto), ShownAmount(row.auszahlung), ShownAmount(row.restBetrag)};
        texts.push_back(QString::fromStdString(row.vertragsnummer));
        texts.push_back(QString::fromStdString(row.firma1.empty() ? row.firma2 : row.firma1));
        texts.push_back(row.abgerechnet.GetStatus() == COleDateTime::valid ? ToQ(DateToStr(row.abgerechnet))
                                                                           : QString());
        for (const QString& amount : shown)
            texts.push_back(amount);
        texts.push_back(Kunde(row));
        // The sums add what the rows show: the amounts rounded to cents, added in whole cents.
        brutto.Add(row.provBrutto);
        netto.Add(row.provNetto);
        auszahlung.Add(row.auszahlung);
        rest.Add(row.restBetrag);
    }
    m_grid->SetRows(static_cast<long>(rows.size()) + 1);
    m_grid->Clear();
    m_grid->FillRows(1, kColumns, texts);
    m_dProvBrutto = brutto.Value();
    m_dProvNetto = netto.Value();
    m_dAuszahlung = auszahlung.Value();
    m_dRestBetrag = rest.Value();
}

void CProvisionsListeDlg::OnCompare(long row1, long row2, short* cmp)
{
    *cmp = CompareDateStrings(m_grid->TextMatrix(row1, kAbrechnungsDatum), m_grid->TextMatrix(row2, kAbrechnungsDatum),
                              m_grid->SortOrder(kAbrechnungsDatum) == CFlexGrid::SortAscending);
}

void CProvisionsListeDlg::PrintProvisionsListe()
{
    // The adviser's word: his display text up to its first blank.
    const int blank = m_strBetreuer.indexOf(QLatin1Char(' '));
    SReportOrder order;
    order.report = EReportRequest::ProvisionsListe;
    order.adviser = ToCString(blank < 0 ? QString() : m_strBetreuer.left(blank));
    order.from = m_von;
    order.to = m_bis;
    order.fId = static_cast<int>(m_nFId);
    order.btId = static_cast<int>(m_nBeId);

    const auto notMade = [this] {
        ShowNotice(this, "berichtBox", QMessageBox::Critical, QStringLiteral("FEHLER"),
                   QStringLiteral("Bericht konnte nicht erstellt werden!"));
    };
    IDocumentFrame* frame = GetDocumentFrame();
    CString request;
    if (frame == nullptr || !BuildReportRequest(order, &request)) {
        notMade();
        return;
    }
    // The report document writes "<name before the period>_<from>_<to>.rtf" beside the request.
    const fs::path requestPath(request.Str());
    const std::string name = requestPath.filename().string();
    const fs::path rtf = requestPath.parent_path() / (name.substr(0, name.find("#A")) + "_" + DateToStr(m_von).Str() +
                                                      "_" + DateToStr(m_bis).Str() + ".rtf");

    // Only a report this press made is printed, never an older one of the same name.
    const std::optional<fs::file_time_type> before = WrittenAt(rtf);
    frame->OpenAndCloseDocument(request);
    const std::optional<fs::file_time_type> after = WrittenAt(rtf);
    if (!after || after == before) {
        notMade();
        return;
    }
    if (IsPrinterAvailable()) {
        PrintInDocumentProgram(this, rtf.string());
        return;
    }
    // Without a printer the document program cannot print: the print dialog offers a PDF file instead.
    QTextDocument document;
    if (!ReadRtfFile(QString::fromStdString(rtf.string()), document)) {
        notMade();
        return;
    }
    PrintDocumentWithDialog(document, this);
}
