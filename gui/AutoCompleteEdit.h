#pragma once
// CAutoCompleteEdit: a one-line edit that completes what the user types from a list of suggestions. After
// each typed character it shows the first suggestion that begins with the typed text (case-sensitive) and
// selects the completed tail, so that typing on replaces it. A backspace while a completion is shown
// removes the tail and the last typed character, then completes the shorter text anew. Until suggestions
// are added it is a plain edit. The owning dialog gives it its object name.
#include <QLineEdit>
#include <QStringList>

class CAutoCompleteEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CAutoCompleteEdit(QWidget* parent = nullptr);

    // Switches completion on and puts the entries at the head of the suggestions, in their order, so
    // that lists added later are searched first.
    void AddSuggestions(const QStringList& suggestions);
    // The first suggestion, from the head, that begins with the prefix (exact case); the empty text when
    // there is none. The empty prefix gives the first suggestion.
    QString FindCompletion(const QString& prefix) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnEdited();

    QStringList m_suggestions;
    bool m_enabled = false;
    bool m_completed = false;    // a completion is shown
    bool m_backspaceTail = false; // the key being handled is a backspace over the shown completed tail
    QString m_typed;             // what the user typed: the text before the completed tail
    QString m_completion;        // the suggestion shown
};
