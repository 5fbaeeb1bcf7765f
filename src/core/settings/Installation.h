#pragma once

#include <QString>
#include <QStringList>

// The installation folder: config.xml, Lang/, db/, report templates, about.jpg and the virtual
// card store. Every path the program uses is taken from here, never from the working directory.
class Installation
{
public:
    explicit Installation(QString home);

    // The folder used when none is given with --home. A program run from where it was built keeps its
    // installation beside it; an installed one (its read-only files in ../share/frontdesk) never writes
    // next to itself and uses the user's data folder, frontdesk under $XDG_DATA_HOME.
    static QString defaultFolder(const QString& executableFolder);
    // The read-only files an installed program ships (language files, report templates), or an empty
    // string when the program runs from where it was built.
    static QString sharedFilesFolder(const QString& executableFolder);

    const QString& home() const { return m_home; }
    QString configFile() const;
    QString langFolder() const;
    QString langFile(const QString& languageName) const;
    QString defaultDatabasePath() const;
    // The default as DbasePth stores it: relative to the installation folder, so that a copy of the
    // folder works on its own database and never on the original's.
    static QString defaultDatabaseSetting();
    // A DbasePth value as a location to open: a relative path is taken from the installation
    // folder; an absolute path or a server URL stays as written.
    QString databaseLocation(const QString& setting) const;
    // The libpq password file of a server named in DbasePth (db/pgpass): the password stays out of
    // config.xml and out of every window.
    QString passwordFile() const;
    QString aboutImage() const;
    QString templateFile(const QString& name) const;
    QString defaultCardStore() const;

private:
    QString m_home;
};
