/*
 * Runs a handler's work and turns any exception it throws into a message box. The catches go from
 * most to least specific, so a LookupError or a DatabaseError never falls through to the generic
 * text, and anything that is not a std::exception still gets a fixed message.
 */
#include "Guarded.h"

#include "core/Messages.h"
#include "core/db/Database.h"
#include "core/db/TDm.h"

#include <exception>

using namespace Qt::StringLiterals;

namespace {
void showError(TDm& dm, const QString& text)
{
    // Also written to the Qt warning log under a fixed prefix.
    qWarning("frontdesk: %s", qUtf8Printable(text));
    dm.messages().show(u"Error"_s, MessageIcon::Error, text);
}
} // namespace

void showDatabaseFailure(TDm& dm, const QString& reason)
{
    showError(dm, withDetail(dm.text(TextKey{"Message", "MsgDbFailed"}), reason));
}

bool guarded(TDm& dm, const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const LookupError& e) {
        dm.showLookupError(e);
    } catch (const DatabaseError& e) {
        showDatabaseFailure(dm, QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        showError(dm, QString::fromUtf8(e.what()));
    } catch (...) {
        showError(dm, u"Unknown error"_s);
    }
    return false;
}
