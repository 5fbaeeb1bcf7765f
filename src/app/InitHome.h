#pragma once

#include "core/ops/desk/InstallationMaker.h"

struct AppArguments;

// The one way the program makes an installation folder, from the command line or on its first start.
// An empty database makes the hotel's SQLite file in the folder; a postgresql:// address puts it on
// that server.
InstallationReport makeHome(const QString& home, bool demo, const QString& adminPassword,
                            const QString& database = {});

// frontdesk --init-home DIR [--demo] [--admin-password P]: makes a complete installation folder.
int initHome(const AppArguments& arguments);
