/*
 * Logs an operator in. Both entries are trimmed, the staff row is looked up by id, and the typed
 * password is checked against the stored value through verifyPassword. The session is written only
 * on a match.
 */
#include "Login.h"

#include "core/db/PasswordHash.h"
#include "core/db/TDm.h"

using namespace Qt::StringLiterals;

bool loginOperator(TDm& dm, const QString& staffId, const QString& password)
{
    const QString id = staffId.trimmed();
    const QString typed = password.trimmed();
    if (id.isEmpty() || !dm.connected())
        return false;
    QSqlQuery row = dm.db().exec(u"SELECT staff_name, staff_passwrd FROM staff WHERE staff_ID=?"_s, {id});
    if (!row.next() || !verifyPassword(row.value(1).toString(), typed))
        return false;
    // Written only after the row and the password check passed, so a failed login never leaves a
    // half-set session.
    dm.session().CurrentStaffID = id;
    dm.session().CurrentStaffName = row.value(0).toString();
    return true;
}
