/*
 * Opens a spreadsheet package, keeps its workbook part, sheets, shared texts and styles together
 * in one state, and writes edits back into a copy of the package. Every way of opening ends in
 * load, which fills a fresh state and swaps it in only on success, so a failed open leaves the
 * earlier workbook in use. Edits change the parsed trees and set flags; prepareOutput replaces the
 * flagged parts and drops the calculation chain. Sheets are numbered from 1 here, while activeTab
 * and localSheetId in the file count from 0. Failures leave their text in m_error through fail.
 */
#include "formats/xlsx/Workbook.h"

#include "formats/xlsx/CellText.h"
#include "formats/xlsx/SheetXml.h"
#include "formats/xlsx/WorkbookState.h"

#include "formats/ooxml/Xml.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace xlsx {

using namespace detail;

namespace {

const char kRelationshipBase[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const char kWorkbookType[] = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
const char kWorksheetType[] = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
const char kStylesType[] = "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";
const char kSharedStringsType[] = "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";

QString relationshipType(const char *name) { return QString::fromLatin1(kRelationshipBase) + QLatin1String(name); }

// The part the first relationship of source of that kind points at, whichever flavour of
// the relationship namespace the workbook uses.
QString relatedByKind(const ooxml::Package &package, const QString &source, const QString &kind)
{
    for (const ooxml::Relationship &r : package.relationships(source))
        if (!r.external && r.type.endsWith(QLatin1Char('/') + kind))
            return package.targetPart(source, r.id);
    return QString();
}

// Splits a defined name's text at the commas between its areas, not those inside quotes.
QStringList topLevelParts(const QString &formula)
{
    QStringList parts;
    QString current;
    bool quoted = false;
    // An apostrophe within a quoted sheet name is written twice, and the two flips cancel out.
    // 'It''s, new'!$A$1,B!$C$2 is therefore split only at the comma after $A$1.
    for (const QChar c : formula) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (c == QLatin1Char(',') && !quoted) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    parts << current;
    return parts;
}

// These two names hold lists of areas that remain useful when one area is lost, which is why
// shiftDefinedNames treats them apart from other names.
bool isPrintName(const QString &name)
{
    return name.compare(QLatin1String("_xlnm.Print_Area"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("_xlnm.Print_Titles"), Qt::CaseInsensitive) == 0;
}

// Builds a one-sheet workbook in memory and returns it as saved bytes, so that createNew takes the
// same way through open and load as a file does.
QByteArray newWorkbookPackage()
{
    ooxml::Package package;
    const QByteArray workbook =
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<bookViews><workbookView activeTab=\"0\"/></bookViews>"
        "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    const QByteArray sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                             "<dimension ref=\"A1\"/>"
                             "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
                             "<sheetFormatPr defaultRowHeight=\"15\"/><sheetData/>"
                             "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
                             "footer=\"0.3\"/></worksheet>";
    // The workbook text above names its sheet's relationship rId1, so the worksheet has to receive
    // that id. It is the first part related to the workbook; keep it ahead of the styles and
    // shared texts.
    const QString book = QStringLiteral("xl/workbook.xml");
    package.addRelatedPart(QString(), QString::fromLatin1(ooxml::kOfficeDocumentRelationship), book, workbook,
                           QString::fromLatin1(kWorkbookType));
    package.addRelatedPart(book, relationshipType("worksheet"), QStringLiteral("xl/worksheets/sheet1.xml"), sheet,
                           QString::fromLatin1(kWorksheetType));
    package.addRelatedPart(book, relationshipType("styles"), QStringLiteral("xl/styles.xml"), Styles().bytes(),
                           QString::fromLatin1(kStylesType));
    package.addRelatedPart(book, relationshipType("sharedStrings"), QStringLiteral("xl/sharedStrings.xml"),
                           SharedStrings().bytes(), QString::fromLatin1(kSharedStringsType));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    package.save(&buffer);
    return buffer.data();
}

} // namespace

Workbook::Workbook() = default;
// Defined here, where WorkbookState.h is included, because destroying the state through its
// unique_ptr needs the complete type.
Workbook::~Workbook() = default;

// Returns false in each case, so a caller can report and leave in one statement. It is const
// because saving is const and still has to report.
bool Workbook::fail(const QString &text) const
{
    m_error = text;
    return false;
}

bool Workbook::isOpen() const { return m_state != nullptr; }

bool Workbook::open(const QByteArray &bytes)
{
    auto state = std::make_unique<State>();
    // The limits go in before the package is opened, since opening is the step that reads the
    // bytes.
    state->package.setLimits(m_limits);
    if (!state->package.open(bytes))
        return fail(QStringLiteral("无法打开工作簿：%1").arg(state->package.errorString()));
    return load(state);
}

bool Workbook::open(QIODevice *device)
{
    auto state = std::make_unique<State>();
    state->package.setLimits(m_limits);
    if (!state->package.open(device))
        return fail(QStringLiteral("无法打开工作簿：%1").arg(state->package.errorString()));
    return load(state);
}

bool Workbook::openFile(const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    // A directory fails this test as well and is reported as not found.
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("找不到工作簿文件“%1”。").arg(shown));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("无法打开工作簿文件“%1”：%2").arg(shown, file.errorString()));
    // The inner open has already put its reason in m_error; here the file's name is set in front
    // of it.
    if (!open(&file))
        return fail(QStringLiteral("工作簿文件“%1”%2").arg(shown, m_error));
    return true;
}

void Workbook::createNew()
{
    open(newWorkbookPackage());
    m_rowBuffer.reset();
}

// Finds the workbook part, its sheets, shared texts and formats; the state becomes the
// workbook's only when all of it reads.
bool Workbook::load(std::unique_ptr<State> &state)
{
    ooxml::Package &package = state->package;
    const QString notWorkbook = QStringLiteral("无法打开工作簿：文件不是工作簿（%1）。");
    state->workbookPart = relatedByKind(package, QString(), QStringLiteral("officeDocument"));
    if (state->workbookPart.isEmpty())
        return fail(notWorkbook.arg(QStringLiteral("没有主部件")));
    // Tests for a piece of the content type, so templates are accepted along with workbooks. The
    // main part of a text document contains neither piece and is turned down with its type in the
    // message.
    const QString type = package.contentType(state->workbookPart);
    if (!type.contains(QLatin1String("sheet.main"), Qt::CaseInsensitive) &&
        !type.contains(QLatin1String("template.main"), Qt::CaseInsensitive))
        return fail(notWorkbook.arg(QStringLiteral("主部件的内容类型是 %1").arg(type)));
    if (!package.readXml(state->workbookPart, state->workbook))
        return fail(QStringLiteral("无法打开工作簿：%1").arg(package.errorString()));
    const pugi::xml_node book = state->workbook.document_element();
    if (!isElement(book, "workbook"))
        return fail(notWorkbook.arg(QStringLiteral("主部件的根元素不是 workbook")));

    // Counts every sheet element, including those that are not worksheets, so that a number always
    // stands for the same tab in the file. With a chart on the second tab, the worksheet on the
    // third is still number 3.
    int number = 0;
    for (pugi::xml_node s = child(book, "sheets").first_child(); s; s = s.next_sibling()) {
        if (!isElement(s, "sheet"))
            continue;
        ++number;
        State::SheetEntry entry{attribute(s, "name"), package.targetPart(state->workbookPart, relationshipId(s)), {}};
        if (entry.part.isEmpty())
            return fail(QStringLiteral("无法打开工作簿：工作表“%1”的部件不存在。").arg(entry.name));
        const QString kind = package.contentType(entry.part);
        // Other kinds of sheet keep their entry with a name and a part but no Worksheet, so
        // anything walking the entries has to test the pointer.
        if (kind.contains(QLatin1String("worksheet+xml"), Qt::CaseInsensitive)) {
            entry.sheet.reset(new Worksheet(this, number, entry.name, entry.part));
            // m_state is still null or the previous workbook's at this point. A sheet being loaded
            // must not ask the workbook for styles or shared texts, as it would get the wrong
            // ones.
            if (!entry.sheet->load(package.partData(entry.part)))
                return fail(QStringLiteral("无法打开工作簿：工作表“%1”已损坏：%2。")
                                .arg(entry.name, entry.sheet->errorString()));
        }
        state->sheets.push_back(std::move(entry));
    }
    if (state->sheets.empty())
        return fail(QStringLiteral("无法打开工作簿：工作簿里没有工作表。"));

    // Neither part is required. When one is absent, its object stays as constructed and its part
    // name stays empty, which later tells prepareOutput to add a part instead of replacing one.
    QString why;
    state->stringsPart = relatedByKind(package, state->workbookPart, QStringLiteral("sharedStrings"));
    if (!state->stringsPart.isEmpty() && !state->strings.load(package.partData(state->stringsPart), &why))
        return fail(QStringLiteral("无法打开工作簿：共享文字表已损坏：%1。").arg(why));
    state->stylesPart = relatedByKind(package, state->workbookPart, QStringLiteral("styles"));
    if (!state->stylesPart.isEmpty() && !state->styles.load(package.partData(state->stylesPart), &why))
        return fail(QStringLiteral("无法打开工作簿：样式表已损坏：%1。").arg(why));

    // Each failure has returned by now, so the previous workbook is given up only here. Its
    // Worksheet objects go with it: pointers obtained from sheet() do not outlive a successful
    // open.
    m_state = std::move(state);
    m_rowBuffer.reset();
    return true;
}

int Workbook::sheetCount() const { return m_state ? int(m_state->sheets.size()) : 0; }

QString Workbook::sheetName(int number) const
{
    // With nothing open the count is 0 and no number passes, so the range test also keeps m_state
    // from being used while null.
    return number >= 1 && number <= sheetCount() ? m_state->sheets[number - 1].name : QString();
}

// The workbook keeps ownership of the sheet it returns. Null comes with a reason in m_error:
// nothing open, a number out of range, or a tab that is not a worksheet.
Worksheet *Workbook::sheet(int number)
{
    if (!m_state) {
        fail(QStringLiteral("没有打开的工作簿。"));
        return nullptr;
    }
    if (number < 1 || number > sheetCount()) {
        fail(QStringLiteral("工作簿没有第 %1 张工作表（共 %2 张）。").arg(number).arg(sheetCount()));
        return nullptr;
    }
    Worksheet *found = m_state->sheets[number - 1].sheet.get();
    if (!found)
        fail(QStringLiteral("第 %1 张表“%2”不是工作表。").arg(number).arg(sheetName(number)));
    return found;
}

int Workbook::activeSheet() const
{
    if (!m_state)
        return 0;
    const pugi::xml_node view = child(child(m_state->workbook.document_element(), "bookViews"), "workbookView");
    // A missing view or attribute reads as 0 and so means the first sheet. Of three sheets,
    // activeTab 2 gives sheet 3, while activeTab 7 is out of range and gives sheet 1.
    const int tab = view.attribute("activeTab").as_int() + 1;
    return tab >= 1 && tab <= sheetCount() ? tab : 1;
}

bool Workbook::setActiveSheet(int number)
{
    if (!m_state)
        return fail(QStringLiteral("没有打开的工作簿。"));
    if (number < 1 || number > sheetCount())
        return fail(QStringLiteral("工作簿没有第 %1 张工作表（共 %2 张）。").arg(number).arg(sheetCount()));
    pugi::xml_node book = m_state->workbook.document_element();
    pugi::xml_node views = child(book, "bookViews");
    if (!views) {
        // The schema places bookViews ahead of sheets, so it cannot simply be appended.
        pugi::xml_node before = child(book, "sheets");
        views = insertChildBefore(book, "bookViews", before);
    }
    pugi::xml_node view = child(views, "workbookView");
    if (!view)
        view = appendChild(views, "workbookView");
    setAttribute(view, "activeTab", QString::number(number - 1));
    // firstSheet is the first tab shown in the tab bar. If it lies beyond the new active sheet it
    // is pulled back, so the active tab is in view: activating sheet 2 turns a firstSheet of 4
    // into 1 and leaves 0 alone.
    if (view.attribute("firstSheet").as_int() > number - 1)
        setAttribute(view, "firstSheet", QString::number(number - 1));
    // Only one tab is shown as selected, the active one.
    for (int n = 1; n <= sheetCount(); ++n) {
        Worksheet *ws = m_state->sheets[n - 1].sheet.get();
        if (!ws)
            continue;
        // A sheet without views gives a null node here, and its attributes read as absent. The
        // chosen sheet then takes the first branch and gets a view, while for the others there is
        // nothing to remove.
        pugi::xml_node sheetView = child(child(ws->m_root, "sheetViews"), "sheetView");
        if (n == number && !sheetView.attribute("tabSelected").as_bool()) {
            if (!sheetView) {
                sheetView = appendChild(ws->ensureChild("sheetViews"), "sheetView");
                // The schema requires this attribute; 0 refers to the first workbookView, the one
                // whose activeTab was set above.
                sheetView.append_attribute("workbookViewId") = 0;
            }
            setAttribute(sheetView, "tabSelected", QStringLiteral("1"));
            // Set only where a sheet's XML was edited, so that saving does not rewrite the other
            // sheets on account of the switch.
            ws->m_changed = true;
        } else if (n != number && sheetView.attribute("tabSelected")) {
            sheetView.remove_attribute("tabSelected");
            ws->m_changed = true;
        }
    }
    markWorkbookChanged();
    return true;
}

// Needs an open workbook, as m_state is used without a test.
void Workbook::markWorkbookChanged() { m_state->workbookChanged = true; }

// Created on first request and dropped by load, so a reference to it must not be kept across
// opening another workbook.
Workbook::RowBuffer &Workbook::rowBuffer()
{
    if (!m_rowBuffer)
        m_rowBuffer = std::make_unique<RowBuffer>();
    return *m_rowBuffer;
}

// --- formats ---------------------------------------------------------------------------

int Workbook::textFormatStyle(int xf) { return m_state ? m_state->styles.withTextFormat(xf) : -1; }

// With nothing open the answer is -1, the same as for a format that does not exist, so a caller
// has one failure value to test.
int Workbook::alignedStyle(int xf, const CellAlignment &alignment)
{
    return m_state ? m_state->styles.withAlignment(xf, alignment) : -1;
}

// 0 is also what an unknown format yields, so the result does not tell the two cases apart.
int Workbook::numberFormatId(int xf) const { return m_state ? m_state->styles.numberFormatId(xf) : 0; }

CellAlignment Workbook::cellAlignment(int xf) const { return m_state ? m_state->styles.alignment(xf) : CellAlignment(); }

void Workbook::setNormalAlignment(const CellAlignment &alignment)
{
    if (m_state)
        m_state->styles.setNormalAlignment(alignment);
}

CellAlignment Workbook::normalAlignment() const
{
    return m_state ? m_state->styles.normalAlignment() : CellAlignment();
}

// The fallback equals the size Styles uses for a font that states none, so measurements agree with
// or without a workbook.
double Workbook::normalFontSize() const { return m_state ? m_state->styles.normalFontSize() : 11.0; }

// textSetting reads an unknown index as format 0, so an xf out of range gives that format's size
// and not 11.
double Workbook::fontSize(int xf) const { return m_state ? m_state->styles.textSetting(xf).fontSize : 11.0; }

// --- defined names ---------------------------------------------------------------------

QString Workbook::definedName(const QString &name, int sheetNumber) const
{
    if (!m_state)
        return QString();
    const pugi::xml_node names = child(m_state->workbook.document_element(), "definedNames");
    for (pugi::xml_node d = names.first_child(); d; d = d.next_sibling()) {
        // A name without localSheetId belongs to the whole workbook. Adding 1 to the others leaves
        // 0 free for that case: localSheetId 2 becomes sheet 3, and one comparison with
        // sheetNumber covers both scopes.
        const int local = d.attribute("localSheetId") ? d.attribute("localSheetId").as_int() + 1 : 0;
        if (isElement(d, "definedName") && local == sheetNumber &&
            attribute(d, "name").compare(name, Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(d.text().get());
    }
    return QString();
}

bool Workbook::setDefinedName(const QString &name, int sheetNumber, const QString &formula)
{
    if (!m_state)
        return fail(QStringLiteral("没有打开的工作簿。"));
    // 0 is let through because it stands for a name that belongs to the whole workbook.
    if (sheetNumber < 0 || sheetNumber > sheetCount())
        return fail(QStringLiteral("工作簿没有第 %1 张工作表（共 %2 张）。").arg(sheetNumber).arg(sheetCount()));
    if (name.isEmpty() || formula.isEmpty())
        return fail(QStringLiteral("名称和它的引用都不能是空的。"));
    pugi::xml_node book = m_state->workbook.document_element();
    pugi::xml_node names = child(book, "definedNames");
    if (!names) {
        // definedNames follows the sheets and comes before the calculation settings.
        pugi::xml_node before;
        for (const char *later : {"calcPr", "oleSize", "customWorkbookViews", "pivotCaches", "smartTagPr",
                                  "smartTagTypes", "webPublishing", "fileRecoveryPr", "webPublishObjects", "extLst"})
            if ((before = child(book, later)))
                break;
        names = insertChildBefore(book, "definedNames", before);
    }
    // An entry is the same name when the scope matches and the spelling matches without regard to
    // case. The same name on sheets 1 and 2 is two entries, and setting one leaves the other
    // alone.
    pugi::xml_node target;
    for (pugi::xml_node d = names.first_child(); d && !target; d = d.next_sibling()) {
        const int local = d.attribute("localSheetId") ? d.attribute("localSheetId").as_int() + 1 : 0;
        if (isElement(d, "definedName") && local == sheetNumber &&
            attribute(d, "name").compare(name, Qt::CaseInsensitive) == 0)
            target = d;
    }
    if (!target) {
        target = appendChild(names, "definedName");
        setAttribute(target, "name", name);
        if (sheetNumber > 0)
            setAttribute(target, "localSheetId", QString::number(sheetNumber - 1));
    }
    target.text().set(formula.toUtf8().constData());
    markWorkbookChanged();
    return true;
}

bool Workbook::setPrintArea(int sheetNumber, const CellArea &area)
{
    // 0 is refused here, unlike in setDefinedName, because a print area belongs to one sheet. With
    // nothing open sheetCount() is 0, so every number is refused.
    if (sheetNumber < 1 || sheetNumber > sheetCount())
        return fail(QStringLiteral("工作簿没有第 %1 张工作表（共 %2 张）。").arg(sheetNumber).arg(sheetCount()));
    // The area needs all four of its edges, since each becomes part of the reference; whole rows
    // or columns are not accepted.
    if (area.wholeRows() || area.wholeColumns() || area.firstRow < 1 || area.lastRow > kMaxRows ||
        area.firstColumn < 1 || area.lastColumn > kMaxColumns)
        return fail(QStringLiteral("打印区域 %1 不可用。").arg(areaName(area)));
    // Rows 1 to 20 of columns 2 to 5 become $B$1:$E$20 after the sheet's name. The dollar signs
    // make the reference absolute, as print names require.
    const QString formula = QStringLiteral("%1!$%2$%3:$%4$%5")
                                .arg(quotedSheetName(sheetName(sheetNumber)), columnName(area.firstColumn))
                                .arg(area.firstRow)
                                .arg(columnName(area.lastColumn))
                                .arg(area.lastRow);
    return setDefinedName(QStringLiteral("_xlnm.Print_Area"), sheetNumber, formula);
}

bool Workbook::setPrintTitleRows(int sheetNumber, int firstRow, int lastRow)
{
    if (sheetNumber < 1 || sheetNumber > sheetCount())
        return fail(QStringLiteral("工作簿没有第 %1 张工作表（共 %2 张）。").arg(sheetNumber).arg(sheetCount()));
    if (firstRow < 1 || lastRow < firstRow || lastRow > kMaxRows)
        return fail(QStringLiteral("打印标题行 %1 至 %2 不可用。").arg(firstRow).arg(lastRow));
    const QString formula =
        QStringLiteral("%1!$%2:$%3").arg(quotedSheetName(sheetName(sheetNumber))).arg(firstRow).arg(lastRow);
    // The name's whole value is replaced, so repeated columns it held before are not kept. Rows 1
    // to 3 are written as $1:$3 after the sheet's name.
    return setDefinedName(QStringLiteral("_xlnm.Print_Titles"), sheetNumber, formula);
}

// Passes each defined name through shiftFormulaRows, whatever its scope, because a workbook-wide
// name can refer to the sheet too. Names whose text comes back the same are not touched. A
// workbook must be open.
void Workbook::shiftDefinedNames(int sheetNumber, const QString &sheetName, int row, int delta)
{
    Q_UNUSED(sheetNumber);
    pugi::xml_node names = child(m_state->workbook.document_element(), "definedNames");
    for (pugi::xml_node d = names.first_child(), next; d; d = next) {
        // Fetched before the body runs, since d may be removed there and could no longer lead to
        // its sibling.
        next = d.next_sibling();
        if (!isElement(d, "definedName"))
            continue;
        const QString before = QString::fromUtf8(d.text().get());
        QString after = shiftFormulaRows(before, sheetName, row, delta);
        if (after == before)
            continue;
        // A print area or title that lost some of its areas keeps the rest.
        if (isPrintName(attribute(d, "name"))) {
            // For A!$A$1:$C$5,A!#REF! the first area remains and the second goes. If no area is
            // left, the name itself is removed; names other than the print ones keep their #REF!
            // as written.
            QStringList kept;
            for (const QString &part : topLevelParts(after))
                if (!part.contains(QLatin1String("#REF!")))
                    kept << part;
            if (kept.isEmpty()) {
                names.remove_child(d);
                markWorkbookChanged();
                continue;
            }
            after = kept.join(QLatin1Char(','));
        }
        d.text().set(after.toUtf8().constData());
        markWorkbookChanged();
    }
    // Once its last name is gone the list goes too, so no empty element is left. setDefinedName
    // creates it again when needed.
    if (names && !child(names, "definedName"))
        m_state->workbook.document_element().remove_child(names);
}

// --- saving ----------------------------------------------------------------------------

bool Workbook::prepareOutput(ooxml::Package &out) const
{
    if (!m_state)
        return fail(QStringLiteral("没有打开的工作簿。"));
    // All replacing happens in a copy, so a save that fails halfway leaves the open workbook as it
    // was. The state's package keeps the parts as opened, so the changed flags must stay set after
    // a save: clearing one would make the next save write the old part again.
    out = m_state->package;
    const auto failed = [&]() { return fail(QStringLiteral("无法保存工作簿：%1").arg(out.errorString())); };
    for (const State::SheetEntry &entry : m_state->sheets)
        if (entry.sheet && entry.sheet->isChanged() && !out.replacePart(entry.part, entry.sheet->bytes()))
            return failed();
    // Replaces the part the workbook already has, or adds one beside the workbook part and relates
    // it. For xl/workbook.xml the folder is "xl/"; for a workbook part without a slash,
    // lastIndexOf gives -1 and the folder is empty. An empty result from addRelatedPart means
    // failure.
    const auto writePart = [&](const QString &part, const char *kind, const char *contentType, const QString &stem,
                               const QByteArray &bytes) {
        if (!part.isEmpty())
            return out.replacePart(part, bytes);
        const QString folder = m_state->workbookPart.left(m_state->workbookPart.lastIndexOf(QLatin1Char('/')) + 1);
        return !out.addRelatedPart(m_state->workbookPart, relationshipType(kind), out.uniquePartName(folder + stem, QStringLiteral(".xml")),
                                   bytes, QString::fromLatin1(contentType))
                    .isEmpty();
    };
    if (m_state->strings.isChanged() &&
        !writePart(m_state->stringsPart, "sharedStrings", kSharedStringsType, QStringLiteral("sharedStrings"),
                   m_state->strings.bytes()))
        return failed();
    if (m_state->styles.isChanged() &&
        !writePart(m_state->stylesPart, "styles", kStylesType, QStringLiteral("styles"), m_state->styles.bytes()))
        return failed();
    if (m_state->workbookChanged && !out.replacePart(m_state->workbookPart, ooxml::xmlBytes(m_state->workbook)))
        return failed();
    // The calculation chain lists formula cells by address; readers rebuild it when absent.
    const QString chain = relatedByKind(out, m_state->workbookPart, QStringLiteral("calcChain"));
    if (!chain.isEmpty() && !out.removePart(chain))
        return failed();
    return true;
}

bool Workbook::save(QIODevice *device) const
{
    ooxml::Package out;
    if (!prepareOutput(out))
        return false;
    if (!out.save(device))
        return fail(QStringLiteral("无法保存工作簿：%1").arg(out.errorString()));
    return true;
}

bool Workbook::saveToFile(const QString &path) const
{
    ooxml::Package out;
    if (!prepareOutput(out))
        return false;
    // The package's text is passed on as it is, without the prefix that save puts in front.
    if (!out.saveToFile(path))
        return fail(out.errorString());
    return true;
}

} // namespace xlsx
