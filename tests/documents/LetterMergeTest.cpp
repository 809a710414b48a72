// The letter merge on the shipped templates: a letter per addressee in one document that stays a valid
// text document, values that arrive as they were typed, placeholders as the templates write them, and
// documents that never replace one another.
#include "kalvor/documents/LetterMerge.h"

#include "platform/DocumentFolder.h"
#include "platform/zip/ZipArchive.h"

#include "fixtures/OfficeAccounts.h"
#include "fixtures/TestDatabase.h"
#include "fixtures/ZipPatch.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <filesystem>
#include <fstream>
#include <utility>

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

// Keeps the first error of the parser but those about a namespace name that is no URI: XML's rules of
// well-formedness leave the names of namespaces alone, and the merge copies them as the template has them.
void KeepFirstError(void*, xmlErrorPtr error)
{
    if (error->level < XML_ERR_ERROR || error->code == XML_WAR_NS_URI || error->code == XML_WAR_NS_URI_RELATIVE)
        return;
    auto* first = static_cast<std::string*>(static_cast<xmlParserCtxtPtr>(error->ctxt)->_private);
    if (first->empty())
        *first = error->message ? error->message : "?";
}

// Whether content is well-formed XML with namespaces as a word processor reads it: by a parser other
// than the merge's own, which lets names through that no other reader takes.
::testing::AssertionResult WellFormed(const QByteArray& content)
{
    std::string reason;
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    context->_private = &reason;
    context->sax->serror = KeepFirstError;
    xmlDocPtr document =
        xmlCtxtReadMemory(context, content.constData(), static_cast<int>(content.size()), "content.xml", nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
    if (reason.empty() && (!document || !context->wellFormed))
        reason = "not well-formed";
    xmlFreeDoc(document);
    xmlFreeParserCtxt(context);
    if (reason.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << reason << "\n" << content.left(2000).toStdString();
}

// The paragraphs of a merged content part, each as its text with line breaks as "\n"; a paragraph of the
// style that starts a new letter as "<neu>".
QStringList Paragraphs(const QByteArray& content)
{
    EXPECT_TRUE(WellFormed(content));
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

// A clerk puts a link in place of "Briefe", leading to a folder only root may enter: root's letter is not
// written there, and the reason names the link.
TEST_F(LetterMergeTest, RootWritesNoLetterThroughAClerksLinkInPlaceOfBriefe)
{
    kvtest::OfficeAccounts office;
    if (!office.Ready())
        GTEST_SKIP() << office.Reason();
    const fs::path documents = office.reachable / "Dokumente";
    const fs::path outside = office.reachable / "nur-root";
    fs::create_directories(outside);
    fs::permissions(outside, fs::perms(0700));
    ASSERT_EQ(::mkdir(documents.c_str(), 0700), 0);
    ASSERT_EQ(::chown(documents.c_str(), 0, office.gid), 0);
    ASSERT_EQ(::chmod(documents.c_str(), 02770), 0);
    const fs::path letters = documents / "Briefe";
    ASSERT_EQ(office.RunAs(office.clerk, [&] { return std::to_string(::symlink(outside.c_str(), letters.c_str())); }),
              "0");

    const LetterMergeResult result =
        MergeLetters(kBrief, {Addressee("Anna", "Abel")}, QString::fromStdString(letters.string()), "Brief", now, "");
    EXPECT_FALSE(result.written);
    EXPECT_EQ(result.error.toStdString(), LinkRefusalText(letters));
    EXPECT_TRUE(fs::is_empty(outside)) << "nothing written where the link leads";
}

// In an office's customer folder (set-group-id) another clerk may open the letter and save it again; in a
// one-user installation the letter follows the umask.
TEST_F(LetterMergeTest, ALetterInAnOfficesFolderIsForEveryClerkToSaveAgain)
{
    const mode_t umask = ::umask(022);
    for (const auto& [folderMode, letterMode] : {std::pair{02770u, 0664u}, std::pair{0700u, 0644u}}) {
        const QString customer = folder + QStringLiteral("/Kunde_%1").arg(folderMode, 0, 8);
        QDir().mkpath(customer);
        ASSERT_EQ(::chmod(QFile::encodeName(customer).constData(), folderMode), 0);
        const LetterMergeResult result = MergeLetters(kBrief, {Addressee("Anna", "Abel")}, customer, "Brief", now, "");
        ASSERT_TRUE(result.written) << result.error.toStdString();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(result.path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, letterMode) << customer.toStdString();
    }
    ::umask(umask);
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
    EXPECT_TRUE(WellFormed(merged));
    EXPECT_TRUE(merged.contains(QByteArray((4 << 20) - 1, '#') + "Abel</text:p>")) << "the last # starts the placeholder";
}

// A content part with the body's paragraph and what the root element declares besides office and text.
QByteArray ContentWith(const QByteArray& rootDeclarations, const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
           "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" " +
           rootDeclarations + "><office:body><office:text>" + body +
           "</office:text></office:body></office:document-content>";
}

// Whether content holds the page break's paragraph style in the namespaces a word processor looks for,
// whatever prefixes they have.
bool HasPageBreakStyle(const QByteArray& content)
{
    const QString style = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
    QXmlStreamReader reader(content);
    bool inStyle = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.namespaceUri() == style && reader.name() == QLatin1String("style"))
            inStyle = reader.attributes().value(style, QStringLiteral("name")) == QLatin1String("KalvorNeuerBrief");
        else if (inStyle && reader.isStartElement() && reader.namespaceUri() == style &&
                 reader.name() == QLatin1String("paragraph-properties"))
            return reader.attributes().value(QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"),
                                             QStringLiteral("break-before")) == QLatin1String("page");
    }
    return false;
}

// Found by fuzzing: the reader takes the declaration of a prefix that is no XML name as long as nothing
// uses the prefix, and an attribute whose name holds a null character, and the letters written with them
// are no XML a word processor opens.
TEST_F(LetterMergeTest, NamesThatAreNoXmlNamesAreRefusedBeforeAnythingIsWritten)
{
    QDir().mkpath(folder);
    std::vector<ZipEntry> entries = ReadBack(kBrief);
    const QString letters = folder + "/Briefe";
    const QString prefix = "Das Präfix \"%1\" eines Namensraums ist kein gültiger XML-Name.";
    const struct {
        QByteArray declaration;
        QByteArray attribute;
        QString reason;
    } refused[] = {
        {"xmlns:1s=\"urn:x\"", "", prefix.arg("1s")},
        {"xmlns:1s=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\"", "", prefix.arg("1s")},
        {"xmlns:a\x01" "b=\"urn:x\"", "", prefix.arg("a[U+0001]b")},
        {QByteArray("xmlns:a\0b=\"urn:x\"", 17), "", prefix.arg("a[U+0000]b")},
        {"xmlns:-x=\"urn:x\"", "", prefix.arg("-x")},
        {"xmlns:.x=\"urn:x\"", "", prefix.arg(".x")},
        {"", QByteArray(" text:style-na\0\0me=\"Standard\"", 29),
         "Der Name \"text:style-na[U+0000][U+0000]me\" ist kein gültiger XML-Name."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.reason.toStdString());
        for (ZipEntry& entry : entries)
            if (entry.name == "content.xml")
                entry.data = ContentWith(c.declaration, "<text:p" + c.attribute + ">#Nachname$</text:p>").toStdString();
        const QString source = folder + "/Vorlage.odt";
        QFile::remove(source);
        std::string failure;
        ASSERT_TRUE(WriteZipArchive(QFile::encodeName(source).toStdString(), entries, &failure)) << failure;

        const LetterMergeResult result =
            MergeLetters(source, {Addressee("Anna", "Abel"), Addressee("Bert", "Bauer")}, letters, "Brief", now, "");
        EXPECT_FALSE(result.written);
        EXPECT_EQ(result.error.toStdString(),
                  (source + ": Der Inhalt der Vorlage ist fehlerhaft (Zeile 1): " + c.reason).toStdString());
        EXPECT_FALSE(QDir(letters).exists()) << "nothing is written";
    }

    // Prefixes of letters, digits, points and hyphens beyond ASCII are names, also for the namespaces the
    // merge writes its page break in.
    for (const QByteArray& declaration :
         {QByteArray("xmlns:\xc3\xa4=\"urn:x\""), QByteArray("xmlns:a\xc2\xb7-1.2=\"urn:x\""),
          QByteArray("xmlns:_s=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""),
          QByteArray("xmlns:fo=\"urn:x\" xmlns:style=\"urn:y\""),
          // Found by fuzzing: the name of a namespace is copied as it stands, also when it is no URI.
          QByteArray("xmlns:x=\"urn:=a]b c\"")}) {
        QByteArray merged;
        QString error;
        ASSERT_TRUE(MergeContent(ContentWith(declaration, "<text:p>#Nachname$</text:p>"),
                                 {Addressee("Anna", "Abel"), Addressee("Bert", "Bauer")}, "", &merged, &error))
            << declaration.toStdString() << ": " << error.toStdString();
        EXPECT_EQ(Paragraphs(merged), QStringList({"Abel", "<neu>", "Bauer"})) << merged.toStdString();
        EXPECT_TRUE(HasPageBreakStyle(merged)) << merged.toStdString();
    }
}

// Found by fuzzing: reading and writing an element took time with the square of its attributes and
// declarations, minutes for a template of some hundred kilobytes. An element keeps every attribute up to
// a bound that no letter comes near; past it, and with a document type (whose attribute defaults the
// reader looks up for every element), the template is refused.
TEST_F(LetterMergeTest, OneElementsAttributesHaveABoundAndAreCopiedWhole)
{
    // The pattern once for each number from 0 to count - 1, each "%" in it replaced by the number.
    const auto numbered = [](const char* pattern, int count) {
        QByteArray out;
        for (int i = 0; i < count; ++i)
            out += QByteArray(pattern).replace("%", QByteArray::number(i));
        return out;
    };
    const QByteArray declarations = numbered(" xmlns:n%=\"urn:n%\"", 100);
    const QByteArray attributes = numbered(" n%:a=\"%\"", 100);
    // Signs of markup in values and in comments are no attributes.
    const QByteArray tricky = numbered(" b%='x=\"y\">'", 100) + numbered(" c%=\"x='y'>\"", 100);
    const QByteArray comment = "<!-- <x" + QByteArray(" a=\"1\"").repeated(300) + "> -->";
    const QByteArray cdata = "<text:p><![CDATA[<x" + QByteArray(" a='1'").repeated(300) + ">]]></text:p>";
    const struct {
        QByteArray body;
        int attributes;
    } merged[] = {
        {"<text:p" + declarations + attributes + ">#Nachname$</text:p>", 100},
        {"<text:p" + tricky + ">x</text:p>" + comment + cdata, 200},
    };
    for (const auto& c : merged) {
        QByteArray letters;
        QString error;
        ASSERT_TRUE(MergeContent(ContentWith("", c.body), {Addressee("Anna", "Abel"), Addressee("Bert", "Bauer")}, "",
                                 &letters, &error))
            << error.toStdString();
        EXPECT_TRUE(WellFormed(letters));
        QXmlStreamReader reader(letters);
        int paragraphs = 0;
        while (!reader.atEnd()) {
            reader.readNext();
            if (!reader.isStartElement() || reader.name() != QLatin1String("p") || reader.attributes().size() < 2)
                continue;
            ++paragraphs;
            EXPECT_EQ(reader.attributes().size(), c.attributes);
            if (c.attributes == 100) {
                EXPECT_EQ(reader.attributes().value(QStringLiteral("urn:n7"), QStringLiteral("a")), QLatin1String("7"));
            }
        }
        EXPECT_FALSE(reader.hasError());
        EXPECT_EQ(paragraphs, 2) << "each letter keeps them all";
    }

    const QByteArray plain = ContentWith("", "<text:p/>");
    const QByteArray withoutDeclaration = plain.mid(plain.indexOf("?>") + 2);
    const struct {
        QByteArray content;
        QString reason;
    } refused[] = {
        {ContentWith("", "<text:p" + attributes + declarations + numbered(" x%=\"1\"", 57) + "/>"),
         "(Zeile 1): Ein Element hat mehr als 256 Attribute."},
        {ContentWith(numbered(" xmlns:m%=\"urn:m\"", 300), "<text:p/>"),
         "(Zeile 1): Ein Element hat mehr als 256 Attribute."},
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE office:document-content [<!ATTLIST text:p text:a CDATA \"v\">]>" +
             withoutDeclaration,
         "(Zeile 2): Eine Dokumenttypdefinition (DOCTYPE) ist in einer Briefvorlage nicht vorgesehen."},
    };
    for (const auto& c : refused) {
        QByteArray merged;
        QString error;
        EXPECT_FALSE(MergeContent(c.content, {Addressee("Anna", "Abel")}, "", &merged, &error));
        EXPECT_EQ(error.toStdString(), ("Der Inhalt der Vorlage ist fehlerhaft " + c.reason).toStdString());
    }
}

// content (UTF-8) in another encoding: with a byte-order mark or without, or named by the XML declaration,
// which then replaces the one content starts with.
QByteArray Encoded(const QByteArray& content, QStringConverter::Encoding encoding, bool bom, const char* declared = nullptr)
{
    QString text = QString::fromUtf8(content);
    if (declared) {
        const qsizetype end = text.startsWith(QLatin1String("<?xml")) ? text.indexOf(QLatin1String("?>")) + 2 : 0;
        text.replace(0, end, QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(QLatin1String(declared)));
    }
    QStringEncoder encoder(encoding, bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder.encode(text);
}

struct Encoding {
    const char* name;
    QStringConverter::Encoding encoding;
    bool bom;
    const char* declared;
};
const Encoding kEncodings[] = {
    {"UTF-16LE with BOM", QStringConverter::Utf16LE, true, nullptr},
    {"UTF-16BE with BOM", QStringConverter::Utf16BE, true, nullptr},
    {"UTF-16LE without BOM", QStringConverter::Utf16LE, false, nullptr},
    {"UTF-32LE with BOM", QStringConverter::Utf32LE, true, nullptr},
    {"UTF-8 with BOM", QStringConverter::Utf8, true, nullptr},
    {"ISO-8859-1 by its declaration", QStringConverter::Latin1, false, "ISO-8859-1"},
};

// The bounds and the refusal of a document type were checked on the bytes as ASCII: in UTF-16 a template
// of ten thousand namespace declarations, or with a document type, went through and took its time.
TEST_F(LetterMergeTest, TheBoundsHoldInEveryEncodingTheReaderTakes)
{
    const auto numbered = [](const char* pattern, int count) {
        QByteArray out;
        for (int i = 0; i < count; ++i)
            out += QByteArray(pattern).replace("%", QByteArray::number(i));
        return out;
    };
    const QByteArray plain = ContentWith("", "<text:p/>");
    const QByteArray nested = "<text:section" + numbered(" xmlns:a%=\"urn:a\"", 100) + "><text:section" +
                              numbered(" xmlns:b%=\"urn:b\"", 100) + "><text:p" +
                              numbered(" xmlns:c%=\"urn:c\"", 100) + "/></text:section></text:section>";
    const struct {
        QByteArray content;
        QString reason;
    } refused[] = {
        {ContentWith("", "<text:p" + numbered(" x%=\"1\"", 257) + "/>"), "(Zeile 1): Ein Element hat mehr als 256 Attribute."},
        {ContentWith("", nested), "(Zeile 1): An einer Stelle gelten mehr als 256 Namensraumangaben."},
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE office:document-content [<!ATTLIST text:p text:a CDATA \"v\">]>" +
             plain.mid(plain.indexOf("?>") + 2),
         "(Zeile 2): Eine Dokumenttypdefinition (DOCTYPE) ist in einer Briefvorlage nicht vorgesehen."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.reason.toStdString());
        QByteArray merged;
        QString error;
        EXPECT_FALSE(MergeContent(c.content, {Addressee("Anna", "Abel")}, "", &merged, &error));
        ASSERT_EQ(error.toStdString(), ("Der Inhalt der Vorlage ist fehlerhaft " + c.reason).toStdString());
        for (const Encoding& e : kEncodings) {
            QString encodedError;
            EXPECT_FALSE(MergeContent(Encoded(c.content, e.encoding, e.bom, e.declared), {Addressee("Anna", "Abel")},
                                      "", &merged, &encodedError))
                << e.name;
            EXPECT_EQ(encodedError.toStdString(), error.toStdString()) << e.name;
        }
    }
}

TEST_F(LetterMergeTest, ATemplateInAnotherEncodingGivesTheSameLettersInUtf8)
{
    const QByteArray content = ContentWith("", "<text:p>Grüße an #Nachname$ in Köln</text:p>");
    const std::vector<BriefDatensatz> records = {Addressee("Anna", "Äbel"), Addressee("Bert", "Bauer")};
    const QStringList letters = {"Grüße an Äbel in Köln", "<neu>", "Grüße an Bauer in Köln"};
    for (const Encoding& e : kEncodings) {
        SCOPED_TRACE(e.name);
        QByteArray merged;
        QString error;
        ASSERT_TRUE(MergeContent(Encoded(content, e.encoding, e.bom, e.declared), records, "", &merged, &error))
            << error.toStdString();
        EXPECT_TRUE(merged.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << merged.left(60).toStdString();
        EXPECT_EQ(Paragraphs(merged), letters);
    }

    // An encoding the reader cannot take, and bytes that are not in the encoding, are said in German.
    const struct {
        QByteArray content;
        QString reason;
    } refused[] = {
        {Encoded(content, QStringConverter::Utf8, false, "x-unbekannt"),
         "Der Inhalt der Vorlage ist in der Zeichenkodierung \"x-unbekannt\" geschrieben, die Kalvor nicht lesen kann. "
         "Bitte speichern Sie die Vorlage in UTF-8."},
        {Encoded(content, QStringConverter::Latin1, false, nullptr),
         "Der Inhalt der Vorlage ist fehlerhaft: Er enthält Zeichen, die in seiner Zeichenkodierung (UTF-8) ungültig "
         "sind."},
    };
    for (const auto& c : refused) {
        QByteArray merged;
        QString error;
        EXPECT_FALSE(MergeContent(c.content, records, "", &merged, &error));
        EXPECT_EQ(error.toStdString(), c.reason.toStdString());
    }
}

// Every copy of the letter was made of the first body text: a second one got the first one's letters, and
// without the names the first one declares on itself they were no XML.
TEST_F(LetterMergeTest, ATemplateWithMoreThanOneBodyTextIsRefused)
{
    const auto content = [](const QByteArray& inside) {
        return "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\">\n" +
               inside + "</office:document-content>";
    };
    const QByteArray first = "<office:body><office:text xmlns:x=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\">"
                             "<x:p>#Nachname$</x:p></office:text>";
    const QString reason = "Der Inhalt der Vorlage ist fehlerhaft (Zeile 2): Er hat mehr als einen %1; ein Textdokument "
                           "hat nur einen.";
    const struct {
        QByteArray content;
        QString reason;
    } refused[] = {
        {content(first + "<office:text><text:p>Zweiter Teil</text:p></office:text></office:body>"),
         reason.arg("Textteil (office:text)")},
        {content(first + "</office:body><office:body><office:text><text:p>Zweiter Teil</text:p></office:text>"
                         "</office:body>"),
         reason.arg("Dokumentteil (office:body)")},
    };
    for (const auto& c : refused) {
        QByteArray merged;
        QString error;
        EXPECT_FALSE(MergeContent(c.content, {Addressee("Anna", "Abel"), Addressee("Bert", "Bauer")}, "", &merged, &error));
        EXPECT_EQ(error.toStdString(), c.reason.toStdString());
    }

    // A body text deeper down is not the document's: the letters are made of the one under the root's body.
    QByteArray merged;
    QString error;
    ASSERT_TRUE(MergeContent(content("<office:automatic-styles><office:body><office:text><text:p>Anderswo</text:p>"
                                     "</office:text></office:body></office:automatic-styles>" +
                                     first + "</office:body>"),
                             {Addressee("Anna", "Abel"), Addressee("Bert", "Bauer")}, "", &merged, &error))
        << error.toStdString();
    EXPECT_EQ(Paragraphs(merged), QStringList({"Anderswo", "Abel", "<neu>", "Bauer"}));
}

} // namespace
