#pragma once

#include "core/ops/InstallationMaker.h"

struct AppArguments;

// The one way the program makes an installation folder, from the command line or on its first start.
InstallationReport makeHome(const QString& home, bool demo, const QString& adminPassword);

// frontdesk --init-home DIR [--demo] [--admin-password P]: makes a complete installation folder.
int initHome(const AppArguments& arguments);
