#pragma once
// CRefComboBox: the drop-down list of a reference (adviser, employment type, nationality, customer type).
// It is unsorted and begins with an empty entry that stands for id 0 ("nothing chosen"), followed by the
// rows in the order of the query. It keeps the maps id -> position and position -> id; a stored id that
// the list does not hold selects the empty entry. Entries come only through Fill and AddEntry, which keep
// the maps in step (QComboBox's own addItem would not). The owning dialog gives it its object name.
#include "dblib/SQLString.h"

#include <QComboBox>

#include <functional>
#include <unordered_map>
#include <vector>

class CResultset;

class CRefComboBox : public QComboBox {
    Q_OBJECT
public:
    // The entry text of the current row of a result set (for texts made of several columns).
    using TextBuilder = std::function<QString(CResultset& row)>;

    explicit CRefComboBox(QWidget* parent = nullptr);

    // Back to the empty entry alone, selected.
    void Clear();
    // Appends an entry. An id the list already holds keeps its first position for SelectId.
    void AddEntry(int id, const QString& text);
    // Clear, then one entry per row of the result set from its first row on: the id from idColumn (0 for
    // NULL), the text from textColumn (empty for NULL) or from the builder. Selects the empty entry.
    void Fill(CResultset& rows, const CSQLString& idColumn, const CSQLString& textColumn);
    void Fill(CResultset& rows, const CSQLString& idColumn, const TextBuilder& text);

    // Selects the entry of the id; the empty entry (and false) for an id the list does not hold.
    bool SelectId(int id);
    // The id of the selected entry; 0 for the empty entry or no selection.
    int SelectedId() const;

    // The maps: the position of an id (-1 when absent) and the id at a position (0 when out of range).
    int PositionOfId(int id) const;
    int IdAt(int position) const;

private:
    std::vector<int> m_idAt;                    // position -> id; [0] is the empty entry's 0
    std::unordered_map<int, int> m_positionOf;  // id -> position
};
