#include "kalvor/shell/LineRecord.h"

#include "kalvor/data/TypedMarks.h"

#include "gui/DataExchange.h"
#include "gui/DateField.h"
#include "gui/DialogParts.h"
#include "gui/QtText.h"
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/TypedMarks.h"
#include "kalvor/domain/Totals.h"
#include "kalvor/shell/ContractGoneBox.h"
#include "kalvor/shell/StringIds.h"
#include "kalvor/shell/StringTable.h"
#include "kalvor/shell/TableErrorBox.h"
#include "platform/TextFormat.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cmath>
#include <set>
#include <type_traits>
#include <utility>

namespace {

ERowValue StoredKind(ELineField kind)
{
    switch (kind) {
    case ELineField::Check:
    case ELineField::IntText:
    case ELineField::Int:
        return ERowValue::OptionalInt;
    case ELineField::Amount:
        return ERowValue::Double;
    case ELineField::Text:
    case ELineField::Choice:
        return ERowValue::Text;
    case ELineField::Date:
        return ERowValue::Date;
    case ELineField::Time:
        return ERowValue::Time;
    }
    return ERowValue::OptionalInt;
}

std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

// The member of an IntText, Text or Choice field as the window's text.
QString TextOf(const SLineField& field)
{
    if (field.utf8)
        return ToQ(*static_cast<const std::string*>(field.member));
    return *static_cast<const QString*>(field.member);
}

void SetText(const SLineField& field, const QString& text)
{
    if (field.utf8)
        *static_cast<std::string*>(field.member) = Utf8(text);
    else
        *static_cast<QString*>(field.member) = text;
}

// A stored value as the window holds it once loaded: NULL numbers are 0, an empty count is 0 where the
// field writes it so.
SRowValue AsHeld(const SLineField& field, const SRowValue& stored)
{
    if (!stored.null)
        return stored;
    switch (field.kind) {
    case ELineField::Check:
    case ELineField::Int:
        return SRowValue::OptionalInt(0);
    case ELineField::Amount:
        return SRowValue::Double(0.0);
    case ELineField::IntText:
        return field.emptyIsZero ? SRowValue::OptionalInt(0) : stored;
    default:
        return stored;
    }
}

// Whether a whole number just taken lies outside its field's range: then the field fails its check (the
// caller puts its member back, as a field that fails keeps it).
bool OutOfRange(CDataExchange& dx, const SLineField& field, double number)
{
    if (!field.wholeRange || !dx.Saving() || !dx.Active() || (number >= field.min && number <= field.max))
        return false;
    dx.Fail(field.control, RangeMessage(field.control, field.min, field.max));
    return true;
}

// The grid that lays out control's parent, and control's row and column in it; null when control lies
// in no such grid.
QGridLayout* GridCell(const QWidget* control, int* row, int* column)
{
    const QWidget* parent = control->parentWidget();
    auto* grid = parent ? qobject_cast<QGridLayout*>(parent->layout()) : nullptr;
    const int index = grid ? grid->indexOf(const_cast<QWidget*>(control)) : -1;
    if (index < 0)
        return nullptr;
    int rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(index, row, column, &rowSpan, &columnSpan);
    return grid;
}

// The text of the first cell of control's row in the grid that lays out its parent (a premium beside its
// check box); "" when there is none.
QString RowCaption(const QWidget* control)
{
    int row = 0, column = 0;
    QGridLayout* grid = GridCell(control, &row, &column);
    if (!grid)
        return {};
    QLayoutItem* first = column > 0 ? grid->itemAtPosition(row, 0) : nullptr;
    QWidget* widget = first ? first->widget() : nullptr;
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    return {};
}

QString PlainCaption(QString text);

// Whether layout holds widget, itself or in one of its layouts.
bool Holds(const QLayout* layout, const QWidget* widget)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == widget || (item->layout() && Holds(item->layout(), widget)))
            return true;
    }
    return false;
}

// The question in the row of boxes that holds control beside it: the label before it that names no field
// of its own ("Wurde bereits ein Antrag abgelehnt" before "Ja"); "" when there is none.
QString QuestionBeside(const QLayout* layout, const QWidget* control)
{
    QString question;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == control)
            return qobject_cast<const QBoxLayout*>(layout) ? question : QString();
        if (auto* label = qobject_cast<QLabel*>(item->widget()); label && !label->buddy())
            question = label->text();
        if (item->layout() && Holds(item->layout(), control))
            return QuestionBeside(item->layout(), control);
    }
    return {};
}

// What the field at control answers: the question beside it in its row of boxes, else in the grid that
// lays out its parent the nearest row, its own (the cell or a row of boxes in it) or one above, whose first
// cell is a question (a label that names no field of its own) or a check box it goes with; "" when there is
// none.
QString QuestionAbove(const QWidget* control)
{
    const QWidget* parent = control->parentWidget();
    QLayout* layout = parent ? parent->layout() : nullptr;
    if (!layout)
        return {};
    if (QString beside = QuestionBeside(layout, control); !beside.trimmed().isEmpty())
        return beside;
    auto* grid = qobject_cast<QGridLayout*>(layout);
    int index = -1;
    for (int i = 0; grid && i < grid->count() && index < 0; ++i) {
        QLayoutItem* item = grid->itemAt(i);
        if (item->widget() == control || (item->layout() && Holds(item->layout(), control)))
            index = i;
    }
    if (index < 0)
        return {};
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    for (int above = row; above >= 0; --above) {
        QLayoutItem* first = grid->itemAtPosition(above, 0);
        QWidget* widget = first ? first->widget() : nullptr;
        if (widget == control)
            continue;
        if (auto* label = qobject_cast<QLabel*>(widget); label && !label->buddy() && !label->text().trimmed().isEmpty())
            return label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(widget); button && !button->text().trimmed().isEmpty())
            return button->text();
    }
    return {};
}

// The headings of the column of control in the grid that lays out its parent (a table of fields such as
// "VN / VP A:" over "Tarif"): the labels that name no field of their own at the top of its column, above
// the first field there; empty when there are none.
QStringList ColumnHeadings(const QWidget* control)
{
    int row = 0, column = 0;
    QGridLayout* grid = GridCell(control, &row, &column);
    if (!grid)
        return {};
    QStringList headings;
    for (int above = 0; above < row; ++above) {
        QLayoutItem* cell = grid->itemAtPosition(above, column);
        if (!cell)
            continue;
        // A question that spans the row from its first column heads the row, not the column.
        int cellRow = 0, cellColumn = 0, cellRowSpan = 0, cellColumnSpan = 0;
        grid->getItemPosition(grid->indexOf(cell), &cellRow, &cellColumn, &cellRowSpan, &cellColumnSpan);
        if (cellColumn == 0 && column > 0)
            continue;
        auto* label = qobject_cast<QLabel*>(cell->widget());
        if (!label)
            break;
        if (!label->buddy() && !label->text().trimmed().isEmpty())
            headings.append(PlainCaption(label->text()));
    }
    return headings;
}

// A caption as a conflict box quotes it: without its accelerator mark, the spaces at its ends and a colon
// at its end.
QString PlainCaption(QString text)
{
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    if (text.endsWith(QLatin1Char(':')))
        text = text.chopped(1).trimmed();
    return text;
}

} // namespace

// ---- CLineFields ------------------------------------------------------------------------------------

CLineFields& CLineFields::Add(const char* column, ELineField kind, void* member, QWidget* control)
{
    SLineField field{column, kind, member, control};
    field.loadGroup = m_loadGroup;
    field.updateGroup = m_updateGroup;
    m_fields.push_back(field);
    return *this;
}

CLineFields& CLineFields::AddUtf8(const char* column, ELineField kind, std::string& member, QWidget* control)
{
    Add(column, kind, &member, control);
    Last().utf8 = true;
    return *this;
}

SLineField& CLineFields::Last()
{
    return m_fields.back();
}

CLineFields& CLineFields::Check(const char* column, int& member, QAbstractButton* control)
{
    return Add(column, ELineField::Check, &member, control);
}

CLineFields& CLineFields::IntText(const char* column, QString& member, QLineEdit* control)
{
    return Add(column, ELineField::IntText, &member, control);
}

CLineFields& CLineFields::IntText(const char* column, std::string& member, QLineEdit* control)
{
    return AddUtf8(column, ELineField::IntText, member, control);
}

CLineFields& CLineFields::Int(const char* column, int& member, QLineEdit* control)
{
    return Add(column, ELineField::Int, &member, control);
}

CLineFields& CLineFields::Amount(const char* column, double& member, QLineEdit* control)
{
    return Add(column, ELineField::Amount, &member, control);
}

CLineFields& CLineFields::Text(const char* column, QString& member, QWidget* control)
{
    return Add(column, ELineField::Text, &member, control);
}

CLineFields& CLineFields::Text(const char* column, std::string& member, QWidget* control)
{
    return AddUtf8(column, ELineField::Text, member, control);
}

CLineFields& CLineFields::Choice(const char* column, QString& member, QComboBox* control)
{
    return Add(column, ELineField::Choice, &member, control);
}

CLineFields& CLineFields::Choice(const char* column, std::string& member, QComboBox* control)
{
    return AddUtf8(column, ELineField::Choice, member, control);
}

CLineFields& CLineFields::Date(const char* column, COleDateTime& member, CDateField* control)
{
    return Add(column, ELineField::Date, &member, control);
}

CLineFields& CLineFields::Time(const char* column, COleDateTime& member, QLineEdit* control)
{
    return Add(column, ELineField::Time, &member, control);
}

CLineFields& CLineFields::InInsert()
{
    Last().inInsert = true;
    return *this;
}

CLineFields& CLineFields::EmptyIsZero()
{
    Last().emptyIsZero = true;
    return *this;
}

CLineFields& CLineFields::Range(double min, double max)
{
    Last().checkRange = true;
    Last().wholeRange = Last().kind == ELineField::Int || Last().kind == ELineField::IntText;
    Last().min = min;
    Last().max = max;
    return *this;
}

CLineFields& CLineFields::NoRange()
{
    Last().checkRange = false;
    return *this;
}

CLineFields& CLineFields::Derived()
{
    Last().derived = true;
    Last().total = FindLineTotalRule(m_table, Last().column);
    // A total without its rule is a programming error, never input.
    if (!Last().total)
        std::abort();
    return *this;
}

CLineFields& CLineFields::Caption(const char* caption)
{
    Last().caption = caption;
    return *this;
}

CLineFields& CLineFields::DateRange(const COleDateTime& min, const COleDateTime& max)
{
    Last().dateRange = true;
    Last().dateMin = min;
    Last().dateMax = max;
    return *this;
}

CLineFields& CLineFields::Groups(int loadGroup, int updateGroup)
{
    m_loadGroup = loadGroup;
    m_updateGroup = updateGroup;
    return *this;
}

// ---- CLineRecord ------------------------------------------------------------------------------------

CLineRecord::CLineRecord(const char* table, QWidget* owner) : m_service(table), m_pOwner(owner), m_fields(table) {}

void CLineRecord::FromRequest(const SLineDetailsRequest& request)
{
    m_nVtId = request.vtId;
    m_nKdId = request.kdId;
    m_strKundennr = ToQ(request.kundennr);
    m_strVersnummer = ToQ(request.versnummer);
    m_dBeitrag = request.premium;
    m_dStoredBeitrag = request.premium;
    m_nLineCode = request.lineCode;
    m_contractRead = request.contractRead;
    m_bHandedTyped = request.premiumTyped;
}

void CLineRecord::ToRequest(SLineDetailsRequest& request) const
{
    if (!m_bPremiumLine)
        return;
    // What the row holds, not what the window showed: a save may have merged with another workstation's
    // change of the row, or been refused.
    request.premium = m_savedPremium ? *m_savedPremium : CentAmount(m_dBeitrag);
    request.premiumBefore = m_premiumBefore;
    if (m_contractRead)
        request.rowWritten = m_bWroteRow;
}

bool CLineRecord::CheckExists()
{
    WatchTotals();
    if (m_nVtId < 1) {
        // The editor could not store the contract: there is nothing to keep details of.
        m_bCheckFailed = false;
        m_nKey = -1;
        m_nRowState = kRowStateNew;
        return true;
    }
    bool found = false;
    int key = -1;
    const short code = m_service.Find(m_nVtId, &found, &key);
    m_bCheckFailed = code != kResultOk;
    if (m_bCheckFailed) {
        ShowReadError(m_pOwner, m_service.LastFailure());
        found = false;
    }
    m_nKey = found ? key : -1;
    m_nRowState = found ? kRowStateExisting : kRowStateNew;
    return !m_bCheckFailed;
}

SRowValue CLineRecord::ValueOf(const SLineField& field) const
{
    switch (field.kind) {
    case ELineField::Check:
    case ELineField::Int:
        return SRowValue::OptionalInt(*static_cast<const int*>(field.member));
    case ELineField::IntText: {
        const QString text = TextOf(field);
        if (text.trimmed().isEmpty())
            return field.emptyIsZero ? SRowValue::OptionalInt(0) : SRowValue::Null(ERowValue::OptionalInt);
        return SRowValue::OptionalInt(IntTextValue(text));
    }
    case ELineField::Amount:
        return SRowValue::Double(*static_cast<const double*>(field.member));
    case ELineField::Text:
    case ELineField::Choice:
        if (field.utf8)
            return SRowValue::Text(*static_cast<const std::string*>(field.member));
        return SRowValue::Text(Utf8(*static_cast<const QString*>(field.member)));
    case ELineField::Date:
        return SRowValue::Date(*static_cast<const COleDateTime*>(field.member));
    case ELineField::Time:
        return SRowValue::Time(*static_cast<const COleDateTime*>(field.member));
    }
    return SRowValue::Null(ERowValue::OptionalInt);
}

QString CLineRecord::LabelOf(const SLineField& field) const
{
    if (field.caption)
        return QString::fromUtf8(field.caption);
    QString text;
    if (field.control && m_pOwner) {
        for (const QLabel* label : m_pOwner->findChildren<QLabel*>())
            if (label->buddy() == field.control) {
                text = label->text();
                break;
            }
        if (text.trimmed().isEmpty())
            if (const auto* button = qobject_cast<const QAbstractButton*>(field.control))
                text = button->text();
        if (text.trimmed().isEmpty())
            text = RowCaption(field.control);
    }
    return PlainCaption(text);
}

std::string CLineRecord::CaptionOf(const SLineField& field) const
{
    const QString label = LabelOf(field);
    if (label.isEmpty())
        return std::string(field.column);
    if (const QString place = PlaceOf(field); !place.isEmpty())
        return Utf8(label + QStringLiteral(" (") + place + QLatin1Char(')'));
    // A caption that other fields of the window share ("Ja", "Anzahl") is named with what it answers: the
    // question of its row, else the title of its group.
    bool repeated = false;
    for (const SLineField& other : m_fields.All())
        if (&other != &field && other.control && !other.derived && LabelOf(other) == label) {
            repeated = true;
            break;
        }
    if (!repeated || field.caption || !field.control)
        return Utf8(label);
    // Named by the question it answers and the headings of its column, else by its group.
    QStringList context;
    QString question = PlainCaption(QuestionAbove(field.control));
    if (question.endsWith(QLatin1Char('?')))
        question = question.chopped(1).trimmed();
    if (!question.isEmpty() && question != label)
        context.append(question);
    context.append(ColumnHeadings(field.control));
    if (context.isEmpty()) {
        for (const QWidget* up = field.control->parentWidget(); up && up != m_pOwner; up = up->parentWidget())
            if (const auto* group = qobject_cast<const QGroupBox*>(up); group && !group->title().isEmpty()) {
                context.append(PlainCaption(group->title()));
                break;
            }
    }
    return Utf8(context.isEmpty() ? label
                                  : label + QStringLiteral(" (") + context.join(QStringLiteral(", ")) + QLatin1Char(')'));
}

void CLineRecord::Assign(const SLineField& field, const SRowValue& value)
{
    switch (field.kind) {
    case ELineField::Check:
    case ELineField::Int:
        *static_cast<int*>(field.member) = value.null ? 0 : static_cast<int>(value.number);
        break;
    case ELineField::IntText:
        SetText(field, value.null ? QString() : QString::number(value.number));
        break;
    case ELineField::Amount:
        *static_cast<double*>(field.member) = value.null ? 0.0 : value.amount;
        break;
    case ELineField::Text:
    case ELineField::Choice:
        if (field.utf8)
            *static_cast<std::string*>(field.member) = value.null ? std::string() : value.text;
        else
            *static_cast<QString*>(field.member) = value.null ? QString() : ToQ(value.text);
        break;
    case ELineField::Date:
    case ELineField::Time:
        *static_cast<COleDateTime*>(field.member) = value.null ? NullDate() : value.date;
        break;
    }
}

void CLineRecord::LoadGroups()
{
    const std::vector<SLineField>& fields = m_fields.All();
    std::set<int> groups{1};
    for (const SLineField& field : fields)
        groups.insert(field.loadGroup);
    const SContractLineTable& table = m_service.Table();
    m_read.assign(fields.size(), std::nullopt);
    for (const int group : groups) {
        LineCells cells;
        std::vector<const SLineField*> read;
        if (group == 1) {
            if (table.copiesKundennr)
                cells.push_back({"Kundennr", SRowValue::Null(ERowValue::Text)});
            if (table.policyNumber)
                cells.push_back({table.policyNumber, SRowValue::Null(ERowValue::Text)});
        }
        const std::size_t numbers = cells.size();
        for (const SLineField& field : fields)
            if (field.loadGroup == group) {
                cells.push_back({field.column, SRowValue::Null(StoredKind(field.kind))});
                read.push_back(&field);
            }
        if (cells.empty())
            continue;
        bool found = false;
        if (m_service.Load(m_nKey, cells, &found, group) != kResultOk) {
            ShowReadError(m_pOwner, m_service.LastFailure());
            continue;
        }
        if (!found)
            continue;
        for (std::size_t i = 0; i < read.size(); ++i) {
            Assign(*read[i], cells[numbers + i].value);
            m_read[static_cast<std::size_t>(read[i] - fields.data())] = cells[numbers + i].value;
        }
        if (group == 1) {
            std::size_t at = 0;
            if (table.copiesKundennr)
                m_storedKundennr = cells[at++].value.text;
            if (table.policyNumber)
                m_storedVersnummer = cells[at].value.text;
            // The editor's numbers are the current ones; a stored copy only fills an empty one.
            if (m_strKundennr.isEmpty())
                m_strKundennr = ToQ(m_storedKundennr);
            if (m_strVersnummer.isEmpty())
                m_strVersnummer = ToQ(m_storedVersnummer);
        }
    }
    m_dStoredBeitrag = m_dBeitrag;
    LoadMarks();
}

void CLineRecord::LoadMarks()
{
    if (m_marks.empty() || IsNewRow())
        return;
    std::vector<std::string> names;
    for (const STotalMark& mark : m_marks)
        names.push_back(TypedMarkOf(m_fields.All()[mark.field].column));
    LineCells cells;
    for (const std::string& name : names)
        cells.push_back({name.c_str(), SRowValue::Null(ERowValue::Int)});
    bool found = false;
    if (m_service.Load(m_nKey, cells, &found) != kResultOk) {
        ShowReadError(m_pOwner, m_service.LastFailure());
        return;
    }
    for (std::size_t i = 0; found && i < m_marks.size(); ++i)
        m_marks[i].read = cells[i].value.number != 0;
}

void CLineRecord::WatchTotals()
{
    if (m_bWatching)
        return;
    m_bWatching = true;
    const std::vector<SLineField>& fields = m_fields.All();
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].derived && !MarkOf(i))
            m_marks.push_back({i, qobject_cast<QLineEdit*>(fields[i].control)});
    for (std::size_t m = 0; m < m_marks.size(); ++m)
        if (m_marks[m].edit)
            QObject::connect(m_marks[m].edit, &QLineEdit::textEdited, m_pOwner,
                             [this, m](const QString& text) { m_marks[m].typed = text; });
}

void CLineRecord::ShowsTotal(const char* column, QLineEdit* edit)
{
    const std::vector<SLineField>& fields = m_fields.All();
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (std::strcmp(fields[i].column, column) == 0)
            m_marks.push_back({i, edit, true});
}

CLineRecord::STotalMark* CLineRecord::MarkOf(std::size_t field)
{
    for (STotalMark& mark : m_marks)
        if (mark.field == field)
            return &mark;
    return nullptr;
}

namespace {

// Whether a field still shows the figure of text: an amount the field formatted after it was left is the
// same figure.
bool SameFigure(const QString& shown, const QString& text)
{
    double a = 0.0, b = 0.0;
    if (ParseAmount(shown, &a) && ParseAmount(text, &b))
        return CentAmount(a) == CentAmount(b);
    return shown.trimmed() == text.trimmed();
}

} // namespace

bool CLineRecord::TypedNow(const STotalMark& mark) const
{
    // Typed by its user, and not worked out again since (the field still shows what he typed); or shown as a
    // typed value and left as it was.
    if (!mark.edit)
        return mark.read;
    if (mark.typed)
        return SameFigure(mark.edit->text(), *mark.typed);
    return mark.shownTyped && SameFigure(mark.edit->text(), mark.shownText);
}

void CLineRecord::RememberShown()
{
    for (STotalMark& mark : m_marks) {
        // The editor's premium that a field shows as the total is typed only as the editor's net is; a row
        // the window shows as stored has its marks as read.
        const bool handed = IsNewRow() ? m_fields.All()[mark.field].member == &m_dBeitrag || mark.explicitEdit
                                       : mark.explicitEdit && m_bShowsHanded;
        mark.shownTyped = handed ? m_bHandedTyped : mark.read;
        mark.shownText = mark.edit ? mark.edit->text() : QString();
        mark.typed.reset();
    }
    m_remembered.clear();
    for (const SLineField& field : m_fields.All())
        m_remembered.push_back(ValueOf(field));
    m_otherRowPartsShown.clear();
    for (const SPartInOtherRow& part : m_otherRowParts)
        m_otherRowPartsShown.push_back(CentAmount(*part.member));
    m_dStoredBeitrag = m_dBeitrag;
}

bool CLineRecord::Changed(std::size_t index) const
{
    return index >= m_remembered.size() || !(ValueOf(m_fields.All()[index]) == m_remembered[index]);
}

CLineRecord::SSavePoint CLineRecord::SavePoint() const
{
    return {m_nKey, m_nRowState, m_remembered, m_read, m_storedKundennr, m_storedVersnummer, m_dStoredBeitrag,
            m_otherRowPartsShown};
}

void CLineRecord::RollBackTo(const SSavePoint& point)
{
    m_nKey = point.key;
    m_nRowState = point.rowState;
    m_remembered = point.remembered;
    m_read = point.read;
    m_storedKundennr = point.kundennr;
    m_storedVersnummer = point.versnummer;
    m_dStoredBeitrag = point.beitrag;
    m_otherRowPartsShown = point.otherRowPartsShown;
}

bool CLineRecord::SaveRow()
{
    if (!CanSave())
        return false;
    const SSavePoint before = SavePoint();
    m_bRowGone = false;
    m_bContractGone = false;
    m_written.clear();
    m_conflicts = {};
    m_bRefused = false;
    HoldAsStored();
    const std::vector<SLineField>& fields = m_fields.All();
    if (IsNewRow()) {
        // Another workstation may store the contract's row before this save: what counts as loaded of it is
        // what the window showed as the new row (its defaults, or empties).
        if (m_remembered.size() != fields.size()) {
            m_remembered.clear();
            for (const SLineField& field : fields)
                m_remembered.push_back(AsHeld(field, SRowValue::Null(StoredKind(field.kind))));
        }
        m_read.assign(fields.size(), std::nullopt);
    }
    SLineSave save;
    save.vtId = m_nVtId;
    save.key = IsNewRow() ? -1 : m_nKey;
    save.kundennr = Utf8(m_strKundennr);
    save.versnummer = Utf8(m_strVersnummer);
    save.storedKundennr = m_storedKundennr;
    save.storedVersnummer = m_storedVersnummer;
    save.numbersInInsertOnly = m_bNumbersInInsertOnly;
    save.columns = Columns();
    for (const SLineField& field : fields) {
        save.updateGroups.push_back(field.updateGroup);
        save.inInsert.push_back(field.inInsert);
    }
    save.shownAsStored = m_remembered.size() == fields.size();
    save.otherRows = OtherRowParts();
    if (m_contractRead) {
        save.lineCode = m_nLineCode;
        save.contractRead = *m_contractRead;
    }
    SLineSaved saved;
    if (m_service.Save(save, &saved) != kResultOk) {
        // Nothing is stored: the window goes on as before the save, with what was typed. What the save found
        // wrong is said once its transaction has ended (a failed statement has been shown by its wrapper).
        RollBackTo(before);
        TakeFailure(saved);
        return false;
    }
    if (save.lineCode > 0 && !m_bWroteRow && (saved.inserted || !saved.written.empty())) {
        m_bWroteRow = true;
        m_premiumBefore = saved.premiumBefore;
    }
    m_bRefused = saved.refused;
    if (saved.refused && saved.key < 1) {
        // The new row was refused whole: nothing of it is stored, the window stays as before the save.
        RollBackTo(before);
        m_conflicts = saved.conflicts;
        m_savedPremium = StoredPremium();
        return true;
    }
    if (save.lineCode > 0)
        m_savedPremium = saved.premiumAfter ? *saved.premiumAfter : StoredPremium();
    m_written = saved.written;
    m_conflicts = saved.conflicts;
    if (saved.foundAgain)
        m_read = saved.read;
    m_nKey = saved.key;
    m_nRowState = kRowStateExisting;
    if (saved.inserted) {
        m_storedKundennr = Utf8(m_strKundennr);
        m_storedVersnummer = Utf8(m_strVersnummer);
    } else if (save.shownAsStored) {
        TakeStoredTotals(saved.stored);
    }
    if (!m_strKundennr.isEmpty())
        m_storedKundennr = Utf8(m_strKundennr);
    if (!m_strVersnummer.isEmpty())
        m_storedVersnummer = Utf8(m_strVersnummer);
    // The marks as the save left them: as the window held them where it wrote the row, as stored otherwise.
    for (STotalMark& mark : m_marks) {
        const std::string name = TypedMarkOf(fields[mark.field].column);
        if (saved.stored.Has(name))
            mark.read = saved.stored.Int(name) != 0;
        else if (std::find(m_written.begin(), m_written.end(), name) != m_written.end())
            mark.read = save.columns[mark.field].typed;
    }
    m_bShowsHanded = false;
    // What this save wrote is what the row holds now; the rest stays as read.
    m_read.resize(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (std::find(m_written.begin(), m_written.end(), fields[i].column) != m_written.end())
            m_read[i] = ValueOf(fields[i]);
    RememberShown();
    return true;
}

void CLineRecord::TakeFailure(const SLineSaved& saved)
{
    if (saved.contractGone) {
        m_bContractGone = true;
        m_bGonePending = true;
    } else if (saved.readFailed) {
        m_nPendingError = kTextReadFailed;
        m_pendingTable = m_service.LastFailure().table;
    } else if (saved.keyNotRead) {
        // Stored, but its key was not read back: the row could not be completed, so it went back.
        m_nPendingError = kTextNewIdFailed;
    } else if (saved.rowGone) {
        // Another workstation deleted the row: the next save stores it anew, with every field.
        m_bRowGone = true;
        m_nPendingError = kTextUpdateFailed;
        m_nKey = -1;
        m_nRowState = kRowStateNew;
        m_remembered.clear();
    }
    ShowPendingError();
}

bool CLineRecord::TotalsFollowStoredParts()
{
    if (IsNewRow() || !CanSave() || m_otherRowParts.empty())
        return true;
    SLineSaved saved;
    if (m_service.FollowParts(m_nVtId, m_nKey, OtherRowParts(), m_contractRead ? m_nLineCode : 0, &saved) !=
        kResultOk) {
        TakeFailure(saved);
        return false;
    }
    if (saved.written.empty())
        return true;
    if (m_contractRead && !m_bWroteRow) {
        m_bWroteRow = true;
        m_premiumBefore = saved.premiumBefore;
    }
    if (saved.premiumAfter) {
        m_savedPremium = *saved.premiumAfter;
        m_dStoredBeitrag = *saved.premiumAfter;
    }
    // What the window showed of the totals and parts stays what counts as shown: its next save decides them
    // with the row as stored then, this write counting as another's that its rules give.
    return true;
}

void CLineRecord::TakeStoredTotals(const CRowValues& stored)
{
    // The window holds each total as the row does now, and a part in another row as the total counted it.
    // What was read of a total counts no more: the next save compares with the total as stored now.
    const std::vector<SLineField>& fields = m_fields.All();
    m_read.resize(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const SLineField& field = fields[i];
        if (!field.derived || !stored.Has(field.column))
            continue;
        const double value = stored.Double(field.column);
        const SRowValue held = ValueOf(field);
        const double shown =
            held.null ? 0.0 : held.kind == ERowValue::OptionalInt ? held.number : CentAmount(held.amount);
        if (value != shown) // an empty rate stays empty where the row holds none
            Assign(field, StoredKind(field.kind) == ERowValue::OptionalInt ? SRowValue::OptionalInt(std::lround(value))
                                                                             : SRowValue::Double(value));
        m_read[i] = ValueOf(field);
    }
    for (const SPartInOtherRow& part : m_otherRowParts)
        if (stored.Has(part.name))
            *part.member = stored.Double(part.name);
    DerivedStored();
}

void CLineRecord::PartInOtherRow(const char* name, double& member, const char* caption, const char* table,
                                 bool savedAlong)
{
    for (const SLineField& field : m_fields.All())
        if (field.total)
            for (const SLineOtherPart& part : field.total->otherRows)
                if (std::strcmp(part.name, name) == 0) {
                    m_otherRowParts.push_back(
                        {name, table ? table : part.table, part.column, &member, caption, savedAlong});
                    return;
                }
    // A part no total of the table reads is a programming error.
    std::abort();
}

std::vector<SLineColumn> CLineRecord::Columns() const
{
    const std::vector<SLineField>& fields = m_fields.All();
    std::vector<SLineColumn> columns;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const SLineField& field = fields[i];
        SLineColumn column{field.column, ValueOf(field), i < m_remembered.size() ? m_remembered[i] : ValueOf(field)};
        if (i >= m_remembered.size())
            column.shown = AsHeld(field, SRowValue::Null(StoredKind(field.kind))); // nothing shown as stored
        if (i < m_read.size())
            column.read = m_read[i];
        column.nullShown = AsHeld(field, SRowValue::Null(StoredKind(field.kind)));
        column.caption = CaptionOf(field);
        for (const STotalMark& mark : m_marks)
            if (mark.field == i) {
                column.typed = TypedNow(mark);
                column.typedRead = mark.read;
            }
        columns.push_back(std::move(column));
    }
    return columns;
}

std::vector<SLineHeldPart> CLineRecord::OtherRowParts() const
{
    std::vector<SLineHeldPart> parts;
    for (std::size_t p = 0; p < m_otherRowParts.size(); ++p) {
        const SPartInOtherRow& part = m_otherRowParts[p];
        const double now = CentAmount(*part.member);
        parts.push_back({part.name, part.table, part.column, now,
                         p < m_otherRowPartsShown.size() ? m_otherRowPartsShown[p] : now, part.caption,
                         part.savedAlong});
    }
    return parts;
}

void CLineRecord::ShowPendingError()
{
    // A box waits for the user: it must not keep the action's transaction (and its locks) open.
    if (theDatabase.InAction())
        return;
    if (std::exchange(m_bGonePending, false)) {
        TellContractGone(m_pOwner, m_nKdId, m_nVtId);
        return;
    }
    if (m_nPendingError == 0)
        return;
    const unsigned text = std::exchange(m_nPendingError, 0u);
    const std::string table = std::exchange(m_pendingTable, std::string());
    ShowTableError(m_pOwner, text, ToQ(table.empty() ? std::string(TableName()) : table));
}

short CLineRecord::DeleteRow()
{
    CDbAction action(theDatabase);
    const short code = m_service.Delete(m_nKey);
    if (code != kResultOk)
        return code;
    return action.Commit();
}

void CLineRecord::ExchangeFields(CDataExchange& dx)
{
    for (const SLineField& field : m_fields.All()) {
        if (!field.control)
            continue;
        // A text member: the window's own QString, or a UTF-8 copy of the domain's std::string that goes
        // back into it when the pass took another text.
        QString utf8Text;
        QString* text = nullptr;
        if (field.kind == ELineField::IntText || field.kind == ELineField::Text || field.kind == ELineField::Choice) {
            if (field.utf8) {
                utf8Text = TextOf(field);
                text = &utf8Text;
            } else {
                text = static_cast<QString*>(field.member);
            }
        }
        switch (field.kind) {
        case ELineField::Check:
            DDX_Check(dx, static_cast<QAbstractButton*>(field.control), *static_cast<int*>(field.member));
            break;
        case ELineField::IntText: {
            const QString before = *text;
            DDX_IntText(dx, static_cast<QLineEdit*>(field.control), *text);
            // A stored number left as it is shown is kept, in the range or not (as a stored amount or day).
            if (*text != before && OutOfRange(dx, field, text->trimmed().isEmpty() ? field.min : IntTextValue(*text)))
                *text = before;
            break;
        }
        case ELineField::Int: {
            int& number = *static_cast<int*>(field.member);
            const int before = number;
            DDX_Int(dx, static_cast<QLineEdit*>(field.control), number);
            if (number != before && OutOfRange(dx, field, number))
                number = before;
            break;
        }
        case ELineField::Amount:
            DDX_Amount(dx, static_cast<QLineEdit*>(field.control), *static_cast<double*>(field.member), field.min,
                       field.max, field.checkRange);
            // Taken as it is shown and stored: a total adds the cents of its parts.
            if (dx.Saving())
                *static_cast<double*>(field.member) = CentAmount(*static_cast<double*>(field.member));
            break;
        case ELineField::Text:
            if (auto* memo = qobject_cast<QPlainTextEdit*>(field.control))
                DDX_Text(dx, memo, *text);
            else
                DDX_Text(dx, static_cast<QLineEdit*>(field.control), *text);
            break;
        case ELineField::Choice:
            DDX_Choice(dx, static_cast<QComboBox*>(field.control), *text);
            break;
        case ELineField::Date:
            DDX_Date(dx, static_cast<CDateField*>(field.control), *static_cast<COleDateTime*>(field.member),
                     field.dateRange ? &field.dateMin : nullptr, field.dateRange ? &field.dateMax : nullptr);
            break;
        case ELineField::Time:
            DDX_Time(dx, static_cast<QLineEdit*>(field.control), *static_cast<COleDateTime*>(field.member));
            break;
        }
        if (field.utf8 && dx.Saving() && utf8Text != TextOf(field))
            SetText(field, utf8Text);
    }
}
