/*
 * Shows modal Qt message boxes for the Messages interface, mapping its icon kinds onto QMessageBox
 * icons and parenting each box to whichever window is active at the time.
 */
#include "DialogMessages.h"

#include <QApplication>
#include <QMessageBox>

namespace {
QMessageBox::Icon boxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    }
    // Reached only for a value outside the four enumerators, such as one cast from an integer.
    return QMessageBox::NoIcon;
}
} // namespace

void DialogMessages::show(const QString& caption, MessageIcon icon, const QString& text)
{
    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

bool DialogMessages::askOkCancel(const QString& caption, MessageIcon icon, const QString& text)
{
    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Ok | QMessageBox::Cancel,
                    QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Ok);
    // Any answer other than the Ok button, such as Cancel or Escape, returns false.
    return box.exec() == QMessageBox::Ok;
}
