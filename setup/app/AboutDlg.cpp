/*
 * Builds the whole dialog in its constructor; the button box's accepted signal goes straight to
 * QDialog::accept, so OK closes it with no code of its own.
 */
#include "setup/app/AboutDlg.h"

#include "setup/app/SetupPictures.h"

#include "gui/DialogParts.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("infoUeberSetup");
    setWindowTitle(QStringLiteral("Info über Setup"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(this);
    const QIcon programIcon = SetupIcon();
    // With a null icon the label stays empty but keeps its place in the row.
    if (!programIcon.isNull())
        icon->setPixmap(programIcon.pixmap(32, 32));
    row->addWidget(icon);
    auto* version = new QLabel(QStringLiteral("Setup Version 1.0"), this);
    version->setObjectName("version");
    // Stretch 1 gives the text the row's spare width.
    row->addWidget(version, 1);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    KeepCaptionWhole(this);
}
