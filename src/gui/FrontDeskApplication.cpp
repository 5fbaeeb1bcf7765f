/*
 * Wraps Qt's event delivery so that any C++ exception thrown from a handler is logged and
 * swallowed instead of unwinding through Qt.
 */
#include "FrontDeskApplication.h"

#include <exception>

FrontDeskApplication::FrontDeskApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool FrontDeskApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        qCritical("frontdesk: an error escaped an event handler: %s", e.what());
    } catch (...) {
        qCritical("frontdesk: an unknown error escaped an event handler");
    }
    // Reached only after a caught exception; false reports the event as not handled.
    return false;
}
