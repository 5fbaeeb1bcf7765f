#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

class StoredTime;

// JSON laid out as QJsonDocument::toJson(Indented) lays it out, written a piece at a time, so that a
// listing of any length goes out row by row instead of as one document held in memory.
namespace JsonText {
// A string value with its quotes, escaped as Qt escapes it.
void appendString(QByteArray& out, const QString& text);
// The same from text already in UTF-8.
void appendUtf8String(QByteArray& out, QByteArrayView utf8);
// Any value as Qt writes it at that depth (four blanks a level).
void appendValue(QByteArray& out, const QJsonValue& value, int depth);
void appendIndent(QByteArray& out, int depth);

// One object of a listing, its members added in the order given (keep them in alphabetical order,
// as QJsonObject writes them). `depth` is the level of its braces.
class Object
{
public:
    explicit Object(int depth) : m_depth(depth) { m_members.reserve(512); }
    Object& text(const char* key, const QString& value);
    Object& utf8Text(const char* key, QByteArrayView value);
    // The ISO text of the time, or null.
    Object& time(const char* key, const StoredTime& value);
    Object& value(const char* key, const QJsonValue& value);
    // A nested object, begun at this object's depth + 1.
    Object& object(const char* key, const Object& inner);
    // The object from its opening brace (not indented) to its closing brace.
    QByteArray finish() const;
    // The same, appended to `out`.
    void finishInto(QByteArray& out) const;

private:
    void key(const char* name);
    int m_depth;
    QByteArray m_members;
};
} // namespace JsonText
