#include "FrontDeskApplication.h"

#include "core/Messages.h"

#include <exception>

using namespace Qt::StringLiterals;

FrontDeskApplication::FrontDeskApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool FrontDeskApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        report(QString::fromUtf8(e.what()));
    } catch (...) {
        report(u"Unknown error"_s);
    }
    return false;
}

void FrontDeskApplication::report(const QString& what)
{
    qWarning("frontdesk: %s", qUtf8Printable(what));
    // The report's own message box runs events too; an error while it is up is only logged.
    if (!m_messages || m_reporting)
        return;
    m_reporting = true;
    m_messages->show(u"Error"_s, MessageIcon::Error, what);
    m_reporting = false;
}
