#pragma once

#include "TextKey.h"

#include <QDomDocument>
#include <QString>
#include <QStringList>

#include <memory>

// One XML file of settings or texts, kept whole in memory; every write saves the whole file at once.
// Settings are direct children of the root (empty section); texts are keys inside section elements.
class TMyXml
{
public:
    // Parses the file; nullptr when it cannot be read or parsed (the caller reports it).
    static std::unique_ptr<TMyXml> Create(const QString& fullPath, bool isLang);

    bool IsLangFile() const { return m_isLangFile; }
    const QString& FXmlFile() const { return m_xmlFile; }

    // The key's text without leading and trailing blanks; empty when the key or section is missing.
    QString GetXmlText(const QString& aParentNode, const QString& aNodeName);
    // Stores the trimmed value and saves the file; false when the file could not be written.
    bool SetXmlText(const QString& aParentNode, const QString& aNodeName, const QString& value);
    // The texts of the key's children in document order, untrimmed.
    QStringList GetXmlList(const QString& aParentNode, const QString& aNodeName);
    bool DelXmlList(const QString& aParentNode, const QString& aNodeName);
    bool AddXmlList(const QString& aParentNode, const QString& aNodeName, const QStringList& items);

    // Language look-up: GetXmlText of the key.
    QString text(TextKey key);
    QStringList list(TextKey key);

private:
    TMyXml(QDomDocument document, QString fullPath, bool isLang);
    QDomElement FindNode(const QString& aParentNode, const QString& aNodeName, bool createSection);
    bool save();

    QDomDocument m_document;
    QString m_xmlFile;
    bool m_isLangFile = false;
};
