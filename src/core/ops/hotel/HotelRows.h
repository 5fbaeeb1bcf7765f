#pragma once

#include "core/db/PasswordHash.h"

#include <QString>

#include <array>

class Database;

// The rows of a hotel's structure and operators, each as the settings windows store it. The
// installation maker builds the demo hotel with these, and the tests build theirs the same way.
namespace HotelRows {
struct Room
{
    QString id;
    QString building;
    QString floor;
    QString name;
    QString address;
    QString type;
    bool suite = false;
    // Null leaves the column empty (NULL), as for a room the settings window never gave one.
    QString subroom;
};

struct Operator
{
    QString id;
    QString name;
    QString code;
    // In the clear; stored as its hash.
    QString password;
    std::array<bool, 14> permissions{}; // F1 to F14
};

void addRoomType(const Database& db, const QString& type);
void addBuilding(const Database& db, const QString& name, const QString& address);
void addFloor(const Database& db, const QString& building, const QString& floor, const QString& address);
void addRoom(const Database& db, const Room& room);
void addGroupRoom(const Database& db, const QString& building, const QString& group, const QString& address,
                  const QString& room);
// The staff row alone: an operator who can log in but has no permission row. The password is hashed
// at `cost`.
void addStaff(const Database& db, const Operator& op, PasswordCost cost = PasswordCost::Interactive);
// The staff row and its permission row.
void addOperator(const Database& db, const Operator& op, PasswordCost cost = PasswordCost::Interactive);
} // namespace HotelRows
