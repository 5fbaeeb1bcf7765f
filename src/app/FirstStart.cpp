/*
 * Makes an installed program's first installation after asking for operator 1's password in
 * password dialogs. askFirstPassword asks for it twice and shows an error through Messages when
 * the two differ or the password is too short. It repeats until both are accepted or a dialog is
 * cancelled. makeFirstInstallation then builds the folder through makeHome and reports GivenUp,
 * Failed or Made.
 */
#include "FirstStart.h"
#include "InitHome.h"

#include "core/Messages.h"
#include "core/db/PasswordHash.h"
#include "gui/Modal.h"

#include <QDir>
#include <QInputDialog>

using namespace Qt::StringLiterals;

namespace {
// Operator 1's password for a new installation, typed twice; empty when the operator gives up.
QString askFirstPassword(const QString& folder, Messages& messages)
{
    // After each error message both dialogs are shown again, so a mismatch means typing the
    // password twice more.
    for (;;) {
        QString typed[2];
        for (int i = 0; i < 2; ++i) {
            QInputDialog dialog;
            dialog.setObjectName(u"FirstPassword"_s);
            dialog.setWindowTitle(u"New installation"_s);
            dialog.setLabelText(
                i == 0 ? u"A new installation is made in %1.\nOperator 1 (Administrator) "
                         u"password, at least %2 characters:"_s.arg(QDir::toNativeSeparators(folder))
                             .arg(kMinPasswordLength)
                       : u"The same password again:"_s);
            dialog.setTextEchoMode(QLineEdit::Password);
            // Cancelling either dialog returns an empty string, which makeFirstInstallation takes
            // as giving up.
            if (Modal::exec(dialog) != QDialog::Accepted)
                return {};
            typed[i] = dialog.textValue();
        }
        if (!passwordLongEnough(typed[0]))
            messages.show(u"Error"_s, MessageIcon::Error,
                          u"The password needs at least %1 characters."_s.arg(kMinPasswordLength));
        else if (typed[0] != typed[1])
            messages.show(u"Error"_s, MessageIcon::Error, u"The two passwords differ."_s);
        else
            return typed[0];
    }
}
} // namespace

FirstStart makeFirstInstallation(const QString& home, Messages& messages)
{
    const QString password = askFirstPassword(home, messages);
    if (password.isEmpty())
        return FirstStart::GivenUp;
    // No demo hotel and no database address, so the default database argument applies.
    const InstallationReport report = makeHome(home, false, password);
    if (!report.ok) {
        messages.show(u"Error"_s, MessageIcon::Error, report.error);
        return FirstStart::Failed;
    }
    return FirstStart::Made;
}
