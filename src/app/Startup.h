#pragma once

#include <QString>

class FrontDeskApplication;

// The program's start on the installation folder `home` (empty: the executable's folder):
// single-instance guard, data module, login, main window, message loop.
int runFrontDesk(FrontDeskApplication& app, const QString& home);
