#pragma once

#include "TextKey.h"

#include <QDomDocument>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// One XML file of settings or texts, kept whole in memory; every write that changes something saves
// the whole file at once. A save replaces the file only once the new one is completely on disk, so
// a full disk or any other write failure leaves the old file whole. config.xml holds the card keys
// and is kept readable by its owner only.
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
    // The key's trimmed text, or nothing when the section or the key is missing. Adds nothing.
    std::optional<QString> FindText(const QString& aParentNode, const QString& aNodeName) const;
    // Stores the trimmed value and saves the file when the value changed; false when the file could
    // not be written (the file on disk is then the one before, and errorString() says why).
    bool SetXmlText(const QString& aParentNode, const QString& aNodeName, const QString& value);
    // The texts of the key's children in document order, untrimmed.
    QStringList GetXmlList(const QString& aParentNode, const QString& aNodeName);
    // Both save only when the list changes (an empty list stays as it is, no items add nothing).
    bool DelXmlList(const QString& aParentNode, const QString& aNodeName);
    bool AddXmlList(const QString& aParentNode, const QString& aNodeName, const QStringList& items);

    // Language look-up: GetXmlText of the key.
    QString text(TextKey key);
    QStringList list(TextKey key);

    // Why the last save failed.
    const QString& errorString() const { return m_error; }

private:
    TMyXml(QDomDocument document, QString fullPath, bool isLang);
    QDomElement FindNode(const QString& aParentNode, const QString& aNodeName, bool createSection);
    bool save();

    QDomDocument m_document;
    QString m_xmlFile;
    bool m_isLangFile = false;
    QString m_error;
};
