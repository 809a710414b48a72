#include "kalvor/shell/ReadMeDlg.h"

#include "gui/PasteSafeTextEdit.h"
#include "gui/QtText.h"
#include "gui/RtfReader.h"
#include "kalvor/shell/Settings.h"
#include "kalvor/shell/SettingsNotSavedBox.h"

namespace {

// The control's place and size were laid out in dialog units of the classic 8-point dialog font
// (1.5 x 1.625 pixels each); the frame around it has a fixed size in pixels, so the control keeps
// those pixels whatever font this system's dialogs use.
QRect DialogUnits(int x, int y, int width, int height)
{
    return QRect(x * 3 / 2, y * 13 / 8, width * 3 / 2, height * 13 / 8);
}

} // namespace

CReadMeDlg::CReadMeDlg(QWidget* parent) : QWidget(parent), m_text(new CPasteSafeRichEdit(this))
{
    setObjectName("ReadMeDlg");
    m_text->setObjectName("readme");
    m_text->setReadOnly(true);
    m_text->setGeometry(DialogUnits(7, 7, 387, 387));
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ReadRtfFile(ToQ(GetInstallDir()) + QStringLiteral("/ReadMe.rtf"), *m_text->document());
}

CReadMeDlg::~CReadMeDlg()
{
    // No box here: a modal loop inside the destruction would deliver events to the window being destroyed.
    if (!m_bEnded)
        EndFirstStart(nullptr);
}

void CReadMeDlg::EndFirstStart(QWidget* parent)
{
    m_bEnded = true;
    theSettings.Common.FirstStart = 0;
    CString problem;
    if (!SaveSettings(&problem) && parent)
        ShowSettingsNotSaved(parent, problem,
                             QStringLiteral("Das ReadMe-Fenster öffnet sich deshalb beim nächsten Start wieder."));
}
