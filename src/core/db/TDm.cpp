/*
 * Forwards both permission checks to a Permissions object built over this data module.
 */
#include "TDm.h"

#include "core/db/Permissions.h"

bool TDm::Get_permission(const QString& column)
{
    return Permissions(*this).Get_permission(column);
}

bool TDm::Get_permissionFS(const QString& column)
{
    return Permissions(*this).Get_permissionFS(column);
}
