#pragma once
// The paste-safe text field: every multi-line text field of the programs is one of these two. On an X
// display a paste from an empty clipboard (the normal state of a new desktop session) hands the field a
// clipboard object without a single format, and the toolkit's text control reads the first format of that
// empty list and ends the program. These fields take a paste or a drop only when it brings something to
// insert: a text that is not empty, or, where the field takes rich text, HTML. Anything else (no data, data
// without formats, an empty text, an image or another foreign kind) is ignored and the field stays as it was.
#include <QPlainTextEdit>
#include <QTextEdit>

#include <type_traits>

class QMimeData;

// True when source brings a text to insert: a non-empty plain text, or with richText also HTML.
bool PasteBringsText(const QMimeData* source, bool richText);

// The guard over one of the toolkit's multi-line fields; the two fields below are all its uses.
template <class Edit>
class CPasteSafeEdit : public Edit {
public:
    using Edit::Edit;

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override
    {
        return PasteBringsText(source, TakesRichText()) && Edit::canInsertFromMimeData(source);
    }
    void insertFromMimeData(const QMimeData* source) override
    {
        if (canInsertFromMimeData(source))
            Edit::insertFromMimeData(source);
    }

private:
    bool TakesRichText() const
    {
        if constexpr (std::is_base_of_v<QTextEdit, Edit>)
            return this->acceptRichText();
        else
            return false;
    }
};

// A multi-line field of plain text (notes, memos, message texts).
using CPasteSafePlainEdit = CPasteSafeEdit<QPlainTextEdit>;
// A multi-line field of formatted text (reports, the ReadMe text).
using CPasteSafeRichEdit = CPasteSafeEdit<QTextEdit>;
