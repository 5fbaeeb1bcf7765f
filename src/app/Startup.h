#pragma once

class FrontDeskApplication;

// The program's start: single-instance guard, data module, login, main window, message loop.
int runFrontDesk(FrontDeskApplication& app);
