/*
 * Converts yes/no columns between the bound 1/0 integers and the program's bool, enum and
 * "True"/"False" forms, all reading through yesNoIsTrue.
 */
#include "YesNo.h"

using namespace Qt::StringLiterals;

QVariant yesNoValue(bool yes)
{
    return QVariant(yes ? 1 : 0);
}

bool yesNoIsTrue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return false;
    if (value.metaType() == QMetaType::fromType<bool>())
        return value.toBool();
    bool isNumber = false;
    const qlonglong number = value.toLongLong(&isNumber);
    // Text such as "True" fails toLongLong and falls through to the text comparison.
    if (isNumber)
        return number != 0;
    return value.toString().trimmed().compare(u"true"_s, Qt::CaseInsensitive) == 0;
}

QString yesNoText(const QVariant& value)
{
    return yesNoIsTrue(value) ? u"True"_s : u"False"_s;
}

YesNo yesNoOf(const QVariant& value)
{
    return yesNoIsTrue(value) ? YesNo::Yes : YesNo::No;
}
