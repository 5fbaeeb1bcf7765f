#pragma once

#include <QByteArray>
#include <QString>

// Bytes as upper-case hexadecimal pairs with a space between, as a failed comparison of two cards
// shows them.
inline QString hexText(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}
