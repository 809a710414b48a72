/*
 * Builds the about box once in its constructor; OK closes it through accept, and the parts are
 * children of the dialog, which frees them.
 */
#include "zelvar/app/AboutDlg.h"

#include "gui/DialogParts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("AboutDlg");
    setWindowTitle(QStringLiteral("Info über Zelvar"));
    auto* icon = new QLabel(this);
    icon->setObjectName("icon");
    QIcon programIcon = QApplication::windowIcon();
    // Without an application icon set, the style's computer icon fills the place that would
    // otherwise stay empty.
    if (programIcon.isNull())
        programIcon = style()->standardIcon(QStyle::SP_ComputerIcon);
    icon->setPixmap(programIcon.pixmap(32, 32));
    QLabel* version = NewNamedLabel(this, QStringLiteral("Zelvar Version 1.0"), "version");
    QPushButton* ok = NewButton(this, QStringLiteral("OK"), "ok");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addSpacing(12);
    row->addWidget(version, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    // Built with the dialog as parent, so it becomes its layout and takes over row and buttons.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
}
