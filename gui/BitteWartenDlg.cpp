/*
 * Builds every widget of the box once, then fits it to the stored heading, mode and cancel setting
 * when Show runs. Those settings are only stored beforehand, so changing one has no visible effect
 * until Show runs again. The detail and progress setters write straight to their widgets. Button
 * and Escape both end in reject, which records the request and signals it but leaves the box open.
 */
#include "gui/BitteWartenDlg.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

CBitteWartenDlg::CBitteWartenDlg(QWidget* parent)
    // A tool window with a caption and no close button: the box goes when the work is done.
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_headingLabel(new QLabel(this))
    , m_cancel(new QPushButton(QStringLiteral("&Abbrechen"), this))
    , m_detail1(new QLabel(this))
    , m_detail2(new QLabel(this))
    , m_progress(new QProgressBar(this))
{
    setObjectName("BitteWartenDlg");
    setWindowTitle(QStringLiteral("Bitte warten..."));
    setModal(false);

    m_headingLabel->setObjectName("heading");
    m_headingLabel->setWordWrap(true);
    m_headingLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_cancel->setObjectName("cancel");
    // Otherwise Enter would press the button, as dialog buttons are auto-default.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &CBitteWartenDlg::reject);
    m_detail1->setObjectName("detail1");
    m_detail2->setObjectName("detail2");
    m_progress->setObjectName("progress");
    m_progress->setRange(0, 100);
    m_progress->setValue(0);

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_headingLabel, 0, 0, 1, 2);
    layout->addWidget(m_cancel, 1, 1, Qt::AlignRight);
    layout->addWidget(m_detail1, 2, 0, 1, 2);
    layout->addWidget(m_detail2, 3, 0, 1, 2);
    layout->addWidget(m_progress, 4, 0, 1, 2);
    // Ties the box to the layout's size hint, so rows hidden by Show take no space.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_headingLabel->setMinimumWidth(280);
    m_headingLabel->setMinimumHeight(fontMetrics().lineSpacing() * 2);
}

void CBitteWartenDlg::Show()
{
    m_headingLabel->setText(m_heading);
    const bool details = m_mode != kModeHeadingOnly;
    m_detail1->setVisible(details && m_mode != kModeNoFirstDetail);
    m_detail2->setVisible(details);
    m_progress->setVisible(details);
    m_cancel->setVisible(m_showCancel);
    adjustSize();

    const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect area = over ? over->frameGeometry() : QGuiApplication::primaryScreen()->availableGeometry();
    // Needs the final size from adjustSize. Area centre (500,400) and a 301x201 box, centre
    // (150,100), give position (350,300).
    move(area.center() - rect().center());
    show();
    raise();
    repaint();
}

void CBitteWartenDlg::SetDetail1(const QString& text)
{
    m_detail1->setText(text);
    m_detail1->repaint();
}

void CBitteWartenDlg::SetDetail2(const QString& text)
{
    m_detail2->setText(text);
    m_detail2->repaint();
}

void CBitteWartenDlg::SetProgress(int percent)
{
    // QProgressBar ignores values outside its range: 120 leaves the bar unchanged.
    m_progress->setValue(percent);
    m_progress->repaint();
}

void CBitteWartenDlg::reject()
{
    // Later calls stop here, so cancelled is emitted at most once.
    if (!m_showCancel || m_cancelled)
        return;
    m_cancelled = true;
    m_cancel->setEnabled(false);
    emit cancelled();
}
