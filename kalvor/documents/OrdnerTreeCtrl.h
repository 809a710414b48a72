#pragma once
// COrdnerTreeCtrl: a folder on disk as a tree of its subfolders and files. Among siblings the folders
// come first, then the files, each group ordered by name byte by byte (so "B" before "a"). Files show
// the desktop's icon of their kind.
//
// Everything stays inside the folder the tree was filled from. A symbolic link is shown as an entry
// of its own but never followed: the tree does not descend into it, and deleting it removes the link,
// not what it points to. The process's current folder is never changed.
//
// An item carries its full path and whether it is a file (a link counts as one) in its data roles.
#include <QString>
#include <QTreeWidget>

#include <filesystem>
#include <functional>

class COrdnerTreeCtrl : public QTreeWidget {
    Q_OBJECT
public:
    // Removes one file, link or empty folder; true when it is gone.
    using Remover = std::function<bool(const std::filesystem::path&)>;

    explicit COrdnerTreeCtrl(QWidget* parent = nullptr);

    // Clears the tree and reads the folder with everything below it. A folder that is not there gives
    // the single item "Quellordner nicht gefunden!", one that cannot be read through "Quellordner konnte
    // nicht durchsucht werden!", one reached through a link that a clerk may have put on the way (in place of
    // the customer's folder) the text that names the link (LinkRefusalText), each in a disabled tree.
    void Fill(const QString& folder);
    // Empties the tree; it is not filled any more.
    void Clear();
    bool IsFilled() const { return m_bFilled; }
    const QString& Root() const { return m_root; }

    // False and an empty text without a selection; for a file the lower-case extension after the last
    // "." (empty without one), for a folder "<" + name + ">".
    bool GetSelectedKind(QString& kind) const;
    // True with the full path when a file is selected.
    bool GetSelectedFilePath(QString& path) const;
    // The selected folder, or the folder of the selected file, or the root folder without a selection.
    // Always true.
    bool GetSelectedFolderPath(QString& path) const;

    // Makes the folder name inside the selected folder (beside a selected file; at the top without a
    // selection) and shows it. False when the tree is not filled, the name is not a single name (empty,
    // ".", "..", holding "/" or a control character) or the folder cannot be made.
    bool CreateFolder(QString name);
    // Removes the selected entry from the tree, with onDisk first from the disk: a file or link, or a
    // folder with all it holds. The first entry that cannot be removed ends the removal with false;
    // what was removed before stays removed and the item stays.
    bool DeleteSelected(bool onDisk);

    // True when name can be a folder made by CreateFolder (see there).
    static bool IsSingleName(const QString& name);
    // True when path lies inside the root folder; with followLinks the path's link target must too. False
    // while a link stands on the way to the root.
    bool LiesInside(const QString& path, bool followLinks) const;

    // Puts remover in place of the one that deletes from disk (null: the real one).
    void SetRemover(Remover remover);

private:
    enum Role { kPathRole = Qt::UserRole, kFileRole };

    bool ReadFolder(const std::filesystem::path& folder, QTreeWidgetItem* parent);
    QTreeWidgetItem* AddEntry(QTreeWidgetItem* parent, const QString& name, const QString& path, bool isFile);
    void ShowProblem(const QString& text);
    bool RemoveTree(const std::filesystem::path& path);
    bool Remove(const std::filesystem::path& path);
    void OnExpandedChanged(QTreeWidgetItem* item, bool expanded);

    QString m_root;
    bool m_bFilled = false;
    Remover m_remover;
};
