#include "XmlStores.h"

#include "ConfigKeys.h"
#include "core/Messages.h"

#include <QDir>

using namespace Qt::StringLiterals;

XmlStores::XmlStores(Installation installation, Messages& messages)
    : m_installation(std::move(installation)), m_messages(messages)
{}

void XmlStores::reportLoadError()
{
    m_messages.show(u"hint"_s, MessageIcon::Error, u"Load xml file error!"_s);
}

bool XmlStores::OpenConfig()
{
    m_config = TMyXml::Create(m_installation.configFile(), false);
    if (!m_config)
        reportLoadError();
    return m_config != nullptr;
}

bool XmlStores::RefreshLangList()
{
    m_config->DelXmlList({}, ConfigKeys::LangList);
    // The list is taken from the installation's own Lang folder, so the program finds its languages
    // wherever it is started from.
    const QFileInfoList files =
        QDir(m_installation.langFolder())
            .entryInfoList({u"*.xml"_s}, QDir::Files | QDir::Readable | QDir::Hidden, QDir::Name);
    QStringList names;
    for (const QFileInfo& file : files)
        names.append(file.fileName().left(file.fileName().lastIndexOf(u'.')));
    if (names.isEmpty()) {
        m_messages.show(u"hint"_s, MessageIcon::Error, u"Language file was not found!"_s);
        return false;
    }
    m_config->AddXmlList({}, ConfigKeys::LangList, names);
    if (!names.contains(m_config->GetXmlText({}, ConfigKeys::DefaultLang)))
        m_config->SetXmlText({}, ConfigKeys::DefaultLang, names.first());
    return true;
}

bool XmlStores::OpenLanguage(const QString& languageName)
{
    m_language = TMyXml::Create(m_installation.langFile(languageName), true);
    if (!m_language)
        reportLoadError();
    return m_language != nullptr;
}

bool XmlStores::SwitchLanguage(const QString& languageName)
{
    // The new file is loaded before the old one goes, so that a damaged file leaves the program
    // with the language it had rather than with none.
    std::unique_ptr<TMyXml> next = TMyXml::Create(m_installation.langFile(languageName), true);
    if (!next) {
        reportLoadError();
        return false;
    }
    m_language = std::move(next);
    m_config->SetXmlText({}, ConfigKeys::DefaultLang, languageName);
    return true;
}

void XmlStores::CloseBoth()
{
    m_language.reset();
    m_config.reset();
}

QString XmlStores::config(const QString& key) const
{
    return m_config ? m_config->GetXmlText({}, key) : QString();
}

bool XmlStores::setConfig(const QString& key, const QString& value)
{
    return m_config && m_config->SetXmlText({}, key, value);
}

QString XmlStores::text(TextKey key) const
{
    return m_language ? m_language->text(key) : QString();
}
