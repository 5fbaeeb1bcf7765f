#pragma once

#include "core/db/PasswordHash.h"

#include <QString>
#include <QStringList>

class Clock;
class Random;

struct InstallationRequest
{
    QString home;
    bool demo = false;
    // Empty: a password is generated and reported.
    QString adminPassword;
    // Empty: the SQLite file db/dabase.db. A postgresql:// address: the hotel's tables on that server
    // (made there when its database is empty, joined when it holds a hotel already), DbasePth naming
    // it without its password, and the password, if the address carries one, in db/pgpass.
    QString database;
    // The cost of the operators' password hashes. A program's installation keeps Interactive.
    PasswordCost passwordCost = PasswordCost::Interactive;
};

struct InstallationReport
{
    bool ok = false;
    QString error;
    // What to print once: the operators made and any generated password, which is shown nowhere else.
    QStringList lines;
};

// Makes a complete installation folder: config.xml with every key, the language files and report
// templates built into the program, db/dabase.db (readable by its owner only) with the tables, the
// base rows and operator 1 holding every permission, and the empty virtual card store. With demo, a
// small hotel is added (two buildings, 60 vacant rooms, a room group, operator 2 for the reception).
// An existing config.xml, database or language file is never overwritten: the request is refused
// before anything is touched. On any failure whatever this call created is removed again. `random`
// draws the demo rooms' ids; the passwords come from the system's secure source.
InstallationReport makeInstallation(const InstallationRequest& request, Clock& clock, Random& random);

// Twelve characters from an alphabet without look-alikes (no 0/O/o, 1/l/I), for a password that is
// read off a screen and typed in. The installation draws from systemRandom().
QString generatePassword(Random& random);
