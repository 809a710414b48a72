#include "kalvor/customers/CustomerFolder.h"

#include "gui/QtText.h"
#include "kalvor/shell/Settings.h"
#include "platform/DocumentFolder.h"

#include <QChar>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A file name's limit in bytes on the file systems the office uses (ext4, and SMB shares).
constexpr qsizetype kMaxNameBytes = 255;

bool IsRefused(char32_t c)
{
    switch (c) {
    case U'/': case U'\\': case U':': case U'*': case U'?': case U'"': case U'<': case U'>': case U'|':
        return true;
    default:
        break;
    }
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

// One part of the name with every refused character replaced and dot runs cut to one dot.
QString CleanPart(const QString& part)
{
    const QString text = part.trimmed().normalized(QString::NormalizationForm_C);
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (c == U'.' && out.endsWith(QLatin1Char('.')))
            continue;
        if (IsRefused(c))
            out += QChar(kFolderNameReplacement);
        else
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}

void DropLastCharacter(QString& text)
{
    qsizetype n = text.size() - 1;
    if (n > 0 && text.at(n).isLowSurrogate() && text.at(n - 1).isHighSurrogate())
        --n;
    text.truncate(n);
}

QString Join(const QString& nachname, const QString& vorname, const QString& nummer)
{
    QString name = nachname + QLatin1Char('_') + vorname + QLatin1Char('_') + nummer;
    // A leading dot hides the folder; trailing dots and blanks are dropped by a Windows file server,
    // after which two customers' folders could meet.
    if (name.startsWith(QLatin1Char('.')))
        name[0] = QChar(kFolderNameReplacement);
    for (qsizetype i = name.size() - 1; i >= 0 && (name[i] == QLatin1Char('.') || name[i] == QLatin1Char(' ')); --i)
        name[i] = QChar(kFolderNameReplacement);
    return name;
}

} // namespace

QString CustomerFolderName(const QString& nachname, const QString& vorname, const QString& kundennummer)
{
    QString last = CleanPart(nachname);
    QString first = CleanPart(vorname);
    QString number = CleanPart(kundennummer);
    QString name = Join(last, first, number);
    while (name.toUtf8().size() > kMaxNameBytes) {
        if (last.isEmpty() && first.isEmpty())
            DropLastCharacter(number); // a number is never this long; the limit holds all the same
        else
            DropLastCharacter(last.size() >= first.size() ? last : first);
        name = Join(last, first, number);
    }
    return name;
}

QString DocumentsFolderPath()
{
    const QString install = ToQ(GetInstallDir());
    if (install.trimmed().isEmpty())
        return QString();
    return QDir(install).filePath(QStringLiteral("Dokumente"));
}

QString CustomerFolderPath(const QString& nachname, const QString& vorname, const QString& kundennummer)
{
    const QString documents = DocumentsFolderPath();
    if (documents.isEmpty())
        return QString();
    return QDir(documents).filePath(CustomerFolderName(nachname, vorname, kundennummer));
}

bool CreateCustomerFolder(const QString& nachname, const QString& vorname, const QString& kundennummer)
{
    const QString documents = DocumentsFolderPath();
    if (documents.isEmpty() || !QFileInfo(documents).isDir())
        return false;
    const QString folder = QDir(documents).filePath(CustomerFolderName(nachname, vorname, kundennummer));
    // The clerks of an office all write into every customer's folder, whoever made it.
    return MakeDocumentFolder(QFile::encodeName(folder).toStdString()) == 0;
}

FolderRename RenameCustomerFolder(const QString& nachname, const QString& vorname, const QString& oldNumber,
                                  const QString& newNumber)
{
    const QString documents = DocumentsFolderPath();
    if (documents.isEmpty())
        return FolderRename::NoFolder;
    const QString oldName = CustomerFolderName(nachname, vorname, oldNumber);
    const QString newName = CustomerFolderName(nachname, vorname, newNumber);
    if (oldName == newName)
        return FolderRename::Unchanged;
    QDir folder(documents);
    if (!QFileInfo(folder.filePath(oldName)).isDir())
        return FolderRename::NoFolder;
    if (QFileInfo::exists(folder.filePath(newName)))
        return FolderRename::TargetExists;
    // Qt renames without replacing where the file system can refuse an existing target itself.
    return folder.rename(oldName, newName) ? FolderRename::Renamed : FolderRename::Failed;
}
