#include "editor/SaveWalk.h"

#include "editor/DateCodec.h"
#include "platform/CleanText.h"

#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace dossora {

namespace {

const QString kIdentityColumn = QStringLiteral("A0131");
const QString kBirthColumn = QStringLiteral("A0104");

// Empty text must reach the database as '' and not as Null.
QVariant textValue(const QString &text)
{
    return text.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(text);
}

// Long texts keep their line breaks as CR LF, whichever form they were typed or pasted in.
QString crlfLines(const QString &text)
{
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    out.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return out;
}

// A plain decimal number with an optional sign, rounded half to even; nothing when the text is no number.
std::optional<double> wholeNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+(\\.\\d*)?|\\.\\d+)\\s*$"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    return std::nearbyint(text.trimmed().toDouble());
}

// A text box of type "bit" holds the stored yes/no value: numbers are bound as numbers.
QVariant bitValue(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QVariant();
    if (const std::optional<double> n = wholeNumber(text))
        return qlonglong(*n);
    return textValue(text);
}

int checkValue(Qt::CheckState state)
{
    switch (state) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    case Qt::Unchecked: break;
    }
    return 0;
}

class Walker {
public:
    Walker(SaveWalk::Mode mode, bool basicRecord) : m_mode(mode), m_basic(basicRecord) {}

    void visit(const FieldControl &control, const cFieldItem &item)
    {
        m_control = &control;
        m_item = &item;
        if (control.kind == FieldControl::Kind::MultiLineText)
            textBox(crlfLines(control.text));
        else if (control.isTextBox())
            textBox(control.text);
        else if (control.kind == FieldControl::Kind::Masked)
            maskedBox();
        else if (control.kind == FieldControl::Kind::CheckBox)
            write(checkValue(control.checkState));
        m_control = nullptr; // the control given lives only for this visit
    }

    SaveWalk::Result finish()
    {
        identityCheck();
        return std::move(m_result);
    }

private:
    QString type() const { return m_item->FieldType().toLower(); }
    bool is(const QString &column) const { return m_item->ItemName().compare(column, Qt::CaseInsensitive) == 0; }
    QString caption() const { return m_item->ItemDesc(); }

    void write(const QVariant &value) { m_result.entries.append({m_item->ItemName(), false, value}); }
    void setNull() { m_result.entries.append({m_item->ItemName(), true, QVariant()}); }
    void emptyValue()
    {
        // An emptied date or count clears the stored one; a new row keeps the column's default.
        if (m_mode == SaveWalk::Mode::Update)
            setNull();
    }

    void fail(const QString &first, const QString &later)
    {
        if (m_result.messages.isEmpty()) {
            m_result.messages = first;
            if (m_control)
                m_result.focusControl = m_control->name;
        } else {
            m_result.messages += QStringLiteral("\r\n") + later;
        }
    }
    void fail(const QString &message) { fail(message, message); }
    void failDate()
    {
        fail(caption() + QStringLiteral(" 数据应该是日期型，例如1990年03月"),
             caption() + QStringLiteral("  数据应该是日期型，例如1990年03月"));
    }
    void failRequired() { fail(caption() + QStringLiteral(" 为必填项"), caption() + QStringLiteral("  为必填项")); }

    void textBox(const QString &text)
    {
        const QString t = type();
        if (t == QLatin1String("varchar")) {
            if (!m_item->CodeTable().isEmpty())
                write(textValue(m_item->Dmcod().isValid() ? m_item->Dmcod().toString() : QString()));
            else
                write(textValue(text));
            if (m_control->text.size() > 255) // as shown: a stored CR LF counts as the one break typed
                fail(caption() + QStringLiteral(" 数据应该小于256个字符长度"));
            if (m_basic && is(kIdentityColumn)) {
                if (text.size() == 15 || text.size() == 18) {
                    m_identity = text;
                    m_identityControl = m_control->name;
                } else {
                    fail(QStringLiteral("身份证号码必须为15或18位"));
                }
            }
        } else if (t == QLatin1String("int")) {
            if (text.isEmpty()) {
                // An emptied count of a set is no count: Null, never 0 or ''. The
                // candidate record keeps a stored one, as its update always has.
                if (!m_basic)
                    emptyValue();
            } else {
                const std::optional<double> n = wholeNumber(text);
                if (!n)
                    fail(caption() + QStringLiteral(" 数据应该输入数字"));
                else if (*n < -32768 || *n > 32767)
                    fail(caption() + QStringLiteral(" 数据应该在 -32768到32767范围内"));
                else
                    write(qlonglong(*n));
            }
        } else if (t == QLatin1String("datetime")) {
            if (!text.isEmpty())
                dateValue(DateCodec::parse(text));
            else
                emptyValue();
        } else if (t == QLatin1String("ntext")) {
            write(textValue(text));
        } else if (t == QLatin1String("bit")) {
            write(bitValue(text));
        }
        // A coded field is filled by its code: a caption without one stores nothing.
        const bool coded = t == QLatin1String("varchar") && !m_item->CodeTable().isEmpty();
        if (!m_item->IsNUll() && (text.isEmpty() || (coded && m_item->Dmcod().toString().isEmpty())))
            failRequired();
    }

    // A typed date: stored as ISO text, or refused; the birth date is kept for the identity check.
    void dateValue(const QDate &date)
    {
        if (date.isValid())
            write(DateCodec::toIso(date));
        else
            failDate();
        if (m_basic && is(kBirthColumn))
            m_birth = date;
    }

    void maskedBox()
    {
        const FieldControl &c = *m_control;
        const bool filled = c.isFilled();
        const QString t = type();
        if (t == QLatin1String("varchar")) {
            if (filled) {
                write(textValue(c.text));
                if (c.text.contains(c.promptChar))
                    fail(caption() + QStringLiteral(" 数据数据填写不完整"));
            } else {
                write(textValue(QString()));
            }
        } else if (t == QLatin1String("datetime")) {
            if (filled) {
                // A date still holding a prompt character is incomplete, so no date.
                dateValue(c.text.contains(c.promptChar) ? QDate() : DateCodec::parse(c.text));
            } else {
                emptyValue();
            }
        }
        if (!m_item->IsNUll() && !filled)
            failRequired();
    }

    // The birth date inside the identity number must be the birth date entered.
    void identityCheck()
    {
        if (!m_basic || m_identity.isEmpty())
            return;
        const QString fromIdentity =
            m_identity.size() == 15 ? QStringLiteral("19") + m_identity.mid(6, 6) : m_identity.mid(6, 8);
        const QString entered = m_birth.isValid() ? m_birth.toString(QStringLiteral("yyyyMMdd")) : QString();
        if (entered.isEmpty() || fromIdentity != entered) {
            m_control = nullptr;
            const bool first = m_result.messages.isEmpty();
            fail(QStringLiteral("身份证号中的出生日期与您实际填写的出生日期不对应，请确认。"));
            if (first)
                m_result.focusControl = m_identityControl;
        }
    }

    SaveWalk::Mode m_mode;
    bool m_basic;
    const FieldControl *m_control = nullptr;
    const cFieldItem *m_item = nullptr;
    QString m_identity;
    QString m_identityControl;
    QDate m_birth;
    SaveWalk::Result m_result;
};

} // namespace

SaveWalk::Result SaveWalk::run(const QList<FieldControl> &controls, const cFieldItems &items, Mode mode,
                               bool basicRecord)
{
    Walker walker(mode, basicRecord);
    for (const FieldControl &control : controls) {
        if (!control.isValueControl())
            continue;
        // The item is looked up before the kind: every "_v" control needs its field.
        const cFieldItem &item = items.Item(control.fieldKey());
        // What no stored text may hold is gone before any rule or binding sees the text,
        // also when it reached the control some other way than typing.
        FieldControl clean = control;
        clean.text = platform::cleanText(control.text);
        walker.visit(clean, item);
    }
    return walker.finish();
}

} // namespace dossora
