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

bool CPasteSafePlainEdit::canInsertFromMimeData(const QMimeData* source) const
{
    return PasteBringsText(source, false) && QPlainTextEdit::canInsertFromMimeData(source);
}

void CPasteSafePlainEdit::insertFromMimeData(const QMimeData* source)
{
    if (canInsertFromMimeData(source))
        QPlainTextEdit::insertFromMimeData(source);
}

bool CPasteSafeRichEdit::canInsertFromMimeData(const QMimeData* source) const
{
    return PasteBringsText(source, acceptRichText()) && QTextEdit::canInsertFromMimeData(source);
}

void CPasteSafeRichEdit::insertFromMimeData(const QMimeData* source)
{
    if (canInsertFromMimeData(source))
        QTextEdit::insertFromMimeData(source);
}
