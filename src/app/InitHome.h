#pragma once

struct AppArguments;

// frontdesk --init-home DIR [--demo] [--admin-password P]: makes a complete installation folder.
int initHome(const AppArguments& arguments);
