/*
 * Keeps a list of reference entries in step with their ids, so callers select and read by id while
 * the box works by position. Position 0 is an empty entry with id 0, present from construction on.
 */
#include "gui/RefComboBox.h"

#include "gui/QtText.h"

CRefComboBox::CRefComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(false);
    Clear();
}

void CRefComboBox::Clear()
{
    clear();
    m_idAt.clear();
    m_positionOf.clear();
    AddEntry(0, QString());
    setCurrentIndex(0);
}

void CRefComboBox::AddEntry(int id, const QString& text)
{
    const int position = count();
    addItem(text);
    m_idAt.push_back(id);
    m_positionOf.emplace(id, position);
}

void CRefComboBox::Fill(const std::vector<SReferenzEintrag>& entries)
{
    Clear();
    for (const SReferenzEintrag& entry : entries)
        AddEntry(entry.id, ToQ(entry.text));
    setCurrentIndex(0);
}

bool CRefComboBox::SelectId(int id)
{
    const int position = PositionOfId(id);
    // With ids 7 and 9 filled in, 9 selects position 2; an unknown 5 selects the empty entry and
    // returns false.
    setCurrentIndex(position < 0 ? 0 : position);
    return position >= 0;
}

int CRefComboBox::SelectedId() const
{
    return IdAt(currentIndex());
}

int CRefComboBox::PositionOfId(int id) const
{
    const auto found = m_positionOf.find(id);
    return found == m_positionOf.end() ? -1 : found->second;
}

int CRefComboBox::IdAt(int position) const
{
    // A box without a selection gives position -1, hence id 0.
    if (position < 0 || static_cast<size_t>(position) >= m_idAt.size())
        return 0;
    return m_idAt[static_cast<size_t>(position)];
}
