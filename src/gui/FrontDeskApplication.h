#pragma once

#include <QApplication>

class Messages;

// The desktop application. An error that escapes an event handler (a database that went away, say)
// ends only the action that raised it: the operator is told and the program goes on.
class FrontDeskApplication : public QApplication
{
    Q_OBJECT

public:
    FrontDeskApplication(int& argc, char** argv);

    // Where escaped errors are reported; without one they are only logged.
    void setMessages(Messages* messages) { m_messages = messages; }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    void report(const QString& what);

    Messages* m_messages = nullptr;
    bool m_reporting = false;
};
