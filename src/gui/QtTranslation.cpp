#include "QtTranslation.h"

#include "core/db/TDm.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace {
const QString kTranslatorName = u"frontdeskQtTranslation"_s;
}

void QtTranslation::clear()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr)
        return;
    if (auto* old = app->findChild<QTranslator*>(kTranslatorName, Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(old);
        delete old;
    }
}

bool QtTranslation::follow(const TDm& dm)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr)
        return false;
    // One translation at a time: the one of the language left goes first.
    clear();
    const QString locale = dm.text(TextKey{"System", "QtLocale"});
    if (locale.isEmpty() || locale == u"en"_s || locale.startsWith(u"en_"_s))
        return false;
    auto* translator = new QTranslator(app);
    translator->setObjectName(kTranslatorName);
    // Qt's translations for the locale are optional: without them Qt's texts stay in English.
    if (!translator->load(u"qtbase_"_s + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}
