#include "XmlStores.h"

#include "ConfigKeys.h"
#include "core/Messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

XmlStores::XmlStores(Installation installation, Messages& messages)
    : m_installation(std::move(installation)), m_messages(messages)
{}

void XmlStores::reportLoadError()
{
    m_messages.show(u"hint"_s, MessageIcon::Error, u"Load xml file error!"_s);
}

bool XmlStores::reportSave(bool saved, const TMyXml& store)
{
    if (saved)
        return true;
    const std::optional<QString> text =
        m_language ? m_language->FindText(u"Message"_s, u"MsgSaveFailed"_s) : std::nullopt;
    const QString pattern = text && text->contains(u"%1"_s)
                                ? *text
                                : u"%1 could not be saved (%2); it keeps its previous contents."_s;
    m_messages.show(u"Hint"_s, MessageIcon::Error, pattern.arg(store.FXmlFile(), store.errorString()));
    return false;
}

bool XmlStores::OpenConfig()
{
    m_config = TMyXml::Create(m_installation.configFile(), false);
    if (!m_config) {
        reportLoadError();
        return false;
    }
    // It holds the card keys: an installation copied or unpacked with open modes is closed again.
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile file(m_installation.configFile());
    if ((file.permissions() & ~(ownerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)) != 0)
        file.setPermissions(ownerOnly);
    return true;
}

bool XmlStores::RefreshLangList()
{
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
    // Rewritten only when the languages installed have changed, so an ordinary start writes nothing.
    if (m_config->GetXmlList({}, ConfigKeys::LangList) != names) {
        reportSave(m_config->DelXmlList({}, ConfigKeys::LangList), *m_config);
        reportSave(m_config->AddXmlList({}, ConfigKeys::LangList, names), *m_config);
    }
    if (!names.contains(m_config->GetXmlText({}, ConfigKeys::DefaultLang)))
        reportSave(m_config->SetXmlText({}, ConfigKeys::DefaultLang, names.first()), *m_config);
    return true;
}

bool XmlStores::OpenLanguage(const QString& languageName)
{
    dropFallbacks();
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
    dropFallbacks();
    reportSave(m_config->SetXmlText({}, ConfigKeys::DefaultLang, languageName), *m_config);
    return true;
}

void XmlStores::CloseBoth()
{
    dropFallbacks();
    m_language.reset();
    m_config.reset();
}

QString XmlStores::config(const QString& key) const
{
    return m_config ? m_config->GetXmlText({}, key) : QString();
}

bool XmlStores::setConfig(const QString& key, const QString& value)
{
    return m_config && reportSave(m_config->SetXmlText({}, key, value), *m_config);
}

bool XmlStores::setLanguageText(TextKey key, const QString& value)
{
    return m_language && reportSave(m_language->SetXmlText(QString::fromLatin1(key.section),
                                                           QString::fromLatin1(key.key), value),
                                    *m_language);
}

void XmlStores::dropFallbacks()
{
    m_fallback.reset();
    m_fallbackTried = false;
    m_shipped.reset();
    m_shippedTried = false;
}

const TMyXml* XmlStores::shippedLanguage() const
{
    if (!m_shippedTried) {
        m_shippedTried = true;
        // An installation keeps the language files it was made with; the program's own copy of the
        // same language (else English) has the texts a newer program added since.
        const QString own = u":/install/Lang/"_s + QFileInfo(m_language->FXmlFile()).fileName();
        m_shipped = TMyXml::Create(QFile::exists(own) ? own : u":/install/Lang/English.xml"_s, true);
    }
    return m_shipped.get();
}

const TMyXml* XmlStores::fallbackLanguage() const
{
    if (!m_fallbackTried) {
        m_fallbackTried = true;
        const QString current = m_language->FXmlFile();
        QStringList names = m_config ? m_config->GetXmlList({}, ConfigKeys::LangList) : QStringList();
        // English first: the language a foreign reader most likely understands.
        names.prepend(u"English"_s);
        for (const QString& name : names) {
            if (m_installation.langFile(name) == current)
                continue;
            m_fallback = TMyXml::Create(m_installation.langFile(name), true);
            if (m_fallback)
                break;
        }
    }
    return m_fallback.get();
}

QString XmlStores::text(TextKey key) const
{
    if (!m_language)
        return {};
    const QString section = QString::fromLatin1(key.section);
    const QString name = QString::fromLatin1(key.key);
    if (const std::optional<QString> found = m_language->FindText(section, name))
        return *found;
    const auto textIn = [&section, &name](const TMyXml* store) -> std::optional<QString> {
        if (!store)
            return std::nullopt;
        std::optional<QString> found = store->FindText(section, name);
        return found && !found->isEmpty() ? found : std::nullopt;
    };
    if (std::optional<QString> found = textIn(shippedLanguage()))
        return *found;
    if (std::optional<QString> found = textIn(fallbackLanguage()))
        return *found;
    return name;
}
