// The paste-safe text fields: a paste or drop that brings no text leaves the field as it was. On an X
// display an empty clipboard reaches the field as data without a single format, which the toolkit's own
// text fields crash on; the offscreen platform hands over nothing instead, so the cases below put such data
// on the clipboard themselves. The same cases run under a virtual X display with the real empty clipboard
// (the test "widgets_paste_x11").
#include "gui/MailComposeDlg.h"
#include "gui/PasteSafeTextEdit.h"

#include "fixtures/GuiTest.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

namespace {

// The fields' insert path, which a paste and a drop take, opened for the test.
class OpenPlainEdit : public CPasteSafePlainEdit {
public:
    using CPasteSafePlainEdit::canInsertFromMimeData;
    using CPasteSafePlainEdit::insertFromMimeData;
};

class OpenRichEdit : public CPasteSafeRichEdit {
public:
    using CPasteSafeRichEdit::canInsertFromMimeData;
    using CPasteSafeRichEdit::insertFromMimeData;
};

struct SMimeCase {
    const char* name;
    std::function<QMimeData*()> make; // null: no data at all
};

std::vector<SMimeCase> DataWithoutText()
{
    return {
        {"no data", nullptr},
        {"data without formats", [] { return new QMimeData; }},
        {"an empty text", [] {
             auto* data = new QMimeData;
             data->setText(QString());
             return data;
         }},
        {"an image only", [] {
             auto* data = new QMimeData;
             data->setImageData(QImage(4, 4, QImage::Format_RGB32));
             return data;
         }},
        {"a foreign kind", [] {
             auto* data = new QMimeData;
             data->setData(QStringLiteral("application/x-fremd"), QByteArray("\x01\x02", 2));
             return data;
         }},
        {"markdown without a plain text", [] {
             auto* data = new QMimeData;
             data->setData(QStringLiteral("text/markdown"), QByteArray());
             return data;
         }},
    };
}

TEST(PasteSafeTextEditTest, InsertingDataWithoutTextLeavesEveryFieldAsItWas)
{
    OpenPlainEdit plain;
    plain.setPlainText(QStringLiteral("Frist beachten"));
    OpenRichEdit rich;
    rich.setHtml(QStringLiteral("<b>Bericht</b>"));
    for (const SMimeCase& c : DataWithoutText()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QMimeData> data(c.make ? c.make() : nullptr);
        EXPECT_FALSE(plain.canInsertFromMimeData(data.get()));
        plain.insertFromMimeData(data.get());
        EXPECT_EQ(plain.toPlainText(), QStringLiteral("Frist beachten"));
        EXPECT_FALSE(rich.canInsertFromMimeData(data.get()));
        rich.insertFromMimeData(data.get());
        EXPECT_EQ(rich.toPlainText(), QStringLiteral("Bericht"));
    }
}

TEST(PasteSafeTextEditTest, TextIsInsertedAndHtmlOnlyWhereTheFieldTakesRichText)
{
    QMimeData text;
    text.setText(QStringLiteral("Rückruf"));
    QMimeData html;
    html.setHtml(QStringLiteral("<i>kursiv</i>"));

    OpenPlainEdit plain;
    plain.insertFromMimeData(&text);
    EXPECT_EQ(plain.toPlainText(), QStringLiteral("Rückruf"));
    EXPECT_FALSE(plain.canInsertFromMimeData(&html));
    plain.insertFromMimeData(&html);
    EXPECT_EQ(plain.toPlainText(), QStringLiteral("Rückruf"));

    OpenRichEdit rich;
    rich.insertFromMimeData(&html);
    EXPECT_EQ(rich.toPlainText(), QStringLiteral("kursiv"));
    EXPECT_TRUE(rich.toHtml().contains(QStringLiteral("italic")));
    rich.setAcceptRichText(false);
    rich.clear();
    EXPECT_FALSE(rich.canInsertFromMimeData(&html));
    rich.insertFromMimeData(&text);
    EXPECT_EQ(rich.toPlainText(), QStringLiteral("Rückruf"));
}

// A multi-line field of a window, its text before the paste, and the window that holds it.
struct SFieldKind {
    const char* name;
    std::function<QWidget*(std::unique_ptr<QWidget>& window)> make;
};

std::vector<SFieldKind> FieldKinds()
{
    return {
        {"plain field", [](std::unique_ptr<QWidget>& window) {
             auto* field = new CPasteSafePlainEdit(QStringLiteral("Notiz"));
             window.reset(field);
             return field;
         }},
        {"rich field", [](std::unique_ptr<QWidget>& window) {
             auto* field = new CPasteSafeRichEdit;
             field->setHtml(QStringLiteral("<b>Notiz</b>"));
             window.reset(field);
             return field;
         }},
        {"read-only view", [](std::unique_ptr<QWidget>& window) {
             auto* field = new CPasteSafeRichEdit;
             field->setHtml(QStringLiteral("<b>Notiz</b>"));
             field->setReadOnly(true);
             window.reset(field);
             return field;
         }},
        {"mail text", [](std::unique_ptr<QWidget>& window) {
             auto* form = new CMailComposeDlg(nullptr, [](const QString&, const QString&, const QString&, QString&) {
                 return true;
             });
             form->SetFields(QStringLiteral("eva@kern.example"), QStringLiteral("Termin"), QStringLiteral("Notiz"), {});
             window.reset(form);
             return kvtest::Child<QWidget>(form, "text");
         }},
    };
}

QString TextOf(QWidget* field)
{
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        return plain->toPlainText();
    return qobject_cast<QTextEdit*>(field)->toPlainText();
}

TEST(PasteSafeTextEditTest, CtrlVWithoutTextOnTheClipboardChangesNoKindOfField)
{
    // An emptied clipboard is what a new desktop session has; data without formats is how X hands it over.
    const std::vector<std::pair<const char*, std::function<void(QClipboard*)>>> clipboards{
        {"emptied", [](QClipboard* clipboard) { clipboard->clear(); }},
        {"data without formats", [](QClipboard* clipboard) { clipboard->setMimeData(new QMimeData); }},
        {"an image only", [](QClipboard* clipboard) { clipboard->setImage(QImage(4, 4, QImage::Format_RGB32)); }},
    };
    for (const auto& [state, fill] : clipboards) {
        for (const SFieldKind& kind : FieldKinds()) {
            SCOPED_TRACE(std::string(kind.name) + ", clipboard " + state);
            fill(QGuiApplication::clipboard());
            std::unique_ptr<QWidget> window;
            QWidget* field = kind.make(window);
            window->show();
            field->setFocus();
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(TextOf(field), QStringLiteral("Notiz"));
            // The context menu's "Einfügen" takes the same path.
            QMetaObject::invokeMethod(field, "paste");
            EXPECT_EQ(TextOf(field), QStringLiteral("Notiz"));
        }
    }
}

TEST(PasteSafeTextEditTest, CtrlVPastesATextFromTheClipboard)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("Bitte zurückrufen"));
    CPasteSafePlainEdit field;
    field.show();
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field.toPlainText(), QStringLiteral("Bitte zurückrufen"));
}

} // namespace
