#pragma once

#include "Installation.h"
#include "TMyXml.h"

#include <memory>

class Messages;

// The two program-wide stores: ConfigStore over config.xml and LanguageStore over the current
// language file, with the operations that open and switch the language.
class XmlStores
{
public:
    XmlStores(Installation installation, Messages& messages);

    // Each reports its failure to the operator and returns false.
    bool OpenConfig();
    bool RefreshLangList();
    bool OpenLanguage(const QString& languageName);
    bool SwitchLanguage(const QString& languageName);
    void CloseBoth();

    TMyXml* ConfigStore() const { return m_config.get(); }
    TMyXml* LanguageStore() const { return m_language.get(); }
    const Installation& installation() const { return m_installation; }

    QString config(const QString& key) const;
    bool setConfig(const QString& key, const QString& value);
    QString text(TextKey key) const;

private:
    void reportLoadError();

    Installation m_installation;
    Messages& m_messages;
    std::unique_ptr<TMyXml> m_config;
    std::unique_ptr<TMyXml> m_language;
};
