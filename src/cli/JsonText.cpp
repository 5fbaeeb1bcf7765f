/*
 * Writes JSON text a piece at a time, in the bytes QJsonDocument's indented writer would give. A
 * string that needs only quotes and backslashes escaped is copied directly; anything rarer is
 * handed to Qt, and the brackets around it are cut off. Object keeps its members as text that is
 * already formatted, each on its own indented line, in the order they were added. finishInto wraps
 * them in braces at the object's depth, and a nested object is finished straight into its parent's
 * buffer.
 */
#include "JsonText.h"

#include "core/db/Database.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

void JsonText::appendIndent(QByteArray& out, int depth)
{
    // Four blanks a level, so depth 2 gives 8 blanks.
    out.append(qsizetype(4) * depth, ' ');
}

void JsonText::appendString(QByteArray& out, const QString& text)
{
    // Quotes and backslashes are escaped here; anything rarer (control characters, a lone surrogate)
    // is left to Qt's own writer so that the text comes out exactly as it would.
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.isSurrogate()) {
            // The string is wrapped in a one-element array and the [ and ] are cut off, which
            // leaves it quoted and escaped exactly as Qt writes it.
            const QByteArray written = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
            out.append(written.mid(1, written.size() - 2));
            return;
        }
    }
    out.append('"');
    const QByteArray utf8 = text.toUtf8();
    // Escaping byte by byte is sound because the bytes for '"' and '\\' never occur inside a
    // multi-byte UTF-8 sequence.
    for (const char c : utf8) {
        if (c == '"' || c == '\\')
            out.append('\\');
        out.append(c);
    }
    out.append('"');
}

void JsonText::appendUtf8String(QByteArray& out, QByteArrayView utf8)
{
    // Control characters and bytes that are not UTF-8 go the long way, as above.
    const bool plain =
        std::none_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    // A control byte or invalid UTF-8 is decoded and sent through appendString, which hands it to
    // Qt.
    if (!plain || !utf8.isValidUtf8()) {
        appendString(out, QString::fromUtf8(utf8));
        return;
    }
    out.append('"');
    for (const char c : utf8) {
        if (c == '"' || c == '\\')
            out.append('\\');
        out.append(c);
    }
    out.append('"');
}

void JsonText::appendValue(QByteArray& out, const QJsonValue& value, int depth)
{
    if (value.isString()) {
        appendString(out, value.toString());
        return;
    }
    QByteArray written;
    if (value.isObject() || value.isArray()) {
        written = value.isObject() ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Indented)
                                   : QJsonDocument(value.toArray()).toJson(QJsonDocument::Indented);
        // Every line after the first is indented by the member's depth, so a nested object or
        // array lines up under its key.
        written.chop(1); // its closing newline
        QByteArray indent;
        appendIndent(indent, depth);
        written.replace("\n", "\n" + indent);
    } else {
        // Numbers, booleans and null use the same one-element array trick as strings.
        written = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        written = written.mid(1, written.size() - 2);
    }
    out.append(written);
}

void JsonText::Object::key(const char* name)
{
    // A comma and line break come before every member but the first.
    if (!m_members.isEmpty())
        m_members.append(",\n");
    appendIndent(m_members, m_depth + 1);
    m_members.append('"').append(name).append("\": ");
}

JsonText::Object& JsonText::Object::text(const char* name, const QString& value)
{
    key(name);
    appendString(m_members, value);
    return *this;
}

JsonText::Object& JsonText::Object::utf8Text(const char* name, QByteArrayView value)
{
    key(name);
    appendUtf8String(m_members, value);
    return *this;
}

JsonText::Object& JsonText::Object::time(const char* name, const StoredTime& value)
{
    key(name);
    // A null time is written as JSON null, not as an empty string.
    if (value.isNull())
        m_members.append("null");
    else
        appendString(m_members, value.isoText());
    return *this;
}

JsonText::Object& JsonText::Object::value(const char* name, const QJsonValue& value)
{
    key(name);
    appendValue(m_members, value, m_depth + 1);
    return *this;
}

JsonText::Object& JsonText::Object::object(const char* name, const Object& inner)
{
    key(name);
    inner.finishInto(m_members);
    return *this;
}

QByteArray JsonText::Object::finish() const
{
    QByteArray out;
    finishInto(out);
    return out;
}

void JsonText::Object::finishInto(QByteArray& out) const
{
    out.append("{\n");
    if (!m_members.isEmpty()) {
        out.append(m_members);
        out.append('\n');
    }
    appendIndent(out, m_depth);
    out.append('}');
}
