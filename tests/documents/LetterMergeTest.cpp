// The letter merge on the shipped templates: a letter per addressee in one document that stays a valid
// text document, values that arrive as they were typed, placeholders as the templates write them, and
// documents that never replace one another.
#include "kalvor/documents/LetterMerge.h"

#include "platform/zip/ZipArchive.h"

#include "fixtures/TestDatabase.h"
#include "fixtures/ZipPatch.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

const QString kBrief = QStringLiteral(KALVOR_SCHEMA_DIR "/../kalvor/res/Vorlagen/Brief.odt");

BriefDatensatz Addressee(const std::string& vorname, const std::string& nachname, const std::string& notiz = "")
{
    BriefDatensatz record;
    for (const char* column : {"SelId", "pid", "id", "fid", "Kdnr", "Versicherungsnr", "NaZuSatz", "Firma1", "Firma2",
                               "Fax", "Tel", "Land", "STwort"})
        record.emplace_back(column, "");
    record.insert(record.end(), {{"Anrede", "Herr"}, {"Vorname", vorname}, {"Nachname", nachname},
                                 {"Strasse", "Hauptstr. 1"}, {"Plz", "10115"}, {"Ort", "Berlin"}, {"Notiz", notiz}});
    return record;
}

// The paragraphs of a merged content part, each as its text with line breaks as "\n"; a paragraph of the
// style that starts a new letter as "<neu>".
QStringList Paragraphs(const QByteArray& content)
{
    QStringList paragraphs;
    QXmlStreamReader reader(content);
    QString text;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("p")) {
            text.clear();
            if (reader.attributes().value(QStringLiteral("text:style-name")) == QLatin1String("KalvorNeuerBrief"))
                text = QStringLiteral("<neu>");
        } else if (reader.isStartElement() && reader.name() == QLatin1String("line-break")) {
            text += QLatin1Char('\n');
        } else if (reader.isCharacters()) {
            text += reader.text();
        } else if (reader.isEndElement() && reader.name() == QLatin1String("p")) {
            paragraphs << text;
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return paragraphs;
}

std::vector<ZipEntry> ReadBack(const QString& path)
{
    std::vector<ZipEntry> entries;
    std::string error;
    EXPECT_TRUE(ReadZipArchive(QFile::encodeName(path).toStdString(), &entries, &error)) << error;
    return entries;
}

QByteArray Part(const std::vector<ZipEntry>& entries, const std::string& name)
{
    for (const ZipEntry& entry : entries)
        if (entry.name == name)
            return QByteArray::fromStdString(entry.data);
    ADD_FAILURE() << name << " missing";
    return {};
}

class LetterMergeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = QString::fromStdString((fs::path(kvtest::TestFolder()) / "merge-out").string());
        QDir(folder).removeRecursively();
    }

    QString folder;
    const QDateTime now{QDate(2026, 3, 5), QTime(9, 7, 30)};
};

TEST_F(LetterMergeTest, ThreeAddresseesGiveOneDocumentWithThreeLetters)
{
    const LetterMergeResult result =
        MergeLetters(kBrief, {Addressee("Anna", "Abel"), Addressee("Bert", "Bauer"), Addressee("Carla", "Claus")},
                     folder, "Brief", now, "05.03.2026");
    ASSERT_TRUE(result.written) << result.error.toStdString();
    EXPECT_EQ(result.path, folder + "/Brief_2026-03-05_09-07-30.odt");

    const std::vector<ZipEntry> entries = ReadBack(result.path);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front().name, "mimetype");
    EXPECT_TRUE(entries.front().stored) << "the kind of the document must be readable without unpacking";
    EXPECT_EQ(entries.front().data, "application/vnd.oasis.opendocument.text");
    Part(entries, "styles.xml");

    const QByteArray content = Part(entries, "content.xml");
    const QStringList paragraphs = Paragraphs(content);
    const QStringList names = paragraphs.filter(QStringLiteral("Herr "));
    EXPECT_EQ(names, QStringList({"Herr Anna Abel ", "Herr Bert Bauer ", "Herr Carla Claus "}));
    EXPECT_EQ(paragraphs.filter(QStringLiteral("<neu>")).size(), 2) << "the second and third letter start a page";
    EXPECT_EQ(paragraphs.count(QStringLiteral("05.03.2026")), 3);
    EXPECT_EQ(content.count("sequence-decls"), 1) << "declarations stand once in a document";
    EXPECT_EQ(content.count("#"), 0) << content.toStdString();
}

TEST_F(LetterMergeTest, ValuesArriveAsTypedAndAreNotScannedAgain)
{
    const struct {
        const char* name;
        QByteArray body;
        BriefDatensatz record;
        QStringList expected;
    } cases[] = {
        {"markup characters", "<text:p>#Nachname$</text:p>", {{"Nachname", "Kunz & <Söhne> \"AG\""}},
         {"Kunz & <Söhne> \"AG\""}},
        {"a placeholder inside a value", "<text:p>#Vorname$ #Nachname$</text:p>",
         {{"Vorname", "#Nachname$"}, {"Nachname", "Abel"}}, {"#Nachname$ Abel"}},
        {"any case, unknown names and a lone #", "<text:p>#nachNAME$ #Gibts$ Nr. #1</text:p>",
         {{"Nachname", "Abel"}}, {"Abel #Gibts$ Nr. #1"}},
        {"a note of two lines", "<text:p>#Notiz$</text:p>", {{"Notiz", "eins\r\nzwei"}}, {"eins\nzwei"}},
        {"today and an empty value", "<text:p>#HEUTE$:#Ort$.</text:p>", {{"Ort", ""}}, {"05.03.2026:."}},
    };
    for (const auto& c : cases) {
        const QByteArray content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                   "<office:document-content "
                                   "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                                   "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\">"
                                   "<office:body><office:text>" +
                                   c.body + "</office:text></office:body></office:document-content>";
        QByteArray merged;
        QString error;
        ASSERT_TRUE(MergeContent(content, {c.record}, "05.03.2026", &merged, &error)) << c.name;
        EXPECT_EQ(Paragraphs(merged), c.expected) << c.name << "\n" << merged.toStdString();
        EXPECT_TRUE(merged.contains("break-before")) << c.name << ": a document without styles gets the page break's";
    }
}

TEST_F(LetterMergeTest, ADocumentIsNeverReplacedAndFailuresNameTheFile)
{
    QDir().mkpath(folder);
    std::ofstream(QFile::encodeName(folder + "/Brief_2026-03-05_09-07-30.odt").toStdString()) << "älter";
    const LetterMergeResult second = MergeLetters(kBrief, {Addressee("Anna", "Abel")}, folder, "Brief", now, "");
    ASSERT_TRUE(second.written) << second.error.toStdString();
    EXPECT_EQ(second.path, folder + "/Brief_2026-03-05_09-07-30_2.odt");
    std::ifstream old(QFile::encodeName(folder + "/Brief_2026-03-05_09-07-30.odt").toStdString());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "älter");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2) << "no temporary file is left behind";

    const QString notZip = folder + "/Kaputt.odt";
    std::ofstream(QFile::encodeName(notZip).toStdString()) << "kein Dokument";
    for (const QString& source : {notZip, folder + "/Fehlt.odt"}) {
        const LetterMergeResult failed = MergeLetters(source, {Addressee("Anna", "Abel")}, folder, "X", now, "");
        EXPECT_FALSE(failed.written);
        EXPECT_TRUE(failed.error.contains(source)) << failed.error.toStdString();
    }
    EXPECT_EQ(QDir(folder).entryList({"X_*"}, QDir::Files).size(), 0);
}

TEST_F(LetterMergeTest, DamagedTemplatesAndNamesWithAFolderWriteNothing)
{
    QDir().mkpath(folder);
    const QString damaged = folder + "/Kaputt.odt";
    std::string bytes = kvtest::ReadFile(QFile::encodeName(kBrief).toStdString());
    kvtest::DeclareSize(bytes, "content.xml", 0xfffffff0);
    std::ofstream(QFile::encodeName(damaged).toStdString(), std::ios::binary) << bytes;
    const QString letters = folder + "/Briefe";

    const struct {
        QString source;
        QString datName;
        QString reason;
    } cases[] = {
        {damaged, "Kaputt", "Der Teil content.xml der Datei " + damaged + " ist beschädigt"},
        {kBrief, "../x", "Der Name der Vorlage \"../x\" ist kein einfacher Dateiname."},
        {kBrief, "..", "ist kein einfacher Dateiname"},
        {kBrief, ".", "ist kein einfacher Dateiname"},
        {kBrief, "", "ist kein einfacher Dateiname"},
        {kBrief, "a/b", "ist kein einfacher Dateiname"},
    };
    for (const auto& c : cases) {
        const LetterMergeResult result = MergeLetters(c.source, {Addressee("Anna", "Abel")}, letters, c.datName, now, "");
        EXPECT_FALSE(result.written) << c.datName.toStdString();
        EXPECT_TRUE(result.error.contains(c.reason)) << result.error.toStdString();
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Kaputt.odt"});
}

// Found by fuzzing: the reader lets a prefix be declared twice on one element, and the letters written
// from it bound the prefix to whichever declaration a later reader takes.
TEST_F(LetterMergeTest, APrefixDeclaredTwiceIsRefused)
{
    const QByteArray content = "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" xmlns:text=\"0\">"
                               "<office:body><office:text><text:p>#Nachname$</text:p></office:text></office:body>"
                               "</office:document-content>";
    QByteArray merged;
    QString error;
    EXPECT_FALSE(MergeContent(content, {Addressee("Anna", "Abel"), Addressee("Bert", "Bauer")}, "", &merged, &error));
    EXPECT_EQ(error, "Der Inhalt der Vorlage ist fehlerhaft (Zeile 1): Der Namensraum \"text\" ist doppelt angegeben.");
}

TEST_F(LetterMergeTest, TheMergeStopsAtItsBoundsAndStaysLinear)
{
    const auto content = [](const QByteArray& body) {
        return "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:text>" +
               body + "</office:text></office:body></office:document-content>";
    };
    QByteArray merged;
    QString error;
    // A content part past its limit; a long note in many placeholders, and a short letter to many
    // addressees: both past the limit of what is made.
    const LetterMergeLimits limits{1 << 20, 4 << 20, 1 << 20};
    EXPECT_FALSE(MergeContent(content("<text:p>" + QByteArray(1 << 20, ' ') + "</text:p>"),
                              {Addressee("Anna", "Abel")}, "", &merged, &error, limits));
    EXPECT_EQ(error, "Der Inhalt der Vorlage ist zu groß (mehr als 1 MB).");
    const BriefDatensatz longNote = {{"Notiz", std::string(200000, 'n')}};
    EXPECT_FALSE(MergeContent(content("<text:p>" + QByteArray("#Notiz$").repeated(40) + "</text:p>"), {longNote},
                              "", &merged, &error, limits));
    EXPECT_EQ(error, "Die Briefe aus der Vorlage werden zu umfangreich (mehr als 1 MB).");
    error.clear();
    EXPECT_FALSE(MergeContent(content("<text:p>" + QByteArray(2000, ' ') + "</text:p>"),
                              std::vector<BriefDatensatz>(3000, Addressee("Anna", "Abel")), "", &merged, &error,
                              limits));
    EXPECT_EQ(error, "Die Briefe aus der Vorlage werden zu umfangreich (mehr als 1 MB).");
    // Declarations that later letters leave out still count as read.
    error.clear();
    EXPECT_FALSE(MergeContent(content("<text:sequence-decls>" + QByteArray(20000, ' ') + "</text:sequence-decls>"),
                              std::vector<BriefDatensatz>(300, Addressee("Anna", "Abel")), "", &merged, &error,
                              limits));
    EXPECT_EQ(error, "Die Briefe aus der Vorlage werden zu umfangreich (mehr als 1 MB).");

    // Many "#" before one "$": each is looked at once, not scanned to the "$" again.
    const QByteArray hashes = "<text:p>" + QByteArray(4 << 20, '#') + "Nachname$</text:p>";
    ASSERT_TRUE(MergeContent(content(hashes), {Addressee("Anna", "Abel")}, "", &merged, &error))
        << error.toStdString();
    EXPECT_TRUE(merged.contains(QByteArray((4 << 20) - 1, '#') + "Abel</text:p>")) << "the last # starts the placeholder";
}

} // namespace
