#include "kalvor/shell/Placeholders.h"

#include "gui/QtText.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

CPlaceholderDlg::CPlaceholderDlg(const QString& caption, QWidget* parent)
    : CKalvorDialog(parent)
{
    setWindowTitle(caption);
    auto* notice = new QLabel(ToQ(kNotAvailableText), this);
    notice->setObjectName("notice");
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    ok->setObjectName("ok");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(notice);
    layout->addWidget(buttons);
}

CFondsDlg::CFondsDlg(QWidget* parent) : CPlaceholderDlg("Fonds", parent) {}
CProgressionsstaffelnDlg::CProgressionsstaffelnDlg(QWidget* parent) : CPlaceholderDlg("Progressionsstaffeln", parent) {}

CArbeitsverhaeltnisseDlg::CArbeitsverhaeltnisseDlg(QWidget* parent)
    : CPlaceholderDlg(QStringLiteral("Arbeitsverhältnisse"), parent)
{
}
CBetreuerDlg::CBetreuerDlg(QWidget* parent) : CPlaceholderDlg("Betreuer", parent) {}
CHierarchieStufenDlg::CHierarchieStufenDlg(QWidget* parent) : CPlaceholderDlg("Hierarchie Stufen", parent) {}
CKundenartenDlg::CKundenartenDlg(QWidget* parent) : CPlaceholderDlg("Kundenarten", parent) {}
CNationalitaetenDlg::CNationalitaetenDlg(QWidget* parent) : CPlaceholderDlg("Nationalitaeten", parent) {}
CProdukteDlg::CProdukteDlg(QWidget* parent) : CPlaceholderDlg("Produkte", parent) {}
CAuswahlBetreuerDlg::CAuswahlBetreuerDlg(QWidget* parent) : CPlaceholderDlg("Auswahl Betreuer", parent) {}
CVersicherungsstatiDlg::CVersicherungsstatiDlg(QWidget* parent) : CPlaceholderDlg("Versicherrungsstati", parent) {}
CWaehrungDlg::CWaehrungDlg(QWidget* parent) : CPlaceholderDlg(QStringLiteral("Währung"), parent) {}
CFirmenDlg::CFirmenDlg(QWidget* parent) : CPlaceholderDlg("Versicherunggesellschaften", parent) {}

CPostausgangsbuchDlg::CPostausgangsbuchDlg(QWidget* parent) : CPlaceholderDlg("Postausgangsbuch", parent) {}
CAuswertungslistenDlg::CAuswertungslistenDlg(QWidget* parent) : CPlaceholderDlg("Auswertungslisten", parent) {}

CKundennummerDlg::CKundennummerDlg(QWidget* parent) : CPlaceholderDlg("Kundennummer", parent) {}
CAdresslisteDlg::CAdresslisteDlg(QWidget* parent) : CPlaceholderDlg("Adressliste", parent) {}
CTelefonbuchDlg::CTelefonbuchDlg(QWidget* parent) : CPlaceholderDlg("Telefonbuch Personen", parent) {}

CWiedervorlagenListeDlg::CWiedervorlagenListeDlg(QWidget* parent)
    : QWidget(parent)
    , m_list(new QListWidget(this))
{
    m_list->setObjectName("list");
    auto* notice = new QLabel(ToQ(kNotAvailableText), this);
    notice->setObjectName("notice");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(notice);
    layout->addWidget(m_list, 1);
}

void CWiedervorlagenListeDlg::RefreshList()
{
    m_list->clear();
    emit listRefreshed();
}

CVorlageFrame::CVorlageFrame()
    : m_list(new CWiedervorlagenListeDlg)
{
    setObjectName("vorlageFrame");
    setAttribute(Qt::WA_DeleteOnClose);
    m_list->setObjectName("wiedervorlagenListe");
    setWidget(m_list);
}

void CVorlageFrame::Create(QMdiArea* area, const QString& caption, Qt::WindowFlags flags)
{
    setWindowTitle(caption);
    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    area->addSubWindow(this, flags);
    resize(kWidth, kHeight);
}

void CVorlageFrame::RefreshList()
{
    m_list->RefreshList();
}
