#pragma once
// The program folder chooser of the installation page: a tree of this computer's folders below "/" and a
// read-only edit bound to it that shows the chosen path, always ending in "/". Folders that do not exist
// yet are added in the tree only ("Neuer Ordner"); the installation creates them later. Only added folders
// may be renamed or removed, and removing one touches nothing on disk.
//
// Network and removable file systems are not offered: an installation belongs on a disk of this computer.

#include <QLineEdit>
#include <QStringList>
#include <QTreeWidget>

#include <functional>

class CFolderEdit;
class QMenu;

class CFolderTreeCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CFolderTreeCtrl(QWidget* parent = nullptr);

    // Lists the root and selects the proposed path (ending in "/"); missing folders become added nodes, the
    // deepest of them in label editing.
    void Init(const QString& proposedPath);
    // Remembers the edit and what refreshes the owner's data after each choice; shows the current item.
    void Bind(CFolderEdit* edit, std::function<void()> updateOwner);
    // Enter on the page: true when it ended a label edit (Enter then does nothing more).
    bool Commit();
    void EndTyping() { m_bTypingDone = true; }
    void OnEditChanged(const QString& text);

    QString GetItemPath(const QTreeWidgetItem* item) const;
    // The menu of an item: "Neuer Ordner", and for an added folder "Umbenennen" and "Ordner löschen".
    QMenu* CreatePopupMenu(QTreeWidgetItem* item);
    // Whether a name may be given to item: no character of ':\/*?"<>|' nor a control character, not only
    // blanks, not "." or "..", and no sibling of that name (after trailing blanks are cut into name).
    bool ValidateFolderName(QTreeWidgetItem* item, QString& name) const;
    // Whether the name names one new folder: not empty, no "/", not "." or "..".
    static bool IsSingleFolderName(const QString& name);
    bool IsAddedFolder(const QString& path) const;
    bool IsEditingLabel() const { return state() == QAbstractItemView::EditingState; }

    // Whether a mount of that file system type at that point is offered: not a network or removable one.
    static bool IsOfferedMount(const QString& type, const QString& mountPoint);

    void AddFolderNode(const QString& name);
    void RemoveFolderNode();
    void RenameCurrent();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void SelectPath(const QString& path);
    void ListFolders(QTreeWidgetItem* item);
    void SyncEdit(QTreeWidgetItem* item);
    void SetItemImage(QTreeWidgetItem* item);
    void UpdateHasChildren(QTreeWidgetItem* item);
    void RemoveDuplicateSiblings(QTreeWidgetItem* item);
    void OnItemChanged(QTreeWidgetItem* item, int column);
    void OnItemExpanded(QTreeWidgetItem* item);
    void EndLabelEdit();
    // Scrolls sideways so that the folder whose name is being typed can be seen.
    void KeepEditedInSight();
    QTreeWidgetItem* AddChild(QTreeWidgetItem* parent, const QString& name, bool added);
    bool HasSubfolders(const QString& path) const;

    bool m_bTypingDone = true;
    QTreeWidgetItem* m_anchor = nullptr;
    QString m_strShownPath;
    bool m_bIgnoreNextChange = false;
    std::function<void()> m_updateOwner;
    CFolderEdit* m_edit = nullptr;
    QStringList m_addedFolders; // full paths, without trailing "/", newest first
    QTreeWidgetItem* m_editedItem = nullptr;
    QStringList m_excludedMounts;
};

// The read-only edit that shows the tree's choice.
class CFolderEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CFolderEdit(QWidget* parent = nullptr);
    void SetTree(CFolderTreeCtrl* tree) { m_tree = tree; }

private:
    CFolderTreeCtrl* m_tree = nullptr;
};
