#pragma once

#include <QString>

class DeskContext;

// The permission columns "F1" to "F14" of the operator logged in to the desk.
class Permissions
{
public:
    explicit Permissions(DeskContext& desk) : m_desk(desk) {}

    // Get_permission tells the operator (Msg34) when the permission is missing; Get_permissionFS is
    // silent. Another column name, no operator row or no database is no permission; a query that
    // fails throws DatabaseError, never a refusal.
    bool Get_permission(const QString& column);
    bool Get_permissionFS(const QString& column);

private:
    DeskContext& m_desk;
};
