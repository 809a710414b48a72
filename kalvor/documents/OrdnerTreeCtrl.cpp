/*
 * Reads a folder completely into tree items and answers questions about the selected one. Fill
 * checks the root, then ReadFolder goes down through the subfolders and hands each entry to
 * AddEntry, which stores path and kind in the item's data roles; the selection queries,
 * CreateFolder and DeleteSelected work from those roles. m_bFilled tells a real tree from one that
 * shows only a problem text. Work on the disk first has to pass LiesInside, and the tree follows
 * only after that work succeeded.
 */
#include "kalvor/documents/OrdnerTreeCtrl.h"

#include "platform/DocumentFolder.h"
#include "platform/FileName.h"
#include "platform/RegularFile.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QStyle>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The link a clerk may have put on the way to the root (in place of the customer's folder, say); empty when
// the root is reached without one. The tree then shows nothing of what the link leads to.
fs::path LinkOnTheWay(const QString& root)
{
    fs::path link;
    const int fd = OpenFolderWithoutLinks(fs::path(root.toStdString()), &link);
    if (fd >= 0)
        ::close(fd);
    // errno is read only after a failed open, and close has not run in that case, so it still
    // holds the open's reason. Failures other than ELOOP give an empty path, the same as no link.
    return fd < 0 && errno == ELOOP ? link : fs::path();
}

fs::path ToPath(const QString& path)
{
    return fs::path(path.toStdString());
}

QString FromPath(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

// The tree's order of two siblings: folders before files, then the names' bytes as unsigned values
// (std::string compares its characters as unsigned char).
bool ComesBefore(bool leftIsFile, const std::string& left, bool rightIsFile, const std::string& right)
{
    // A folder "z" comes before a file "a": the kind decides first, and the names count only
    // between two of a kind.
    if (leftIsFile != rightIsFile)
        return !leftIsFile;
    return left < right;
}

// True when inner has every component of outer and at least one more.
bool StrictlyBelow(const fs::path& inner, const fs::path& outer)
{
    // Compares whole components, not characters: "/a/b/c" is below "/a/b" because "c" is left
    // over, while "/a/bc" already differs at its third component.
    auto in = inner.begin();
    for (auto out = outer.begin(); out != outer.end(); ++out, ++in) {
        if (out->empty())
            continue; // the empty last component of a path ending in a separator
        if (in == inner.end() || *in != *out)
            return false;
    }
    // Equal paths leave nothing over and give false; so does "/a/b/" against "/a/b", where only
    // the empty last component is left.
    return in != inner.end() && !in->empty();
}

}  // namespace

COrdnerTreeCtrl::COrdnerTreeCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("ordnerTree"));
    setColumnCount(1);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(16, 16));
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { OnExpandedChanged(item, true); });
    connect(this, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* item) { OnExpandedChanged(item, false); });
}

void COrdnerTreeCtrl::Clear()
{
    clear();
    m_bFilled = false;
}

// Expects m_bFilled to be false. The text item has no data roles, and a missing kFileRole reads as
// false, so in a filled tree it would pass for a folder.
void COrdnerTreeCtrl::ShowProblem(const QString& text)
{
    addTopLevelItem(new QTreeWidgetItem(QStringList{text}));
    setEnabled(false);
}

void COrdnerTreeCtrl::Fill(const QString& folder)
{
    Clear();
    QString root = folder;
    // "/x/y//" becomes "/x/y", since CreateFolder puts its own separator behind m_root; a lone "/"
    // stays.
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    std::error_code error;
    // is_directory follows links, so a link to a folder passes here and is left to the
    // LinkOnTheWay check below.
    if (root.isEmpty() || !fs::is_directory(ToPath(root), error)) {
        ShowProblem(QStringLiteral("Quellordner nicht gefunden!"));
        return;
    }
    if (const fs::path link = LinkOnTheWay(root); !link.empty()) {
        ShowProblem(QString::fromStdString(LinkRefusalText(link)));
        return;
    }
    m_root = root;
    if (!ReadFolder(ToPath(root), invisibleRootItem())) {
        // ReadFolder may have added part of the tree before it failed; those items go, so that a
        // partial tree is not taken for the whole folder.
        Clear();
        ShowProblem(QStringLiteral("Quellordner konnte nicht durchsucht werden!"));
        return;
    }
    m_bFilled = true;
    setEnabled(true);
}

// Collects and sorts one folder's entries before it adds them, then descends into each subfolder
// right after adding it. A failure at any depth is passed up through all the levels to Fill.
bool COrdnerTreeCtrl::ReadFolder(const fs::path& folder, QTreeWidgetItem* parent)
{
    struct Entry {
        std::string name;
        fs::path path;
        bool isFile;
    };
    std::vector<Entry> entries;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        // The entry itself, not what a link points to: a link is never descended into.
        const fs::file_status status = it->symlink_status(error);
        if (error)
            return false;
        entries.push_back({it->path().filename().string(), it->path(), !fs::is_directory(status)});
    }
    // An error also ends the loop above, both when the folder cannot be opened and when a step
    // fails; only this check tells a broken listing from a finished one.
    if (error)
        return false;
    std::sort(entries.begin(), entries.end(), [](const Entry& left, const Entry& right) {
        return ComesBefore(left.isFile, left.name, right.isFile, right.name);
    });
    for (const Entry& entry : entries) {
        QTreeWidgetItem* item = AddEntry(parent, QString::fromStdString(entry.name), FromPath(entry.path), entry.isFile);
        if (!entry.isFile && !ReadFolder(entry.path, item))
            return false;
    }
    return true;
}

QTreeWidgetItem* COrdnerTreeCtrl::AddEntry(QTreeWidgetItem* parent, const QString& name, const QString& path,
                                           bool isFile)
{
    auto* item = new QTreeWidgetItem(QStringList{name});
    item->setData(0, kPathRole, path);
    item->setData(0, kFileRole, isFile);
    // Made once, at the first call, and shared by the later ones, because ReadFolder comes here
    // for each entry.
    static const QFileIconProvider icons;
    if (!isFile) {
        item->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
    } else {
        std::error_code error;
        // A link's icon is that of a plain file: asking for its kind would look at its target.
        const bool isLink = fs::is_symlink(fs::symlink_status(ToPath(path), error));
        item->setIcon(0, isLink ? icons.icon(QAbstractFileIconProvider::File) : icons.icon(QFileInfo(path)));
    }
    const std::string key = name.toStdString();
    int position = 0;
    // Stops at the first sibling that belongs behind the new entry. With the folders "A" and "c"
    // and the file "a" present, a new folder "b" gets position 1. ReadFolder delivers its entries
    // sorted, so its items land at the end; CreateFolder needs the search.
    while (position < parent->childCount()) {
        const QTreeWidgetItem* sibling = parent->child(position);
        if (ComesBefore(isFile, key, sibling->data(0, kFileRole).toBool(), sibling->text(0).toStdString()))
            break;
        ++position;
    }
    // From here on the parent owns the item, and clearing the tree deletes it.
    parent->insertChild(position, item);
    return item;
}

void COrdnerTreeCtrl::OnExpandedChanged(QTreeWidgetItem* item, bool expanded)
{
    if (!item->data(0, kFileRole).toBool())
        item->setIcon(0, style()->standardIcon(expanded ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon));
}

bool COrdnerTreeCtrl::GetSelectedKind(QString& kind) const
{
    kind.clear();
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (!m_bFilled || selected.isEmpty())
        return false;
    // Single selection, set in the constructor, keeps the list to one item at most, so the front
    // is the whole selection.
    const QTreeWidgetItem* item = selected.front();
    const QString name = item->text(0);
    if (!item->data(0, kFileRole).toBool()) {
        kind = QLatin1Char('<') + name + QLatin1Char('>');
        return true;
    }
    // "Brief.PDF" gives "pdf" and "a.tar.gz" gives "gz". Without a dot kind stays empty and the
    // result is still true, which sets such a file apart from no selection.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        kind = name.mid(dot + 1).toLower();
    return true;
}

bool COrdnerTreeCtrl::GetSelectedFilePath(QString& path) const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (!m_bFilled || selected.isEmpty() || !selected.front()->data(0, kFileRole).toBool())
        return false;
    path = selected.front()->data(0, kPathRole).toString();
    return true;
}

bool COrdnerTreeCtrl::GetSelectedFolderPath(QString& path) const
{
    path = m_root;
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (!m_bFilled || selected.isEmpty())
        return true;
    const QTreeWidgetItem* item = selected.front();
    if (item->data(0, kFileRole).toBool())
        item = item->parent();
    // A file at the top level has no parent item; path then keeps the root set at the start.
    if (item)
        path = item->data(0, kPathRole).toString();
    return true;
}

bool COrdnerTreeCtrl::IsSingleName(const QString& name)
{
    return IsSingleFileName(name.toStdString());
}

// Compares resolved paths, so that neither ".." nor a link in the middle hides where path really
// leads. weakly_canonical also accepts a path whose end does not exist yet, which CreateFolder
// needs because it asks before making the folder.
bool COrdnerTreeCtrl::LiesInside(const QString& path, bool followLinks) const
{
    // A root replaced by a link since the tree was filled would take everything where the link leads.
    if (m_root.isEmpty() || !LinkOnTheWay(m_root).empty())
        return false;
    std::error_code error;
    const fs::path root = fs::weakly_canonical(ToPath(m_root), error);
    if (error)
        return false;
    const fs::path given = ToPath(path);
    fs::path resolved;
    if (followLinks) {
        resolved = fs::weakly_canonical(given, error);
    } else {
        // The entry itself: its folder resolved, its own name as it stands.
        const fs::path name = given.filename();
        // The name is appended unresolved below, where ".." would count as one more component
        // under the root although it leads out of it. A path ending in a separator has no name at
        // all.
        if (name.empty() || name == "." || name == "..")
            return false;
        // An error here is caught by the return below, after the name has been appended.
        resolved = fs::weakly_canonical(given.parent_path(), error) / name;
    }
    return !error && StrictlyBelow(resolved, root);
}

bool COrdnerTreeCtrl::CreateFolder(QString name)
{
    if (!m_bFilled)
        return false;
    while (name.size() > 1 && name.endsWith(QLatin1Char('/')))
        name.chop(1);
    if (!IsSingleName(name))
        return false;
    QTreeWidgetItem* parent = nullptr;
    const QList<QTreeWidgetItem*> selected = selectedItems();
    // A null parent means the top level: either nothing is selected or the selected file lies
    // directly in the root.
    if (!selected.isEmpty())
        parent = selected.front()->data(0, kFileRole).toBool() ? selected.front()->parent() : selected.front();
    const QString parentPath = parent ? parent->data(0, kPathRole).toString() : m_root;
    const QString path = parentPath + QLatin1Char('/') + name;
    if (!LiesInside(path, false))
        return false;
    // A folder of that name already there is not made again; a new one is the office's like its parent.
    std::error_code error;
    // symlink_status makes a link count as present even when its target is missing, so the name is
    // refused then too.
    if (fs::exists(fs::symlink_status(ToPath(path), error)) || MakeDocumentFolder(ToPath(path)) != 0)
        return false;
    QTreeWidgetItem* item = AddEntry(parent ? parent : invisibleRootItem(), name, path, false);
    scrollToItem(item);
    return true;
}

bool COrdnerTreeCtrl::DeleteSelected(bool onDisk)
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (!m_bFilled || selected.isEmpty())
        return false;
    QTreeWidgetItem* item = selected.front();
    if (onDisk) {
        const QString path = item->data(0, kPathRole).toString();
        if (!LiesInside(path, false))
            return false;
        const bool removed = item->data(0, kFileRole).toBool() ? Remove(ToPath(path)) : RemoveTree(ToPath(path));
        if (!removed)
            return false;
    }
    // The item's destructor takes it and its children out of the tree; item must not be used
    // afterwards.
    delete item;
    return true;
}

bool COrdnerTreeCtrl::RemoveTree(const fs::path& folder)
{
    // The listing is finished before the first removal, because a directory changed during
    // iteration may or may not show the change to the iterator.
    std::vector<std::pair<fs::path, bool>> entries; // path, is a folder (not a link to one)
    std::error_code error;
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const fs::file_status status = it->symlink_status(error);
        if (error)
            return false;
        entries.emplace_back(it->path(), fs::is_directory(status));
    }
    if (error)
        return false;
    for (const auto& [path, isFolder] : entries) {
        if (!(isFolder ? RemoveTree(path) : Remove(path)))
            return false;
    }
    // Only now is the folder empty, which Remove needs; the entries therefore go first, at each
    // depth.
    return Remove(folder);
}

bool COrdnerTreeCtrl::Remove(const fs::path& path)
{
    if (m_remover)
        return m_remover(path);
    std::error_code error;
    fs::remove(path, error);
    // fs::remove reports no error for a path that is already missing, so a file deleted elsewhere
    // in the meantime counts as removed.
    return !error;
}

void COrdnerTreeCtrl::SetRemover(Remover remover)
{
    m_remover = std::move(remover);
}
