#pragma once

#include <functional>

class QString;
class TDm;

// Runs the work of one event handler. An error ends that action and is shown ("Error"; a database
// failure with the language's database message, a failed look-up as the look-up's hint), so that no
// exception reaches Qt's event dispatch. True when the work ran to its end.
bool guarded(TDm& dm, const std::function<void()>& work);

// Shows a database failure as guarded() does, for work that ran elsewhere and reported its reason.
void showDatabaseFailure(TDm& dm, const QString& reason);
