#pragma once

#include <QStringList>

// frontdesk --init-home DIR [--demo] [--admin-password P]: makes a complete installation folder.
int initHome(const QStringList& arguments);
