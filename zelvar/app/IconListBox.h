#pragma once
// CIconListBox: a list whose entries show a 16 x 16 icon, read from an icon file, in front of their text.
// Each entry is 16 pixels high with a thin grey line at its bottom; a selected entry is drawn in the
// highlight colours. The list scrolls sideways to its widest entry (text width + 20) and that width never
// shrinks while the list lives. An entry whose icon file cannot be read shows its text alone.
#include <QListWidget>

class CIconListBox : public QListWidget {
    Q_OBJECT
public:
    explicit CIconListBox(QWidget* parent = nullptr);

    // Adds the entry at the end; its index.
    int AddString(const QString& text, const QString& iconPath);
    // Empties the list.
    void ResetContent();
    // The icon file an entry was added with; empty for an index outside the list.
    QString GetIconPath(int index) const;
    // The widest entry measured so far in pixels (text width + 20), 0 at construction.
    int GetWidest() const { return m_widest; }

private:
    friend class CIconListDelegate;
    int m_widest = 0;
};
