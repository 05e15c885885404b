#include "editor/InfoSetPanel.h"

#include "editor/CaptionFit.h"
#include "editor/CodePicker.h"
#include "editor/DateCodec.h"
#include "editor/EditorHost.h"
#include "editor/FieldChecks.h"
#include "editor/FieldModel.h"
#include "editor/MaskedEdit.h"
#include "editor/PanelSpec.h"
#include "editor/PhotoFiles.h"
#include "editor/RecordGrid.h"
#include "editor/frmPicturePreview.h"

#include "platform/CleanText.h"
#include "platform/FailureBox.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHash>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace dossora {

using platform::Answer;
using platform::Buttons;
using platform::Icon;
using platform::msgBox;

namespace {

constexpr int kTwipsPerPixel = 15;
const QColor kCodedBackground(201, 224, 252);
const QString kErrorTitle = QStringLiteral("错误信息");

QRect pixels(const QRect &twips)
{
    return QRect(twips.x() / kTwipsPerPixel, twips.y() / kTwipsPerPixel, twips.width() / kTwipsPerPixel,
                 twips.height() / kTwipsPerPixel);
}

bool endsWithValue(const QString &name) { return name.endsWith(QLatin1String("_v")); }
bool endsWithCaption(const QString &name) { return name.endsWith(QLatin1String("_c")); }
QString itemKey(const QString &controlName) { return controlName.left(controlName.size() - 2); }

bool isEnter(const QKeyEvent *key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

// Line breaks as the box holds them, whether stored as CR LF or LF.
QString lfLines(const QString &text)
{
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

// A multi-line box whose typing and pasting stop at a length, while a longer
// text put in by the panel is shown whole. Pasted line breaks are kept.
class LongTextEdit : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

    void setLimit(int limit) { m_limit = limit; }
    int limit() const { return m_limit; }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const QString typed = event->text();
        const bool inserts = !typed.isEmpty() && (typed.front().isPrint() || isEnter(event));
        if (m_limit > 0 && inserts && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            const int room = this->room();
            if (room <= 0)
                return;
            if (typed.size() > room) {
                insertPlainText(typed.left(room));
                return;
            }
        }
        QPlainTextEdit::keyPressEvent(event);
    }

    void inputMethodEvent(QInputMethodEvent *event) override
    {
        if (m_limit > 0 && !event->commitString().isEmpty()) {
            const int room = this->room();
            if (event->commitString().size() > room) {
                QInputMethodEvent cut(event->preeditString(), event->attributes());
                cut.setCommitString(event->commitString().left(qMax(room, 0)), event->replacementStart(),
                                    event->replacementLength());
                QPlainTextEdit::inputMethodEvent(&cut);
                return;
            }
        }
        QPlainTextEdit::inputMethodEvent(event);
    }

    void insertFromMimeData(const QMimeData *source) override
    {
        if (!source->hasText()) {
            QPlainTextEdit::insertFromMimeData(source);
            return;
        }
        // Cleaned first, so that the limit counts only what is kept.
        QString text = platform::cleanText(lfLines(source->text()));
        if (m_limit > 0)
            text = text.left(qMax(room(), 0));
        if (!text.isEmpty())
            insertPlainText(text);
    }

private:
    // What may still be typed: the limit less the text kept (a selection is replaced).
    int room() const
    {
        const QString kept = toPlainText();
        return m_limit - int(kept.size() - textCursor().selectedText().size());
    }

    int m_limit = 0;
};

} // namespace

struct InfoSetPanel::Impl {
    InfoSetPanel &q;
    const PanelSpec spec;
    EditorHost &host;

    QList<QWidget *> controls;        // spec order
    QHash<QString, QWidget *> byName; // lower-case name
    QHash<QWidget *, ControlKind> kinds;
    QHash<QWidget *, QString> tags;
    QHash<QLabel *, QRect> labelDesign; // design place in pixels, which fitting starts from
    QLabel *labOpt = nullptr;
    QLabel *labExplain = nullptr;
    QLabel *imgPerson = nullptr;
    RecordGrid *grid = nullptr;

    bool loading = true;          // the filling switch: changes and checks are ignored
    bool loadOnMove = false;      // the row-loading switch
    QPointer<QWidget> refocusing; // a field the focus is being brought back to

    Impl(InfoSetPanel &panel, const PanelSpec &s, EditorHost &h) : q(panel), spec(s), host(h) {}

    void build();
    QWidget *make(const ControlSpec &c, QWidget *parent);
    void applyTabOrder();
    void fitCaptions();

    ControlKind kindOf(QWidget *w) const { return kinds.value(w, ControlKind::Label); }
    bool isTextBox(QWidget *w) const
    {
        const ControlKind k = kindOf(w);
        return k == ControlKind::Text || k == ControlKind::MultiLine;
    }
    QString textOf(QWidget *w) const;
    void setTextOf(QWidget *w, const QString &text);
    cFieldItem *itemOf(QWidget *w) const { return q.FieldItems.find(itemKey(w->objectName())); }

    bool event(QWidget *w, QEvent *e);
    void changed(QWidget *w);
    void gotFocus(QWidget *w);
    // The leave-check of a value field; false when the focus must stay in it.
    bool validate(QWidget *w);
    bool validateMasked(MaskedEdit *box, cFieldItem &item);
    bool validateText(QWidget *w, cFieldItem &item);
    void refuse(QWidget *w, const QString &message);
    void pickOnDoubleClick(QWidget *w);
    bool keyPress(QWidget *w, QKeyEvent *key);
    void enterMovesOn(QWidget *w);
    void moveRow(int step);
    void setFirstFocus();
    void addPhoto();
    void showPhoto();

    // The grid's hooks.
    bool willMove();
    void moveComplete();
};

void InfoSetPanel::Impl::build()
{
    q.setObjectName(QStringLiteral("ctrlUser") + spec.table);
    q.resize(spec.designTwips.width() / kTwipsPerPixel, spec.designTwips.height() / kTwipsPerPixel);
    QHash<QString, QWidget *> frames;
    for (const ControlSpec &c : spec.controls) {
        QWidget *parent = c.frame.isEmpty() ? static_cast<QWidget *>(&q) : frames.value(c.frame.toLower(), &q);
        QWidget *w = make(c, parent);
        w->setObjectName(c.name);
        platform::installTextCleaner(w);
        w->setGeometry(pixels(c.twips));
        controls << w;
        byName.insert(c.name.toLower(), w);
        kinds.insert(w, c.kind);
        if (!c.tag.isEmpty())
            tags.insert(w, c.tag);
        if (c.kind == ControlKind::Frame)
            frames.insert(c.name.toLower(), w);
        if (auto *label = qobject_cast<QLabel *>(w); label && c.kind == ControlKind::Label)
            labelDesign.insert(label, pixels(c.twips));
        w->installEventFilter(&q);
        if (auto *text = qobject_cast<QPlainTextEdit *>(w))
            text->viewport()->installEventFilter(&q);
    }
    // Each caption names its field: a field's accessible name is its caption.
    for (QWidget *w : std::as_const(controls)) {
        const QString name = w->objectName();
        if (auto *caption = qobject_cast<QLabel *>(w); caption && endsWithCaption(name))
            if (QWidget *field = byName.value((itemKey(name) + QStringLiteral("_v")).toLower()))
                caption->setBuddy(field);
    }
    labOpt = qobject_cast<QLabel *>(byName.value(QStringLiteral("labopt")));
    labExplain = qobject_cast<QLabel *>(byName.value(QStringLiteral("labexplain")));
    imgPerson = qobject_cast<QLabel *>(byName.value(QStringLiteral("imgperson")));
    applyTabOrder();
    fitCaptions();
}

void InfoSetPanel::Impl::fitCaptions()
{
    for (auto it = labelDesign.cbegin(); it != labelDesign.cend(); ++it)
        fitCaption(*it.key(), it.value());
}

QWidget *InfoSetPanel::Impl::make(const ControlSpec &c, QWidget *parent)
{
    switch (c.kind) {
    case ControlKind::Text: {
        auto *box = new QLineEdit(parent);
        QObject::connect(box, &QLineEdit::textChanged, &q, [this, box] { changed(box); });
        return box;
    }
    case ControlKind::MultiLine: {
        auto *box = new LongTextEdit(parent);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box->setTabChangesFocus(true);
        QObject::connect(box, &QPlainTextEdit::textChanged, &q, [this, box] { changed(box); });
        return box;
    }
    case ControlKind::Masked: {
        auto *box = new MaskedEdit(parent);
        box->setMask(c.mask);
        box->setDisplayFormat(c.format);
        QObject::connect(box, &QLineEdit::textChanged, &q, [this, box] { changed(box); });
        return box;
    }
    case ControlKind::Check: return new QCheckBox(c.caption, parent);
    case ControlKind::Frame: return new QGroupBox(c.caption, parent);
    case ControlKind::Button: {
        auto *button = new QPushButton(c.caption, parent);
        if (c.name == u"cmdAddPhoto")
            QObject::connect(button, &QPushButton::clicked, &q, [this] { addPhoto(); });
        return button;
    }
    case ControlKind::Grid: {
        grid = new RecordGrid(parent);
        grid->setWillMove([this] { return willMove(); });
        grid->setMoveComplete([this] { moveComplete(); });
        grid->setVisible(spec.gridVisible);
        return grid;
    }
    case ControlKind::Line: {
        auto *line = new QFrame(parent);
        line->setFrameShape(QFrame::HLine);
        return line;
    }
    case ControlKind::Image: {
        auto *image = new QLabel(parent);
        image->setFrameShape(QFrame::Box);
        image->setAlignment(Qt::AlignCenter);
        return image;
    }
    case ControlKind::Label: break;
    }
    auto *label = new QLabel(c.caption, parent);
    QFont font = label->font();
    font.setBold(c.bold);
    label->setFont(font);
    if (c.name == u"labOpt") {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, Qt::blue);
        label->setPalette(p);
    } else if (c.name == u"labExplain" || c.name == u"LabInterFace") {
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setAutoFillBackground(true);
        QPalette p = label->palette();
        p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
        p.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(p);
    }
    return label;
}

void InfoSetPanel::Impl::applyTabOrder()
{
    QList<QPair<int, QWidget *>> stops;
    for (qsizetype i = 0; i < spec.controls.size(); ++i) {
        QWidget *w = controls[i];
        const ControlKind k = spec.controls[i].kind;
        if (spec.controls[i].tabIndex < 0 || k == ControlKind::Label || k == ControlKind::Frame ||
            k == ControlKind::Line || k == ControlKind::Image || k == ControlKind::Grid) {
            // The grid takes the focus from the mouse only.
            if (k == ControlKind::Grid)
                w->setFocusPolicy(Qt::ClickFocus);
            continue;
        }
        stops.append({spec.controls[i].tabIndex, w});
    }
    std::stable_sort(stops.begin(), stops.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1].second, stops[i].second);
}

QString InfoSetPanel::Impl::textOf(QWidget *w) const
{
    if (auto *masked = qobject_cast<MaskedEdit *>(w))
        return masked->Text();
    if (auto *line = qobject_cast<QLineEdit *>(w))
        return line->text();
    if (auto *text = qobject_cast<QPlainTextEdit *>(w))
        return text->toPlainText();
    return QString();
}

void InfoSetPanel::Impl::setTextOf(QWidget *w, const QString &text)
{
    if (auto *masked = qobject_cast<MaskedEdit *>(w))
        masked->setBoxText(text);
    else if (auto *line = qobject_cast<QLineEdit *>(w))
        line->setText(text);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        plain->setPlainText(lfLines(text));
}

void InfoSetPanel::Impl::changed(QWidget *w)
{
    if (!loading && endsWithValue(w->objectName()))
        q.WhInfo.setIsChange(true);
}

void InfoSetPanel::Impl::gotFocus(QWidget *w)
{
    if (!labExplain)
        return;
    labExplain->clear();
    if (endsWithValue(w->objectName()))
        if (cFieldItem *item = itemOf(w))
            labExplain->setText(item->FldExplain());
}

void InfoSetPanel::Impl::refuse(QWidget *w, const QString &message)
{
    auto *line = qobject_cast<QLineEdit *>(w);
    const int caret = line ? line->cursorPosition() : 0;
    msgBox(message, Buttons::Ok, Icon::None, kErrorTitle);
    refocusing = w;
    w->setFocus(Qt::OtherFocusReason);
    // The field was never left: typing goes on where it stopped.
    if (line)
        line->setCursorPosition(caret);
    // A focus change under way still goes to the next field: bring it back after it.
    QTimer::singleShot(0, w, [this, w] {
        if (refocusing == w && QApplication::focusWidget() != w)
            w->setFocus(Qt::OtherFocusReason);
        refocusing = nullptr;
    });
}

bool InfoSetPanel::Impl::validate(QWidget *w)
{
    if (!q.WhInfo.IsChange() || loading || !endsWithValue(w->objectName()))
        return true;
    const ControlKind kind = kindOf(w);
    if (kind != ControlKind::Masked && kind != ControlKind::Text && kind != ControlKind::MultiLine)
        return true;
    cFieldItem &item = q.FieldItems.Item(itemKey(w->objectName()));
    if (kind == ControlKind::Masked)
        return validateMasked(static_cast<MaskedEdit *>(w), item);
    return validateText(w, item);
}

bool InfoSetPanel::Impl::validateMasked(MaskedEdit *box, cFieldItem &item)
{
    const QString text = box->Text();
    if (text.isEmpty() || text == box->emptyMask())
        return true;
    const QString invalid = item.ItemDesc() + QStringLiteral("录入数据不规范！");
    if (item.FieldType().toLower() == u"datetime") {
        const QDate date = DateCodec::fromMasked(text, box->promptChar());
        if (!date.isValid()) {
            refuse(box, invalid);
            return false;
        }
        const QString shown = DateCodec::format(date, box->displayFormat());
        const bool wasLoading = loading;
        box->setBoxText(shown);
        loading = wasLoading;
        const QString message = CheckFieldRule(item, box->Text());
        if (!message.isEmpty()) {
            refuse(box, message);
            return false;
        }
        return true;
    }
    // Every place filled, each with "0" to "9": a stored value in other digits is refused too.
    if (text.contains(box->promptChar()) || !box->placesHoldDigits()) {
        refuse(box, invalid);
        return false;
    }
    const QString message = CheckFieldRule(item, text);
    if (!message.isEmpty()) {
        refuse(box, message);
        return false;
    }
    return true;
}

bool InfoSetPanel::Impl::validateText(QWidget *w, cFieldItem &item)
{
    const QString text = textOf(w);
    if (text.isEmpty()) {
        item.setDmcpt(QString());
        item.setDmcod(QString());
        return true;
    }
    if (!item.CodeTable().isEmpty()) {
        const QString caption = FindCodeValue(host.connection(), item, text);
        if (!caption.isEmpty()) {
            setTextOf(w, caption);
            return true;
        }
        const PickedCode picked = pickCode(host.connection(), item.CodeTable(), text, QString(), QString(), &q);
        if (picked.result == PickResult::Ok && !picked.code.isEmpty() && !picked.caption.isEmpty()) {
            item.setDmcod(picked.code);
            item.setDmcpt(picked.caption);
            setTextOf(w, picked.caption);
        } else {
            item.setDmcod(QString());
            item.setDmcpt(QString());
            setTextOf(w, QString());
        }
        return true; // a coded field never keeps the focus
    }
    const QString message = CheckFieldRule(item, text);
    if (!message.isEmpty()) {
        refuse(w, message);
        return false;
    }
    return true;
}

void InfoSetPanel::Impl::pickOnDoubleClick(QWidget *w)
{
    if (!isTextBox(w) || !endsWithValue(w->objectName()))
        return;
    cFieldItem *item = itemOf(w);
    if (!item || item->CodeTable().isEmpty())
        return;
    const QString code = item->Dmcod().toString();
    const PickedCode picked = pickCode(host.connection(), item->CodeTable(), QString(), code, item->Dmcpt(), &q);
    switch (picked.result) {
    case PickResult::Ok:
        item->setDmcod(picked.code);
        item->setDmcpt(picked.caption);
        setTextOf(w, picked.caption);
        break;
    case PickResult::Clear:
        item->setDmcod(QString());
        item->setDmcpt(QString());
        setTextOf(w, QString());
        break;
    case PickResult::Cancel:
        // The field keeps its code; it shows its caption, or the bare code without one.
        setTextOf(w, item->Dmcpt().isEmpty() ? code : item->Dmcpt());
        break;
    }
}

void InfoSetPanel::Impl::enterMovesOn(QWidget *w)
{
    Q_UNUSED(w);
    q.focusNextChild();
    if (auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
        line->selectAll();
}

bool InfoSetPanel::Impl::keyPress(QWidget *w, QKeyEvent *key)
{
    if (spec.keyPreview) {
        if (key->text() == u"'")
            return true;
        const bool ctrlOnly = key->modifiers() == Qt::ControlModifier;
        if (ctrlOnly && key->key() == Qt::Key_N) {
            if (host.isButtonEnabled(QStringLiteral("Add")))
                host.pressButton(QStringLiteral("Add"));
            return false;
        }
        if (ctrlOnly && key->key() == Qt::Key_S) {
            if (host.isButtonEnabled(QStringLiteral("Save")))
                host.pressButton(QStringLiteral("Save"));
            return false;
        }
        if (ctrlOnly && (key->key() == Qt::Key_Comma || key->key() == Qt::Key_Period)) {
            moveRow(key->key() == Qt::Key_Comma ? -1 : 1);
            return false;
        }
    }
    if (!isEnter(key))
        return false;
    const ControlKind kind = kindOf(w);
    if (kind == ControlKind::Check || kind == ControlKind::Masked) {
        enterMovesOn(w);
        return true;
    }
    if (!isTextBox(w))
        return false;
    const QString set = host.currentSetKey().toUpper();
    if (set == u"B01" || set == u"B02" || set == u"B03")
        return false;
    if (tags.value(w) != u"End") {
        enterMovesOn(w);
        return true;
    }
    // The last field of a record: save it and start the next one.
    host.pressButton(QStringLiteral("Save"));
    if (host.isButtonEnabled(QStringLiteral("Add")))
        host.pressButton(QStringLiteral("Add"));
    return kind == ControlKind::MultiLine; // a one-line box has nothing to do with Enter
}

void InfoSetPanel::Impl::moveRow(int step)
{
    if (!grid || grid->rowCount() < 2)
        return;
    const int row = grid->currentRow();
    const int target = row + step;
    if (row < 0 || target < 0 || target >= grid->rowCount())
        return;
    if (!q.validateFocusedField())
        return;
    const bool was = loadOnMove;
    loadOnMove = true;
    grid->moveTo(target);
    loadOnMove = was;
}

void InfoSetPanel::Impl::setFirstFocus()
{
    QWidget *first = nullptr;
    int lowest = 0;
    for (qsizetype i = 0; i < spec.controls.size(); ++i) {
        const ControlSpec &c = spec.controls[i];
        if (!endsWithValue(c.name) || c.tabIndex < 0)
            continue;
        if (!first || c.tabIndex < lowest) {
            first = controls[i];
            lowest = c.tabIndex;
        }
    }
    if (first && first->isEnabled())
        first->setFocus(Qt::OtherFocusReason);
}

void InfoSetPanel::Impl::showPhoto()
{
    if (!imgPerson)
        return;
    const QString file = photoFilePath(host.photoPath(), q.WhInfo.personID());
    if (!file.isEmpty() && IsFileExist(file))
        LoadPhoto(imgPerson, file);
}

void InfoSetPanel::Impl::addPhoto()
{
    const QString title = QStringLiteral("更新照片");
    if (q.WhInfo.personID().isEmpty()) {
        msgBox(QStringLiteral("请选择需要更新照片的人员！"), Buttons::Ok, Icon::Information, title);
        return;
    }
    try {
        if (choosePhoto(host.photoPath(), q.WhInfo.personID(), &q))
            showPhoto();
    } catch (const std::exception &e) {
        platform::showFailureAfter(QStringLiteral("更新照片出错！原因是："), e, title, Icon::Information);
    }
}

bool InfoSetPanel::Impl::willMove()
{
    if (!q.WhInfo.IsChange())
        return true;
    if (spec.moveQuestion == MoveQuestion::Continue)
        return msgBox(QStringLiteral("数据已被修改并未保存，是否继续？"), Buttons::YesNo) == Answer::Yes;
    if (msgBox(QStringLiteral("数据已被修改并未保存，是否保存？"), Buttons::YesNo) != Answer::Yes)
        return true;
    // A failed save keeps the edits and the row; a successful one renumbers, so
    // the grid is read again and the chosen record found by its row.
    if (!host.savePanel(q))
        return false;
    grid->reloadKeepingTarget();
    return true;
}

void InfoSetPanel::Impl::moveComplete()
{
    if (!loadOnMove)
        return;
    if (grid->rowCount() > 0) {
        const QVariant number = grid->recordNumber();
        bool ok = false;
        const int n = number.toInt(&ok);
        if (!ok || n < 1) {
            // A row without a usable record number becomes a new record.
            q.FieldItems = GetFieldItems(host.connection(), q.WhInfo.TabId());
            q.WhInfo.setId(qint16(grid->nextRecordNumber()));
        } else {
            q.WhInfo.setId(qint16(n));
            q.FieldItems = GetFieldItemsValue(host.connection(), q.WhInfo.TabId(), q.WhInfo.personID(), qint16(n));
            if (labOpt)
                labOpt->setText(QStringLiteral("当前操作：修改 "));
            host.setButtonEnabled(QStringLiteral("Add"), true);
            host.setButtonEnabled(QStringLiteral("Delete"), true);
        }
        q.setCtrl(q.FieldItems);
    }
    setFirstFocus();
}

bool InfoSetPanel::Impl::event(QWidget *w, QEvent *e)
{
    switch (e->type()) {
    case QEvent::FocusIn:
        if (kinds.contains(w))
            gotFocus(w);
        return false;
    case QEvent::FocusOut: {
        if (!kinds.contains(w))
            return false;
        if (labExplain)
            labExplain->clear();
        // A message box or a dialog taking the focus is no leaving; nor is the way back after a refusal.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(e)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || refocusing)
            return false;
        validate(w);
        return false;
    }
    case QEvent::KeyPress: return keyPress(w, static_cast<QKeyEvent *>(e));
    case QEvent::MouseButtonDblClick: pickOnDoubleClick(w); return false;
    default: break;
    }
    return false;
}

InfoSetPanel::InfoSetPanel(const PanelSpec &spec, EditorHost &host, QWidget *parent)
    : QWidget(parent), d(std::make_unique<Impl>(*this, spec, host))
{
    d->build();
    d->loading = true;
}

InfoSetPanel::~InfoSetPanel() = default;

const PanelSpec &InfoSetPanel::spec() const { return d->spec; }

QList<QWidget *> InfoSetPanel::Controls() const { return d->controls; }

QLabel *InfoSetPanel::labOpt() const { return d->labOpt; }

QList<FieldControl> InfoSetPanel::fieldControls() const
{
    QList<FieldControl> out;
    for (QWidget *w : std::as_const(d->controls)) {
        FieldControl c;
        c.name = w->objectName();
        switch (d->kindOf(w)) {
        case ControlKind::Text: c.kind = FieldControl::Kind::SingleLineText; break;
        case ControlKind::MultiLine: c.kind = FieldControl::Kind::MultiLineText; break;
        case ControlKind::Masked: {
            auto *box = static_cast<MaskedEdit *>(w);
            c.kind = FieldControl::Kind::Masked;
            c.mask = box->mask();
            c.promptChar = box->promptChar();
            break;
        }
        case ControlKind::Check:
            c.kind = FieldControl::Kind::CheckBox;
            c.checkState = static_cast<QCheckBox *>(w)->checkState();
            break;
        default: c.kind = FieldControl::Kind::Other; break;
        }
        c.text = d->textOf(w);
        out << c;
    }
    return out;
}

void InfoSetPanel::setCtrl(cFieldItems &Fitems)
{
    d->loading = true;
    for (QWidget *w : std::as_const(d->controls)) {
        const QString name = w->objectName();
        if (w == d->imgPerson) {
            d->showPhoto();
            continue;
        }
        if (endsWithValue(name)) {
            cFieldItem &item = Fitems.Item(itemKey(name));
            const QString code = item.Dmcod().toString();
            switch (d->kindOf(w)) {
            case ControlKind::Text:
            case ControlKind::MultiLine: {
                QPalette p = w->palette();
                p.setColor(QPalette::Base, item.CodeTable().isEmpty() ? QApplication::palette().color(QPalette::Base)
                                                                      : kCodedBackground);
                w->setPalette(p);
                QString value = item.Dmcpt().isEmpty() ? code : item.Dmcpt();
                if (item.Dmcod().typeId() == QMetaType::QDate)
                    value = DateCodec::toIso(item.Dmcod().toDate());
                bool lengthOk = false;
                const int length = item.FieldLength().toInt(&lengthOk);
                const bool limited = item.CodeTable().isEmpty() && lengthOk && length > 0 &&
                                     (item.FieldType() == u"Varchar" || item.FieldType() == u"Ntext");
                // A stored text longer than the limit shows whole: the limit must not cut it.
                if (auto *line = qobject_cast<QLineEdit *>(w))
                    line->setMaxLength(limited ? qMax(length, int(value.size())) : 32767);
                d->setTextOf(w, value);
                if (auto *box = dynamic_cast<LongTextEdit *>(w))
                    box->setLimit(limited ? length : 0);
                break;
            }
            case ControlKind::Masked: {
                auto *box = static_cast<MaskedEdit *>(w);
                const QString type = item.FieldType().toLower();
                if (item.Dmcod().isValid() && !code.isEmpty()) {
                    if (type == u"datetime") {
                        const QDate date =
                            item.Dmcod().typeId() == QMetaType::QDate ? item.Dmcod().toDate() : DateCodec::parse(code);
                        box->setBoxText(DateCodec::format(date, box->displayFormat()));
                    } else if (type == u"varchar" || type == u"int") {
                        box->setBoxText(code);
                    }
                } else {
                    box->setBoxText(QString());
                }
                break;
            }
            case ControlKind::Check: {
                const bool off = code.isEmpty() || code == u"0" || code.compare(u"False", Qt::CaseInsensitive) == 0;
                static_cast<QCheckBox *>(w)->setChecked(!off);
                break;
            }
            default: break;
            }
        } else if (endsWithCaption(name)) {
            if (auto *label = qobject_cast<QLabel *>(w)) {
                const cFieldItem &item = Fitems.Item(itemKey(name));
                label->setText(item.ItemDesc());
                QFont font = label->font();
                font.setBold(!item.IsNUll());
                label->setFont(font);
                fitCaption(*label, d->labelDesign.value(label, label->geometry()));
            }
        }
    }
    WhInfo.setIsChange(false);
    d->loading = false;
}

void InfoSetPanel::setDGItems()
{
    d->loadOnMove = false;
    if (WhInfo.TabId().isEmpty() || !d->grid)
        return;
    d->grid->load(d->host.connection(), WhInfo.TabId(), WhInfo.personID(),
                  WhInfo.IsMult() ? WhInfo.FldOrder() : QString());
    d->loadOnMove = true;
    if (d->grid->rowCount() > 0) {
        d->grid->moveTo(0);
    } else {
        FieldItems = GetFieldItems(d->host.connection(), WhInfo.TabId());
        setCtrl(FieldItems);
        d->setFirstFocus();
    }
    d->grid->setVisible(WhInfo.IsMult());
}

void InfoSetPanel::SetFirstFocus() { d->setFirstFocus(); }

bool InfoSetPanel::validateFocusedField()
{
    // The window's own focus widget: it is kept while another window is active (a box just closed).
    QWidget *focus = window()->focusWidget();
    while (focus && !d->kinds.contains(focus))
        focus = focus->parentWidget() == this ? nullptr : focus->parentWidget();
    if (!focus || !isAncestorOf(focus))
        return true;
    return d->validate(focus);
}

void InfoSetPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        d->setFirstFocus();
}

bool InfoSetPanel::eventFilter(QObject *watched, QEvent *event)
{
    QWidget *w = qobject_cast<QWidget *>(watched);
    if (w && !d->kinds.contains(w) && w->parentWidget() && d->kinds.contains(w->parentWidget()))
        w = w->parentWidget(); // a multi-line box's viewport
    if (w && d->kinds.contains(w) && d->event(w, event))
        return true;
    return QWidget::eventFilter(watched, event);
}

} // namespace dossora
