#include "TMyXml.h"

#include <QFile>
#include <QSaveFile>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

std::unique_ptr<TMyXml> TMyXml::Create(const QString& fullPath, bool isLang)
{
    QFile file(fullPath);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    QDomDocument document;
    if (!document.setContent(&file) || document.documentElement().isNull())
        return nullptr;
    return std::unique_ptr<TMyXml>(new TMyXml(std::move(document), fullPath, isLang));
}

TMyXml::TMyXml(QDomDocument document, QString fullPath, bool isLang)
    : m_document(std::move(document)), m_xmlFile(std::move(fullPath)), m_isLangFile(isLang)
{}

QDomElement TMyXml::FindNode(const QString& aParentNode, const QString& aNodeName, bool createSection)
{
    QDomElement root = m_document.documentElement();
    QDomElement parent = root;
    if (!aParentNode.isEmpty()) {
        // Only the first section of a name counts, as sections are matched in document order.
        parent = root.firstChildElement(aParentNode);
        if (parent.isNull()) {
            if (!createSection)
                return {};
            parent = root.appendChild(m_document.createElement(aParentNode)).toElement();
        }
    }
    QDomElement node = parent.firstChildElement(aNodeName);
    if (node.isNull()) {
        // A missing key reads as empty; the empty element is written out by the next save.
        node = parent.appendChild(m_document.createElement(aNodeName)).toElement();
    }
    return node;
}

QString TMyXml::GetXmlText(const QString& aParentNode, const QString& aNodeName)
{
    return FindNode(aParentNode, aNodeName, false).text().trimmed();
}

std::optional<QString> TMyXml::FindText(const QString& aParentNode, const QString& aNodeName) const
{
    const QDomElement root = m_document.documentElement();
    const QDomElement parent = aParentNode.isEmpty() ? root : root.firstChildElement(aParentNode);
    const QDomElement node = parent.isNull() ? QDomElement() : parent.firstChildElement(aNodeName);
    if (node.isNull())
        return std::nullopt;
    return node.text().trimmed();
}

bool TMyXml::SetXmlText(const QString& aParentNode, const QString& aNodeName, const QString& value)
{
    const bool existed = FindText(aParentNode, aNodeName).has_value();
    QDomElement node = FindNode(aParentNode, aNodeName, true);
    const QString trimmed = value.trimmed();
    // Every start sets values it has just read; writing the same text again would only put the
    // file at risk (a full disk) for nothing. After a failed save (its error stays until a save
    // works) the document is ahead of the file, and any write saves.
    const QDomNode only = node.firstChild();
    const bool plainText = only.isNull() || (only.isText() && only.nextSibling().isNull());
    if (existed && plainText && only.nodeValue().trimmed() == trimmed && m_error.isEmpty())
        return true;
    while (!node.firstChild().isNull())
        node.removeChild(node.firstChild());
    if (!trimmed.isEmpty())
        node.appendChild(m_document.createTextNode(trimmed));
    return save();
}

QStringList TMyXml::GetXmlList(const QString& aParentNode, const QString& aNodeName)
{
    QStringList items;
    const QDomElement node = FindNode(aParentNode, aNodeName, false);
    for (QDomElement child = node.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        items.append(child.text());
    return items;
}

bool TMyXml::DelXmlList(const QString& aParentNode, const QString& aNodeName)
{
    QDomElement node = FindNode(aParentNode, aNodeName, true);
    if (node.lastChild().isNull() && m_error.isEmpty())
        return true;
    while (!node.lastChild().isNull())
        node.removeChild(node.lastChild());
    return save();
}

bool TMyXml::AddXmlList(const QString& aParentNode, const QString& aNodeName, const QStringList& items)
{
    if (items.isEmpty() && m_error.isEmpty())
        return true;
    QDomElement node = FindNode(aParentNode, aNodeName, true);
    for (const QString& item : items) {
        QDomElement child = m_document.createElement(u"Item"_s);
        child.appendChild(m_document.createTextNode(item));
        node.appendChild(child);
    }
    return save();
}

QString TMyXml::text(TextKey key)
{
    return GetXmlText(QString::fromLatin1(key.section), QString::fromLatin1(key.key));
}

QStringList TMyXml::list(TextKey key)
{
    return GetXmlList(QString::fromLatin1(key.section), QString::fromLatin1(key.key));
}

bool TMyXml::save()
{
    // The file is always written as UTF-8, so its declaration must say so whatever it said before.
    const QDomNode first = m_document.firstChild();
    if (first.isProcessingInstruction() && first.nodeName() == u"xml"_s)
        m_document.replaceChild(
            m_document.createProcessingInstruction(u"xml"_s, u"version=\"1.0\" encoding=\"UTF-8\""_s), first);
    const QByteArray content = m_document.toByteArray(2);
    // A document read from a damaged file can serialize to text that no longer parses (a stray
    // processing instruction); such a file would end the next start, so it never replaces the old.
    if (QDomDocument readBack; !readBack.setContent(content)) {
        m_error = u"the new contents would not read back"_s;
        return false;
    }
    // The new text goes to a file of its own; only a complete, flushed and synced one replaces the
    // old file, so the installation keeps a readable config.xml whatever happens on the way.
    QSaveFile file(m_xmlFile);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = file.errorString();
        return false;
    }
    // The configuration holds the card keys. The new file takes the old one's mode otherwise.
    if (!m_isLangFile && ::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        file.cancelWriting();
        return false;
    }
    if (file.write(content) != content.size() || !file.flush()) {
        m_error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        m_error = file.errorString();
        return false;
    }
    m_error.clear();
    return true;
}
