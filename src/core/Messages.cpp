/*
 * Names each message icon with a lowercase word.
 */
#include "Messages.h"

using namespace Qt::StringLiterals;

QString iconName(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information:
        return u"information"_s;
    case MessageIcon::Warning:
        return u"warning"_s;
    case MessageIcon::Error:
        return u"error"_s;
    case MessageIcon::Question:
        return u"question"_s;
    }
    // Reached only for a value outside the four enumerators, giving an empty name.
    return {};
}
