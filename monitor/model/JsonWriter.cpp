#include "model/Json.h"

// Writing: every control character escaped, so that what is written reads
// back whole.

#include <QDate>
#include <QDateTime>

#include <cmath>

namespace Json {
namespace {

const char HexDigits[] = "0123456789abcdef";

void appendUnitEscape(QByteArray &out, ushort unit)
{
    out.append("\\u");
    for (int shift = 12; shift >= 0; shift -= 4)
        out.append(HexDigits[(unit >> shift) & 0xf]);
}

/// Appends \a text, which holds no lone surrogate, as escaped UTF-8.
void appendEscaped(QByteArray &out, QStringView text)
{
    // Every character the writer escapes is ASCII, and UTF-8 never uses ASCII
    // bytes inside a multi-byte sequence, so escaping the encoded bytes is
    // the same as escaping the characters.
    const QByteArray utf8 = text.toUtf8();
    out.reserve(out.size() + utf8.size());
    for (const char c : utf8) {
        switch (c) {
        case '\\':
            out.append("\\\\");
            break;
        case '"':
            out.append("\\\"");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default:
            if (uchar(c) < 0x20)
                appendUnitEscape(out, uchar(c)); // every other control character, NUL included, as JSON requires
            else
                out.append(c);
        }
    }
}

void appendQuoted(QByteArray &out, const QString &text)
{
    // A "\ud800" escape reads as a lone surrogate, which has no UTF-8 form
    // (the encoder would write "?"); it is written back as the same escape.
    out.append('"');
    const QChar *data = text.constData();
    const int size = text.size();
    int runStart = 0;
    for (int i = 0; i < size; ++i) {
        if (!data[i].isSurrogate())
            continue;
        if (data[i].isHighSurrogate() && i + 1 < size && data[i + 1].isLowSurrogate()) {
            ++i; // a pair: one character outside the basic plane
            continue;
        }
        appendEscaped(out, QStringView(data + runStart, i - runStart));
        appendUnitEscape(out, data[i].unicode());
        runStart = i + 1;
    }
    appendEscaped(out, QStringView(data + runStart, size - runStart));
    out.append('"');
}

template<typename Map>
bool writeMap(QByteArray &out, const Map &map);

bool write(QByteArray &out, const QVariant &value)
{
    const int type = value.userType();
    if (!value.isValid()) {
        out.append("null");
        return true;
    }
    if (type == QMetaType::QVariantList || type == QMetaType::QStringList) {
        const QVariantList list = value.toList();
        out.append('[');
        for (int i = 0; i < list.size(); ++i) {
            if (i > 0)
                out.append(',');
            if (!write(out, list.at(i)))
                return false;
        }
        out.append(']');
        return true;
    }
    if (type == QMetaType::QVariantMap)
        return writeMap(out, value.toMap());
    if (type == QMetaType::QVariantHash)
        return writeMap(out, value.toHash());
    if (type == QMetaType::QString || type == QMetaType::QByteArray) {
        appendQuoted(out, value.toString());
        return true;
    }
    if (type == QMetaType::Double || type == QMetaType::Float) {
        const double number = value.toDouble();
        if (!std::isfinite(number))
            return false; // JSON has no form for these
        QByteArray text = QByteArray::number(number, 'g', 6);
        const int exponent = text.indexOf('e');
        if (exponent >= 0) {
            // The reader takes no exponents ("1e-05" would come back as a
            // text): plain decimal notation, to the same last digit.
            const int power = text.mid(exponent + 1).toInt();
            text = QByteArray::number(number, 'f', qMax(0, 5 - power));
            if (text.contains('.')) {
                while (text.endsWith('0'))
                    text.chop(1);
                if (text.endsWith('.'))
                    text.chop(1);
            }
        }
        if (!text.contains('.'))
            text.append(".0");
        out.append(text);
        return true;
    }
    if (type == QMetaType::Bool) {
        out.append(value.toBool() ? "true" : "false");
        return true;
    }
    if (type == QMetaType::ULongLong) {
        out.append(QByteArray::number(value.toULongLong()));
        return true;
    }
    if (value.canConvert<qlonglong>()) {
        out.append(QByteArray::number(value.toLongLong()));
        return true;
    }
    if (type == QMetaType::QDateTime) {
        appendQuoted(out, value.toDateTime().toString(Qt::TextDate));
        return true;
    }
    if (type == QMetaType::QDate) {
        appendQuoted(out, value.toDate().toString(Qt::TextDate));
        return true;
    }
    if (value.canConvert<QString>()) {
        appendQuoted(out, value.toString());
        return true;
    }
    return false;
}

template<typename Map>
bool writeMap(QByteArray &out, const Map &map)
{
    out.append('{');
    bool first = true;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!first)
            out.append(',');
        first = false;
        appendQuoted(out, it.key());
        out.append(':');
        if (!write(out, it.value()))
            return false;
    }
    out.append('}');
    return true;
}

} // namespace

QByteArray serialize(const QVariant &value, bool &ok)
{
    QByteArray out;
    ok = write(out, value);
    return ok ? out : QByteArray();
}

QByteArray serialize(const QVariant &value)
{
    bool ok = true;
    return serialize(value, ok);
}

QString serializeString(const QVariant &value, bool &ok)
{
    const QByteArray bytes = serialize(value, ok);
    return ok ? QString::fromUtf8(bytes.constData(), bytes.size()) : QString();
}

QString serializeString(const QVariant &value)
{
    bool ok = true;
    return serializeString(value, ok);
}

} // namespace Json
