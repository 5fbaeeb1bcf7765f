#pragma once

#include <QString>

class FrontDeskApplication;
class Messages;

// The program's start on the installation folder `home` (empty: Installation::defaultFolder, made
// there on an installed program's first start):
// single-instance guard, data module, login, main window, message loop; every message and question
// through `messages`.
int runFrontDesk(FrontDeskApplication& app, const QString& home, Messages& messages);
