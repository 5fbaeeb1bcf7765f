#include "Permissions.h"

#include "core/Messages.h"
#include "core/db/DeskContext.h"
#include "core/db/YesNo.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

bool Permissions::Get_permissionFS(const QString& column)
{
    // The column name becomes part of the statement, so only the fourteen known names pass.
    static const QRegularExpression known(u"^F([1-9]|1[0-4])$"_s);
    if (!m_desk.connected() || !known.match(column).hasMatch())
        return false;
    // A failing query is not a missing permission: the DatabaseError reaches the caller.
    const QVariant value = m_desk.db().scalar(u"SELECT %1 FROM permission WHERE staff_ID=?"_s.arg(column),
                                              {m_desk.session().CurrentStaffID});
    return yesNoOf(value) == YesNo::Yes;
}

bool Permissions::Get_permission(const QString& column)
{
    if (Get_permissionFS(column))
        return true;
    m_desk.messages().show(u"Hint"_s, MessageIcon::Warning, m_desk.text(TextKey{"Message", "Msg34"}));
    return false;
}
