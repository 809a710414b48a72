#pragma once
// CRefComboBox: the drop-down list of a reference (adviser, employment type, nationality, customer type).
// It is unsorted and begins with an empty entry that stands for id 0 ("nothing chosen"), followed by the
// entries in the order they were read. It keeps the maps id -> position and position -> id; a stored id that
// the list does not hold selects the empty entry. Entries come only through Fill and AddEntry, which keep
// the maps in step (QComboBox's own addItem would not). The owning dialog gives it its object name.
#include "platform/ReferenceEntry.h"

#include <QComboBox>

#include <unordered_map>
#include <vector>

class CRefComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CRefComboBox(QWidget* parent = nullptr);

    // Back to the empty entry alone, selected.
    void Clear();
    // Appends an entry. An id the list already holds keeps its first position for SelectId.
    void AddEntry(int id, const QString& text);
    // Clear, then one entry per entry given, in their order. Selects the empty entry.
    void Fill(const std::vector<SReferenzEintrag>& entries);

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
