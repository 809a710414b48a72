/*
 * Shows the machine's folders as a tree for picking an installation folder, together with a line
 * edit that shows the chosen path and takes typed names. Folders are read from disk one level at a
 * time, when a node is opened or walked through. Folders that do not exist yet are nodes in the
 * tree and entries in a list of added paths; nothing here creates them on disk. Choosing a node
 * writes its path to the edit, and typing behind that path adds or renames a node. Blocked signals
 * and an ignore flag keep these two directions from answering each other.
 */
#include "setup/app/FolderTreeCtrl.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

namespace {

// Set once an item's subfolders have been read, so that ListFolders reads each item's folder a
// single time.
constexpr int kListedRole = Qt::UserRole;
constexpr int kAddedRole = Qt::UserRole + 1;
constexpr int kPathRole = Qt::UserRole + 2; // an added folder's path as the added list holds it

// /proc/self/mounts writes blanks and a few other bytes of a mount point as "\ooo".
QString DecodeMountPoint(const QByteArray& field)
{
    QByteArray decoded;
    for (int i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            // The three digits are octal: "\040" gives 32, a blank, so "/mnt/My\040Disk" becomes
            // "/mnt/My Disk". The loop's own step passes the backslash and i += 3 the digits. A
            // backslash without three octal digits behind it is kept as it stands.
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                decoded += static_cast<char>(code);
                i += 3;
                continue;
            }
        }
        decoded += field[i];
    }
    // Converted as a whole at the end, because a character outside ASCII takes several bytes in
    // UTF-8.
    return QString::fromUtf8(decoded);
}

}  // namespace

CFolderTreeCtrl::CFolderTreeCtrl(QWidget* parent)
    : QTreeWidget(parent)
{
    setObjectName("folderTree");
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers); // labels are edited only when the control starts it
    // The column is as wide as its deepest shown folder, and the tree scrolls sideways: a column cut to the
    // control's width leaves a deep folder no room, and the name being typed for it could not be seen.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The column widens only after the name is open for typing: then the view scrolls to it again.
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { KeepEditedInSight(); });
    connect(this, &QTreeWidget::itemExpanded, this, &CFolderTreeCtrl::OnItemExpanded);
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { SetItemImage(item); });
    // Qt reports every change of an item's data here, pictures and roles included; OnItemChanged
    // sorts out the finished label edits by m_editedItem.
    connect(this, &QTreeWidget::itemChanged, this, &CFolderTreeCtrl::OnItemChanged);
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!item)
            return;
        // The anchor is the folder below which typed text makes a new one. It follows the current
        // item through this signal, so code that changes the current item with signals blocked
        // leaves the anchor where it was.
        m_anchor = item;
        SyncEdit(item);
    });

    // The mount table is read once, here. Each line holds the device, the mount point and the file
    // system type, separated by blanks; the empty piece after the last line break has too few
    // fields and is skipped.
    QFile mounts("/proc/self/mounts");
    if (mounts.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : mounts.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() < 3)
                continue;
            const QString point = DecodeMountPoint(fields[1]);
            if (!IsOfferedMount(QString::fromUtf8(fields[2]), point))
                m_excludedMounts << point;
        }
    }
}

bool CFolderTreeCtrl::IsOfferedMount(const QString& type, const QString& mountPoint)
{
    static const QStringList kNetwork = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "ceph", "glusterfs",
                                         "9p", "lustre", "fuse.sshfs", "davfs", "fuse.davfs2", "fuse.rclone"};
    static const QStringList kRemovable = {"iso9660", "udf"};
    if (kNetwork.contains(type) || kRemovable.contains(type))
        return false;
    // The closing slash matters: "/media/stick" is left out, while "/media" itself and a folder
    // such as "/mediathek" stay on offer.
    return !mountPoint.startsWith("/media/") && !mountPoint.startsWith("/run/media/");
}

void CFolderTreeCtrl::Init(const QString& proposedPath)
{
    clear();
    m_addedFolders.clear();
    auto* root = new QTreeWidgetItem(this, QStringList("/"));
    root->setData(0, kAddedRole, false);
    root->setIcon(0, style()->standardIcon(QStyle::SP_DriveHDIcon));
    // The root gets its arrow without a look at the disk; SelectPath lists its folders right
    // after.
    root->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    SelectPath(proposedPath);
    setFocus();
}

void CFolderTreeCtrl::Bind(CFolderEdit* edit, std::function<void()> updateOwner)
{
    m_edit = edit;
    m_updateOwner = std::move(updateOwner);
    // With Init called first, a folder is already current but had no edit to go to, so it is shown
    // now. With Bind called first, the selection made in Init fills the edit.
    if (QTreeWidgetItem* item = currentItem()) {
        SetItemImage(item);
        SyncEdit(item);
    }
}

// Built from the root down by recursion: the root's text is "/", its child "home" gives "/home",
// and "eva" below that gives "/home/eva". The root's path alone ends with a slash, hence the check
// before one is added.
QString CFolderTreeCtrl::GetItemPath(const QTreeWidgetItem* item) const
{
    if (!item)
        return {};
    if (!item->parent())
        return item->text(0);
    const QString parent = GetItemPath(item->parent());
    return (parent.endsWith('/') ? parent : parent + "/") + item->text(0);
}

bool CFolderTreeCtrl::IsAddedFolder(const QString& path) const
{
    return m_addedFolders.contains(path);
}

bool CFolderTreeCtrl::HasSubfolders(const QString& path) const
{
    return !QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks).isEmpty();
}

void CFolderTreeCtrl::ListFolders(QTreeWidgetItem* item)
{
    if (!item || item->data(0, kListedRole).toBool())
        return;
    // Marked before reading, so a folder that cannot be read or is empty is not tried again at
    // each opening.
    item->setData(0, kListedRole, true);
    const QString path = GetItemPath(item);
    // Links are not offered: a link can lead anywhere, also in circles.
    const QFileInfoList folders =
        QDir(path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    // The previous state is kept and put back, so that a caller that has blocked the signals
    // itself still finds them blocked afterwards.
    const bool quiet = blockSignals(true);
    for (const QFileInfo& folder : folders) {
        if (m_excludedMounts.contains(folder.absoluteFilePath()))
            continue;
        QTreeWidgetItem* child = AddChild(item, folder.fileName(), false);
        UpdateHasChildren(child);
    }
    // AddChild puts each node in front of the others, which turns the order round; sorting sets it
    // right.
    item->sortChildren(0, Qt::AscendingOrder);
    blockSignals(quiet);
}

QTreeWidgetItem* CFolderTreeCtrl::AddChild(QTreeWidgetItem* parent, const QString& name, bool added)
{
    // Made without a parent and inserted last, so that setting its data and flags raises no
    // itemChanged.
    auto* child = new QTreeWidgetItem(QStringList(name));
    child->setData(0, kAddedRole, added);
    child->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    if (added) {
        // Items of a QTreeWidget are not editable by default, so folders found on disk cannot have
        // their labels edited.
        child->setFlags(child->flags() | Qt::ItemIsEditable);
        child->setData(0, kListedRole, true); // nothing on disk to list
    }
    parent->insertChild(0, child);
    return child;
}

// Walks down the proposed path, opening and selecting each folder it finds, and adds nodes for the
// rest. "/opt/neu/sub/" gives the parts "opt", "neu", "sub"; if "neu" is not listed below "opt",
// "neu" and then "sub" are added. Without the last slash "sub" is dropped. A relative path leaves
// the root selected.
void CFolderTreeCtrl::SelectPath(const QString& path)
{
    QTreeWidgetItem* root = topLevelItem(0);
    if (!root)
        return;
    ListFolders(root);
    setCurrentItem(root);
    // "." and ".." of the proposal are resolved: no folder node is made of them.
    const QString clean = QDir::cleanPath(path) + (path.endsWith('/') ? "/" : "");
    QStringList parts = clean.startsWith('/') ? clean.mid(1).split('/') : QStringList();
    if (!parts.isEmpty())
        parts.removeLast(); // text after the last "/" is no folder yet
    QTreeWidgetItem* current = root;
    for (int i = 0; i < parts.size(); ++i) {
        if (parts[i].isEmpty())
            continue;
        QTreeWidgetItem* found = nullptr;
        for (int c = 0; c < current->childCount() && !found; ++c)
            if (current->child(c)->text(0) == parts[i])
                found = current->child(c);
        if (!found) {
            // AddFolderNode works below the current item and makes the new node current, so each
            // further part lands inside the one before.
            for (int rest = i; rest < parts.size(); ++rest)
                if (!parts[rest].isEmpty())
                    AddFolderNode(parts[rest]);
            return;
        }
        current->setExpanded(true);
        current = found;
        setCurrentItem(current);
        // The next round searches this folder's children, so they must be listed by then.
        ListFolders(current);
        SetItemImage(current);
    }
}

void CFolderTreeCtrl::SyncEdit(QTreeWidgetItem* item)
{
    if (!m_edit || !item)
        return;
    QString path = GetItemPath(item);
    if (!path.endsWith('/'))
        path += '/';
    // setText raises textChanged at once, and OnEditChanged would take the path for typed text.
    m_bIgnoreNextChange = true;
    m_edit->setText(path);
    m_bIgnoreNextChange = false;
    // Remembered as the fixed front part of the edit's text: whatever follows it is the name being
    // typed.
    m_strShownPath = path;
    if (m_updateOwner)
        m_updateOwner();
}

void CFolderTreeCtrl::SetItemImage(QTreeWidgetItem* item)
{
    // The root keeps its drive picture. A closed folder without children keeps the picture it has.
    if (!item || !item->parent())
        return;
    if (item->isExpanded())
        item->setIcon(0, style()->standardIcon(QStyle::SP_DirOpenIcon));
    else if (item->childCount() > 0 || item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator)
        item->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
}

void CFolderTreeCtrl::UpdateHasChildren(QTreeWidgetItem* item)
{
    if (!item)
        return;
    // A folder that exists only in the tree has none on disk.
    item->setChildIndicatorPolicy(HasSubfolders(GetItemPath(item)) || item->childCount() > 0
                                      ? QTreeWidgetItem::ShowIndicator
                                      : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void CFolderTreeCtrl::OnItemExpanded(QTreeWidgetItem* item)
{
    ListFolders(item);
    SetItemImage(item);
}

// The entries act on the current item, not on the one passed in, so the caller selects that one
// first. Renaming and deleting are offered for added folders alone.
QMenu* CFolderTreeCtrl::CreatePopupMenu(QTreeWidgetItem* item)
{
    auto* menu = new QMenu(this);
    QAction* add = menu->addAction("Neuer Ordner");
    add->setObjectName("neuerOrdner");
    connect(add, &QAction::triggered, this, [this] { AddFolderNode("Neuer Ordner"); });
    if (item && IsAddedFolder(GetItemPath(item))) {
        QAction* rename = menu->addAction("Umbenennen");
        rename->setObjectName("umbenennen");
        connect(rename, &QAction::triggered, this, &CFolderTreeCtrl::RenameCurrent);
        QAction* remove = menu->addAction("Ordner löschen");
        remove->setObjectName("ordnerLoeschen");
        connect(remove, &QAction::triggered, this, &CFolderTreeCtrl::RemoveFolderNode);
    }
    return menu;
}

void CFolderTreeCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    QTreeWidgetItem* item = itemAt(event->pos());
    if (!item)
        return;
    setCurrentItem(item);
    QMenu* menu = CreatePopupMenu(item);
    menu->exec(event->globalPos());
    menu->deleteLater();
}

void CFolderTreeCtrl::AddFolderNode(const QString& name)
{
    QTreeWidgetItem* current = currentItem();
    if (!current)
        return;
    // Listed before the new node goes in, because listing sorts the children; this way the new
    // folder stays on top while it is being named.
    ListFolders(current);
    QTreeWidgetItem* child = AddChild(current, name, true);
    current->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    current->setExpanded(true);
    setCurrentItem(child);
    // The path is kept with the item because after a rename its text is already the new one, and
    // the old path is what finds its entry in the added list. This comes before m_editedItem is
    // set: setData raises itemChanged, which would otherwise pass for a finished edit.
    child->setData(0, kPathRole, GetItemPath(child));
    m_addedFolders.prepend(GetItemPath(child));
    m_editedItem = child;
    editItem(child, 0);
    KeepEditedInSight();
}

void CFolderTreeCtrl::RenameCurrent()
{
    QTreeWidgetItem* current = currentItem();
    if (!current || !IsAddedFolder(GetItemPath(current)))
        return; // existing folders keep their names
    m_editedItem = current;
    editItem(current, 0);
    KeepEditedInSight();
}

bool CFolderTreeCtrl::IsSingleFolderName(const QString& name)
{
    // "." and ".." name a folder that is there already: the installation would go into a parent.
    return !name.isEmpty() && !name.contains('/') && name != QLatin1String(".") && name != QLatin1String("..");
}

// Cuts blanks at the end off the caller's name and then compares it with the siblings, so "Neu "
// beside an existing "Neu" is refused. On true the caller has to write the shortened name back to
// the item.
bool CFolderTreeCtrl::ValidateFolderName(QTreeWidgetItem* item, QString& name) const
{
    static const QString kForbidden = QStringLiteral(":\\/*?\"<>|");
    for (const QChar ch : name)
        if (kForbidden.contains(ch) || ch.category() == QChar::Other_Control)
            return false;
    while (name.endsWith(' '))
        name.chop(1);
    if (!item || !item->parent() || name.trimmed().isEmpty() || !IsSingleFolderName(name))
        return false;
    QTreeWidgetItem* parent = item->parent();
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i) != item && parent->child(i)->text(0) == name)
            return false;
    return true;
}

void CFolderTreeCtrl::OnItemChanged(QTreeWidgetItem* item, int)
{
    if (item != m_editedItem)
        return;
    // Cleared first, because setting the path role further down raises itemChanged again and would
    // run this a second time.
    m_editedItem = nullptr;
    QString name = item->text(0);
    setCurrentItem(item);
    const int index = m_addedFolders.indexOf(item->data(0, kPathRole).toString());
    if (!ValidateFolderName(item, name)) {
        if (index >= 0)
            m_addedFolders.removeAt(index);
        // An invalid name takes the whole node away, also after a rename. Signals are off so that
        // a current item picked by the view during the deletion does not reach the edit.
        const bool quiet = blockSignals(true);
        QTreeWidgetItem* parent = item->parent();
        delete item;
        blockSignals(quiet);
        if (parent) {
            setCurrentItem(parent);
            SetItemImage(parent);
            UpdateHasChildren(parent);
        }
        return;
    }
    const bool quiet = blockSignals(true);
    item->setText(0, name);
    blockSignals(quiet);
    item->setData(0, kPathRole, GetItemPath(item));
    if (index >= 0)
        m_addedFolders[index] = GetItemPath(item);
    // A twin has been ruled out by the validation, so what this does here is sort the folder into
    // its place.
    RemoveDuplicateSiblings(item);
    // The item was current before its name changed, so no currentItemChanged brings the new name
    // to the edit.
    SyncEdit(item);
}

// Does not check that the node is an added one; the menu and Commit do so before they lead here.
void CFolderTreeCtrl::RemoveFolderNode()
{
    QTreeWidgetItem* current = currentItem();
    if (!current || !current->parent())
        return;
    // Done before the deletion, since the path is read from the node and its parents.
    m_addedFolders.removeAll(GetItemPath(current));
    QTreeWidgetItem* parent = current->parent();
    if (m_editedItem == current)
        m_editedItem = nullptr;
    delete current; // nothing on disk
    setCurrentItem(parent);
    SetItemImage(parent);
    UpdateHasChildren(parent);
}

void CFolderTreeCtrl::RemoveDuplicateSiblings(QTreeWidgetItem* item)
{
    QTreeWidgetItem* parent = item ? item->parent() : nullptr;
    if (!parent)
        return;
    const bool quiet = blockSignals(true);
    // Of two siblings of one name the one just chosen stays.
    for (bool removed = true; removed;) {
        removed = false;
        for (int i = 0; i < parent->childCount() && !removed; ++i)
            for (int j = i + 1; j < parent->childCount() && !removed; ++j) {
                if (parent->child(i)->text(0) != parent->child(j)->text(0))
                    continue;
                QTreeWidgetItem* twin = parent->child(j) == item ? parent->child(i) : parent->child(j);
                // Both twins have the same path. When "opt" was typed beside an "opt" from disk,
                // the node from disk goes and the typed one's entry with it, so the one that stays
                // counts as an existing folder.
                m_addedFolders.removeOne(GetItemPath(twin));
                delete twin;
                removed = true;
            }
    }
    parent->sortChildren(0, Qt::AscendingOrder);
    blockSignals(quiet);
}

void CFolderTreeCtrl::KeepEditedInSight()
{
    if (!m_editedItem || !IsEditingLabel())
        return;
    // The folder's own line from its picture on, with its parent's branch line before it.
    const QRect rect = visualItemRect(m_editedItem);
    // Scrolls when the branch line is cut off on the left or fewer than eight average characters
    // fit behind the folder's start. With the line starting at 300, an indentation of 20, a view
    // 320 wide and characters of 8, 300 + 64 exceeds 320, and 280 is added to the scroll bar's
    // value.
    const int left = rect.left() - indentation();
    if (left < 0 || rect.left() + fontMetrics().averageCharWidth() * 8 > viewport()->width())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + left);
}

void CFolderTreeCtrl::EndLabelEdit()
{
    if (!IsEditingLabel())
        return;
    // Ending the edit as Return would: the typed name is taken.
    QTreeWidgetItem* item = m_editedItem ? m_editedItem : currentItem();
    if (QWidget* editor = item ? itemWidget(item, 0) : nullptr) {
        // Writing the text into the item raises itemChanged, so OnItemChanged checks the name and
        // may delete the item; item must not be used after this.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void CFolderTreeCtrl::wheelEvent(QWheelEvent* event)
{
    // The wheel ends a label edit (the name is kept) and then scrolls as always.
    EndLabelEdit();
    QTreeWidget::wheelEvent(event);
}

// Finishes what is being typed in the edit or in a label. True means that a label edit was open
// and has been ended; false that none was.
bool CFolderTreeCtrl::Commit()
{
    if (!m_bTypingDone) {
        m_bTypingDone = true;
        setFocus();
        // A typed name that is no single new folder goes again, as an invalid label does.
        if (QTreeWidgetItem* typed = currentItem(); typed && IsAddedFolder(GetItemPath(typed)) &&
                                                    !IsSingleFolderName(typed->text(0)))
            RemoveFolderNode();
        if (QTreeWidgetItem* current = currentItem()) {
            // Set by hand, because a node made by typing became current while signals were
            // blocked.
            m_anchor = current;
            SyncEdit(current);
            RemoveDuplicateSiblings(current);
            UpdateHasChildren(current);
        }
    }
    if (IsEditingLabel()) {
        EndLabelEdit();
        return true;
    }
    return false;
}

// With "/home/eva/" shown, typing "N" adds a node "N" below the anchor and a following "e" renames
// it to "Ne". A "/" then closes the name: that node becomes the anchor, "/home/eva/Ne/" the new
// front part, and the next letter starts a folder inside it. Text shorter than the front part is
// refused with a beep and the current item's path is put back.
void CFolderTreeCtrl::OnEditChanged(const QString& text)
{
    if (m_bIgnoreNextChange)
        return;
    QTreeWidgetItem* current = currentItem();
    if (text.size() < m_strShownPath.size()) {
        QApplication::beep();
        SyncEdit(current);
        return;
    }
    if (!m_anchor || text == m_strShownPath || (!current && !m_bTypingDone))
        return;
    if (text.endsWith('/')) {
        m_anchor = current;
        m_strShownPath = text;
        m_bTypingDone = true;
        return;
    }
    const QString name = text.mid(m_strShownPath.size());
    // Needed here because the expansion below happens with signals blocked, so OnItemExpanded does
    // not run to list the folder.
    ListFolders(m_anchor);
    // Otherwise selecting the new node would move the anchor to it and rewrite the edit in the
    // middle of typing.
    const bool quiet = blockSignals(true);
    if (m_bTypingDone) {
        QTreeWidgetItem* child = AddChild(m_anchor, name, true);
        m_anchor->setExpanded(true);
        setCurrentItem(child);
        child->setData(0, kPathRole, GetItemPath(child));
        m_addedFolders.prepend(GetItemPath(child));
        m_bTypingDone = false;
    } else if (current && current != m_anchor) {
        current->setText(0, name);
        current->setData(0, kPathRole, GetItemPath(current));
        // The folder being typed was put in front of the list when its first letter came, so the
        // first entry is its own.
        if (!m_addedFolders.isEmpty())
            m_addedFolders.front() = GetItemPath(current);
    }
    blockSignals(quiet);
}

CFolderEdit::CFolderEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setObjectName("folderEdit");
    // Read-only holds back the keyboard, not setText, so paths written by the tree still appear
    // and raise textChanged.
    setReadOnly(true);
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_tree)
            m_tree->OnEditChanged(text);
    });
    // Qt sends this on Return and also when the edit loses the focus.
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (m_tree)
            m_tree->EndTyping();
    });
}
