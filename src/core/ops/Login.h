#pragma once

#include <QString>

class TDm;

// Checks the operator and password against the staff table; on success the session holds the
// operator. Leading and trailing blanks of both are ignored. A failure leaves the session as it was.
bool loginOperator(TDm& dm, const QString& staffId, const QString& password);
