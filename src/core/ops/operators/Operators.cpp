/*
 * Keeps operators in staff and their fourteen flags, F1 to F14, in one permission row per
 * operator. Each change first validates the trimmed input, hashes any password before opening a
 * transaction, and returns a SetupOutcome whose text() turns the status into a message. remove and
 * savePermissions do their writes first, then count the operators still holding both F1 and F7,
 * and return LastAdministrator without committing when none are left. parseFlags and flagNames
 * convert between flag arrays and text such as "F1,F7".
 */
#include "core/ops/operators/Operators.h"

#include "core/EntryText.h"
#include "core/db/PasswordHash.h"
#include "core/db/TDm.h"
#include "core/db/YesNo.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {
// The order matters: permissions reads value(i) as flag i+1, and savePermissions binds the flags
// in this same order.
const QString kFlagColumns = u"F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14"_s;

SetupOutcome outcome(SetupOutcome::Status status, const QString& id)
{
    return SetupOutcome{status, id};
}

// Operators whose rows give them both the settings (F1) and the permissions (F7). A permission row
// without an operator opens nothing, so it does not count.
int administrators(const Database& db)
{
    // The join to staff means a leftover permission row for a deleted operator does not count.
    return db
        .scalar(u"SELECT count(*) FROM permission p WHERE p.F1<>0 AND p.F7<>0 AND EXISTS "
                u"(SELECT 1 FROM staff s WHERE s.staff_ID=p.staff_ID)"_s)
        .toInt();
}

bool isAdministrator(const Database& db, const QString& id)
{
    // Reads only permission, not staff; remove calls it before deleting the operator's rows.
    return db.scalar(u"SELECT count(*) FROM permission WHERE staff_ID=? AND F1<>0 AND F7<>0"_s, {id})
               .toInt() > 0;
}

std::optional<SetupOutcome> checkText(const OperatorEntry& entry, const QString& id)
{
    if (hasControlCharacters(entry.id) || hasControlCharacters(entry.name) ||
        hasControlCharacters(entry.code))
        return outcome(SetupOutcome::Status::ControlCharacters, id);
    return std::nullopt;
}

std::optional<SetupOutcome> checkPassword(const QString& password, bool required, const QString& id)
{
    const QString typed = password.trimmed();
    // An empty password passes when it is not required, which is how edit keeps the stored hash.
    if (typed.isEmpty())
        return required ? std::optional(outcome(SetupOutcome::Status::EmptyPassword, id)) : std::nullopt;
    if (!passwordLongEnough(typed))
        return outcome(SetupOutcome::Status::ShortPassword, id);
    return std::nullopt;
}
} // namespace

QString OperatorRow::choiceText() const
{
    // For example, id "7" and name "Desk" give "7[ Desk ]".
    return id + u"[ "_s + name + u" ]"_s;
}

QString SetupOutcome::text(const TDm& dm) const
{
    switch (status) {
    case Status::Saved:
    case Status::NoPermission:
        // No text: Saved needs none, and NoPermission is left for the caller to report.
        return {};
    case Status::NoOperator:
        return dm.text(TextKey{"Message", "Msg29"});
    case Status::Duplicate:
        return u"'"_s + id + u"' "_s + dm.text(TextKey{"Messaqe", "Msg28"});
    case Status::NotFound:
        // MsgNotFound's argument is filled with the UserName label, a colon and the id.
        return dm.text(TextKey{"Message", "MsgNotFound"})
            .arg(dm.text(TextKey{"label", "UserName"}) + u": "_s + id);
    case Status::EmptyPassword:
        return dm.text(TextKey{"Message", "MsgPasswordEmpty"});
    case Status::ShortPassword:
        return dm.text(TextKey{"Message", "MsgPasswordShort"}).arg(kMinPasswordLength);
    case Status::ControlCharacters:
        return dm.text(TextKey{"Message", "MsgControlChars"});
    case Status::LastAdministrator:
        return dm.text(TextKey{"Message", "MsgLastAdmin"});
    }
    return {};
}

namespace Operators {
QList<OperatorRow> rows(const Database& db)
{
    QSqlQuery query = db.exec(u"SELECT staff_ID, staff_name, staff_code FROM staff ORDER BY staff_ID"_s);
    QList<OperatorRow> list;
    while (query.next())
        list.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString()});
    return list;
}

std::optional<OperatorRow> find(const Database& db, const QString& id)
{
    QSqlQuery query =
        db.exec(u"SELECT staff_ID, staff_name, staff_code FROM staff WHERE staff_ID=?"_s, {id.trimmed()});
    if (!query.next())
        return std::nullopt;
    return OperatorRow{query.value(0).toString(), query.value(1).toString(), query.value(2).toString()};
}

bool exists(const Database& db, const QString& id)
{
    // The id is trimmed here as well, so callers may pass it exactly as typed.
    return db.scalar(u"SELECT count(*) FROM staff WHERE staff_ID=?"_s, {id.trimmed()}).toInt() > 0;
}

SetupOutcome add(const Database& db, const OperatorEntry& entry, PasswordCost cost)
{
    const QString id = entry.id.trimmed();
    if (id.isEmpty())
        return outcome(SetupOutcome::Status::NoOperator, id);
    if (auto refused = checkText(entry, id))
        return *refused;
    // Checked before the password and outside the transaction.
    if (exists(db, id))
        return outcome(SetupOutcome::Status::Duplicate, id);
    if (auto refused = checkPassword(entry.password, true, id))
        return *refused;
    // Hashed before the transaction: the hash takes a noticeable moment, the lock should not.
    const QString hash = hashPassword(entry.password.trimmed(), cost);
    Transaction transaction(db);
    // Clears any permission row left under this id, so a new operator starts with no flags.
    db.exec(u"DELETE FROM permission WHERE staff_ID=?"_s, {id});
    db.exec(u"INSERT INTO staff (staff_ID, staff_name, staff_code, staff_passwrd) VALUES (?, ?, ?, ?)"_s,
            {id, entry.name.trimmed(), entry.code.trimmed(), hash});
    transaction.commit();
    return outcome(SetupOutcome::Status::Saved, id);
}

SetupOutcome edit(const Database& db, const OperatorEntry& entry, PasswordCost cost)
{
    const QString id = entry.id.trimmed();
    if (id.isEmpty())
        return outcome(SetupOutcome::Status::NoOperator, id);
    if (auto refused = checkText(entry, id))
        return *refused;
    if (!exists(db, id))
        return outcome(SetupOutcome::Status::NotFound, id);
    if (auto refused = checkPassword(entry.password, false, id))
        return *refused;
    const QString typed = entry.password.trimmed();
    // An empty hash selects the update that leaves staff_passwrd unchanged.
    const QString hash = typed.isEmpty() ? QString() : hashPassword(typed, cost);
    Transaction transaction(db);
    if (hash.isEmpty())
        db.exec(u"UPDATE staff SET staff_name=?, staff_code=? WHERE staff_ID=?"_s,
                {entry.name.trimmed(), entry.code.trimmed(), id});
    else
        db.exec(u"UPDATE staff SET staff_name=?, staff_code=?, staff_passwrd=? WHERE staff_ID=?"_s,
                {entry.name.trimmed(), entry.code.trimmed(), hash, id});
    // The row keeps the name it is listed with.
    db.exec(u"UPDATE permission SET staff_Name=? WHERE staff_ID=?"_s, {entry.name.trimmed(), id});
    transaction.commit();
    return outcome(SetupOutcome::Status::Saved, id);
}

SetupOutcome remove(const Database& db, const QString& staffId)
{
    const QString id = staffId.trimmed();
    if (id.isEmpty())
        return outcome(SetupOutcome::Status::NoOperator, id);
    // The rows go first, so that another desk deleting the other administrator at the same moment
    // waits for this transaction and then sees its outcome.
    Transaction transaction(db);
    // Read before the permission row is deleted, because afterwards there is nothing left to test.
    const bool wasAdministrator = isAdministrator(db, id);
    const int deleted = db.exec(u"DELETE FROM staff WHERE staff_ID=?"_s, {id}).numRowsAffected();
    // Returns without committing, since no staff row was deleted.
    if (deleted == 0)
        return outcome(SetupOutcome::Status::NotFound, id);
    db.exec(u"DELETE FROM permission WHERE staff_ID=?"_s, {id});
    // For example, removing the only operator with both F1 and F7 drops the count to 0, and the
    // function returns before the commit.
    if (wasAdministrator && administrators(db) == 0)
        return outcome(SetupOutcome::Status::LastAdministrator, id);
    transaction.commit();
    return outcome(SetupOutcome::Status::Saved, id);
}

std::optional<PermissionFlags> permissions(const Database& db, const QString& id)
{
    QSqlQuery query =
        db.exec(u"SELECT %1 FROM permission WHERE staff_ID=?"_s.arg(kFlagColumns), {id.trimmed()});
    if (!query.next())
        return std::nullopt;
    PermissionFlags flags{};
    // Reads the fourteen columns in kFlagColumns order, and yesNoIsTrue turns each stored value
    // into a bool.
    for (int i = 0; i < 14; ++i)
        flags[static_cast<std::size_t>(i)] = yesNoIsTrue(query.value(i));
    return flags;
}

SetupOutcome savePermissions(TDm& dm, const QString& staffId, const PermissionFlags& flags)
{
    // This checks the session's operator, not the target. It runs before trimming, so the refusal
    // carries the id untrimmed.
    if (!dm.Get_permission(u"F7"_s))
        return outcome(SetupOutcome::Status::NoPermission, staffId);
    const QString id = staffId.trimmed();
    if (id.isEmpty())
        return outcome(SetupOutcome::Status::NoOperator, id);
    const Database& db = dm.db();
    Transaction transaction(db);
    // The operator is looked up inside the transaction, and its name is copied into the new
    // permission row.
    const std::optional<OperatorRow> row = find(db, id);
    if (!row)
        return outcome(SetupOutcome::Status::NoOperator, id);
    const bool wasAdministrator = isAdministrator(db, id);
    // The row is replaced rather than updated, so an operator with no row and one with a row are
    // handled alike.
    db.exec(u"DELETE FROM permission WHERE staff_ID=?"_s, {id});
    QVariantList values{id, row->name};
    for (bool permitted : flags)
        values.append(yesNoValue(permitted));
    // Sixteen placeholders: the id, the name, then the fourteen flags as yesNoValue.
    db.exec(u"INSERT INTO permission (staff_ID, staff_Name, %1) "
            u"VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s.arg(kFlagColumns),
            values);
    // For example, the sole administrator clearing their own F7 leaves none, so nothing is
    // committed.
    if (wasAdministrator && administrators(db) == 0)
        return outcome(SetupOutcome::Status::LastAdministrator, id);
    transaction.commit();
    return outcome(SetupOutcome::Status::Saved, id);
}

std::optional<PermissionFlags> parseFlags(const QString& names)
{
    // Anchored and case-insensitive: "f7" and "F14" match, while "F0", "F15" and "F7x" do not.
    static const QRegularExpression flag(u"^F([1-9]|1[0-4])$"_s, QRegularExpression::CaseInsensitiveOption);
    PermissionFlags flags{};
    // Empty pieces are skipped, so "F1,,F3" parses and "" gives all flags false. Any other bad
    // piece rejects the whole text.
    for (const QString& part : names.split(u',', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = flag.match(part.trimmed());
        if (!match.hasMatch())
            return std::nullopt;
        flags[static_cast<std::size_t>(match.captured(1).toInt() - 1)] = true;
    }
    return flags;
}

QString flagNames(const PermissionFlags& flags)
{
    QStringList names;
    // The inverse of parseFlags: flags 0 and 6 set give "F1,F7", joined without spaces.
    for (std::size_t i = 0; i < flags.size(); ++i)
        if (flags[i])
            names.append(u"F"_s + QString::number(i + 1));
    return names.join(u',');
}
} // namespace Operators
