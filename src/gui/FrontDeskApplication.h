#pragma once

#include <QApplication>

// The desktop application. Every handler runs its work through guarded() and shows its own errors;
// what still escapes one is a fault of the program, logged here as a last resort so that it never
// crosses Qt's event dispatch.
class FrontDeskApplication : public QApplication
{
    Q_OBJECT

public:
    FrontDeskApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
