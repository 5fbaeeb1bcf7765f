#pragma once

#include <QString>

// The operator session and the values read once at start-up.
struct Session
{
    QString CurrentStaffID;
    QString CurrentStaffName;
    bool LoginFromMainWindow = false;
    QString languageName;
    QString datePattern;
    QString databasePath;

    bool loggedIn() const { return !CurrentStaffID.isEmpty(); }
};
