/*
 * Configures the general list editor for the kinds of employment: the constructor passes it a
 * service, whose ownership goes along, and a set of options, and adds no handling of its own.
 */
#include "kalvor/refdata/ArbeitsverhaeltnisseDlg.h"

#include "kalvor/data/ArbeitsverhaeltnisService.h"

// Designated initializers must follow the declaration order of the options' members.
CArbeitsverhaeltnisseDlg::CArbeitsverhaeltnisseDlg(QWidget* parent)
    : CListEditorDlg(std::make_unique<CArbeitsverhaeltnisService>(),
                     {.caption = QStringLiteral("Arbeitsverhältnisse"),
                      .label = {},
                      .offerEmptyNew = true,
                      .newKey = 0,
                      .defaultAfterNew = ETarget::Apply,
                      .insertReadsKey = true,
                      .fieldOpenAfterStore = true,
                      .fieldOpenAfterDelete = true,
                      .focusAfterStore = ETarget::Field,
                      .okAfterDelete = true},
                     parent)
{
    setObjectName("ArbeitsverhaeltnisseDlg");
}
