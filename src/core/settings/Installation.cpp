/*
 * Builds every path of an installation from one home folder, made absolute once so that later
 * paths do not depend on the working directory. Two static helpers choose that home: a
 * share/frontdesk folder beside the executable's parent marks an installed program, which then
 * uses the user's data folder.
 */
#include "Installation.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

// A relative home is resolved against the working directory at construction time.
Installation::Installation(QString home) : m_home(QDir(home).absolutePath()) {}

QString Installation::sharedFilesFolder(const QString& executableFolder)
{
    const QString folder = QDir::cleanPath(executableFolder + u"/../share/frontdesk"_s);
    // The empty result is what defaultFolder reads as a program run from its build folder.
    return QFileInfo(folder).isDir() ? folder : QString();
}

QString Installation::defaultFolder(const QString& executableFolder)
{
    if (sharedFilesFolder(executableFolder).isEmpty())
        return executableFolder;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/frontdesk"_s;
}

QString Installation::configFile() const
{
    return m_home + u"/config.xml"_s;
}

QString Installation::langFolder() const
{
    return m_home + u"/Lang"_s;
}

QString Installation::langFile(const QString& languageName) const
{
    return langFolder() + u'/' + languageName + u".xml"_s;
}

QString Installation::defaultDatabasePath() const
{
    return m_home + u'/' + defaultDatabaseSetting();
}

QString Installation::defaultDatabaseSetting()
{
    return u"db/dabase.db"_s;
}

QString Installation::databaseLocation(const QString& setting) const
{
    // Example: "db/dabase.db" becomes the cleaned path home/db/dabase.db, while a setting
    // containing "://" stays as written.
    if (setting.contains(u"://"_s) || QDir::isAbsolutePath(setting))
        return setting;
    return QDir::cleanPath(QDir(m_home).absoluteFilePath(setting));
}

QString Installation::passwordFile() const
{
    return m_home + u"/db/pgpass"_s;
}

QString Installation::aboutImage() const
{
    return m_home + u"/about.jpg"_s;
}

QString Installation::templateFile(const QString& name) const
{
    return m_home + u'/' + name;
}

QString Installation::defaultCardStore() const
{
    return m_home + u"/cards"_s;
}
