#pragma once

class QApplication;

// The program's start: single-instance guard, data module, login, main window, message loop.
int runFrontDesk(QApplication& app);
