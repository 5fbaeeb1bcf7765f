#pragma once

#include <QString>
#include <QStringList>

// The installation folder: config.xml, Lang/, db/, report templates, about.jpg and the virtual
// card store. Every path the program uses is taken from here, never from the working directory.
class Installation
{
public:
    explicit Installation(QString home);

    const QString& home() const { return m_home; }
    QString configFile() const;
    QString langFolder() const;
    QString langFile(const QString& languageName) const;
    QString defaultDatabasePath() const;
    QString aboutImage() const;
    QString templateFile(const QString& name) const;
    QString defaultCardStore() const;

private:
    QString m_home;
};
