/*
 * Tests a paste source for plain text first, then, if allowed, HTML; null fails.
 */
#include "gui/PasteSafeTextEdit.h"

#include <QMimeData>

bool PasteBringsText(const QMimeData* source, bool richText)
{
    if (!source)
        return false;
    if (source->hasText() && !source->text().isEmpty())
        return true;
    return richText && source->hasHtml() && !source->html().isEmpty();
}
