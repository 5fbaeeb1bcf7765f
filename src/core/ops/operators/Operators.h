#pragma once

#include "core/db/PasswordHash.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

class Database;
class TDm;

// The operators and their permission rows, as the settings window's operators and permissions tabs
// and the command line edit them. Passwords go in as typed and are stored only as their hashes; no
// operation hands a stored password or hash back.

// One operator as listed: never its password.
struct OperatorRow
{
    QString id;
    QString name;
    QString code;

    // The permissions tab's entry for the operator: "001[ Anna ]".
    QString choiceText() const;
};

// What the operator typed on the operators tab (each value is trimmed when stored).
struct OperatorEntry
{
    QString id;
    QString name;
    QString code;
    // Add: required. Edit: empty keeps the stored password.
    QString password;
};

// F1 to F14, in that order.
using PermissionFlags = std::array<bool, 14>;

// The outcome of one change. Anything but Saved wrote nothing.
struct SetupOutcome
{
    enum class Status
    {
        Saved,
        NoOperator,        // no identifier, or none chosen: ("Message","Msg29")
        Duplicate,         // the identifier is taken: "'ID' " + ("Messaqe","Msg28")
        NotFound,          // no operator with the identifier: MsgNotFound
        EmptyPassword,     // a new operator without a password: MsgPasswordEmpty
        ShortPassword,     // fewer than kMinPasswordLength characters: MsgPasswordShort
        ControlCharacters, // a line break or the like in the identifier, name or code: MsgControlChars
        LastAdministrator, // nobody would be left holding F1 and F7: MsgLastAdmin
        NoPermission,      // the operator logged in lacks F7; the check has shown Msg34 already
    };

    Status status = Status::Saved;
    // The identifier the message names.
    QString id;

    bool ok() const { return status == Status::Saved; }
    // The text to show ("Hint", warning) in the operator's language; empty for Saved and NoPermission.
    QString text(const TDm& dm) const;
};

namespace Operators {
// Every operator by identifier.
QList<OperatorRow> rows(const Database& db);
std::optional<OperatorRow> find(const Database& db, const QString& id);
// Whether an operator has the identifier (trimmed): the duplicate check of the operators tab.
bool exists(const Database& db, const QString& id);

// A new operator, without a permission row: it can log in and is refused every gated function until
// its permissions are saved. A permission row left under the identifier by an older installation is
// removed, so that the new operator never inherits another's permissions. The password is hashed at
// `cost`.
SetupOutcome add(const Database& db, const OperatorEntry& entry,
                 PasswordCost cost = PasswordCost::Interactive);
// Name, code and, when one is typed, the password of an existing operator; the identifier stays.
SetupOutcome edit(const Database& db, const OperatorEntry& entry,
                  PasswordCost cost = PasswordCost::Interactive);
// The operator and its permission row, in one transaction. Refused for the last operator holding F1
// and F7, so that somebody can always open the settings and give permissions again.
SetupOutcome remove(const Database& db, const QString& id);

// The operator's F1 to F14 as stored; nothing when the operator has no permission row.
std::optional<PermissionFlags> permissions(const Database& db, const QString& id);
// Replaces the operator's permission row, found by identifier. The operator logged in must hold F7
// (checked with message). Refused when it would take F1 or F7 from the last operator holding both.
// The change applies at the next permission check, also to the operator logged in.
SetupOutcome savePermissions(TDm& dm, const QString& id, const PermissionFlags& flags);

// "F2,F5" -> F2 and F5; nothing for an unknown name. Blanks around the names are ignored.
std::optional<PermissionFlags> parseFlags(const QString& names);
// "F2,F5": the names of the flags that are set.
QString flagNames(const PermissionFlags& flags);
} // namespace Operators
