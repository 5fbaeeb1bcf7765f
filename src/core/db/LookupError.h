#pragma once

#include "core/settings/TextKey.h"

#include <QString>

#include <stdexcept>

// A building, floor, room or group that has no row, or whose stored hardware address cannot be
// written as one card byte. Thrown by the data module's look-ups before anything is written, so a
// caller ends its action, shows TDm::showLookupError() and leaves the database as it was.
class LookupError : public std::runtime_error
{
public:
    enum class Kind
    {
        NotFound,
        BadAddress
    };

    // `missing` names what was looked for in the operator's language, e.g. "Building: A, Room No.: 101".
    explicit LookupError(const QString& missing, Kind kind = Kind::NotFound)
        : std::runtime_error(missing.toStdString()), m_missing(missing), m_kind(kind)
    {}

    const QString& missing() const { return m_missing; }
    Kind kind() const { return m_kind; }
    // The message that names what is missing: MsgBadAddress or MsgNotFound, its detail `missing()`.
    TextKey message() const
    {
        return m_kind == Kind::BadAddress ? TextKey{"Message", "MsgBadAddress"}
                                          : TextKey{"Message", "MsgNotFound"};
    }

private:
    QString m_missing;
    Kind m_kind;
};
