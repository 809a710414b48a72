#include "gui/AutoCompleteEdit.h"

#include <QKeyEvent>

CAutoCompleteEdit::CAutoCompleteEdit(QWidget* parent)
    : QLineEdit(parent)
{
    // textEdited comes from the user's changes only, never from our own setText, so completing does not
    // feed back into itself.
    connect(this, &QLineEdit::textEdited, this, &CAutoCompleteEdit::OnEdited);
}

void CAutoCompleteEdit::AddSuggestions(const QStringList& suggestions)
{
    m_enabled = true;
    m_suggestions = suggestions + m_suggestions;
}

QString CAutoCompleteEdit::FindCompletion(const QString& prefix) const
{
    for (const QString& suggestion : m_suggestions)
        if (suggestion.startsWith(prefix, Qt::CaseSensitive))
            return suggestion;
    return QString();
}

void CAutoCompleteEdit::keyPressEvent(QKeyEvent* event)
{
    // Only a backspace that removes the selected tail of a completion also takes back a typed character.
    // With the caret moved elsewhere it is an ordinary backspace: taking the typed text back then would
    // wipe whatever the user had accepted.
    const bool tailSelected = m_completed && hasSelectedText() && selectionStart() == m_typed.size()
                              && selectionEnd() == text().size();
    m_backspaceTail = event->key() == Qt::Key_Backspace && tailSelected;
    QLineEdit::keyPressEvent(event);
    m_backspaceTail = false;
}

void CAutoCompleteEdit::OnEdited()
{
    if (!m_enabled)
        return;

    if (m_backspaceTail && m_completed) {
        m_typed.chop(1);
        setText(m_typed);
        m_typed.clear();
        m_completed = false;
    }
    m_backspaceTail = false;

    const QString current = text();
    const QString match = FindCompletion(current);
    if (match.isEmpty() || current.isEmpty()) {
        m_completed = false;
        m_completion.clear();
        m_typed = current;
        return;
    }
    if (current == m_typed) {
        // The user removed the completed tail without a backspace (Delete): it stays removed.
        m_completed = false;
        setCursorPosition(current.size());
        return;
    }
    if (!m_typed.isEmpty() && current.startsWith(m_typed))
        m_typed = current.left(hasSelectedText() ? selectionStart() : cursorPosition());
    else
        m_typed = current;
    m_completion = match;
    m_completed = true;
    setText(match);
    setSelection(static_cast<int>(m_typed.size()), static_cast<int>(match.size() - m_typed.size()));
}
