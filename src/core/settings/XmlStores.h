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
    // Saves at once; a failed save is reported and the file keeps its previous contents.
    bool setConfig(const QString& key, const QString& value);
    // A text of the current language file, saved at once; reported like setConfig.
    bool setLanguageText(TextKey key, const QString& value);
    // The current language's text. A key whose section or element the file lacks takes the text of
    // the program's own copy of that language (an installation made by an older program lacks the
    // newer texts), else of another installed language, else the key's own name, so no message is
    // ever shown empty.
    QString text(TextKey key) const;

private:
    void reportLoadError();
    bool reportSave(bool saved, const TMyXml& store);
    const TMyXml* shippedLanguage() const;
    const TMyXml* fallbackLanguage() const;
    void dropFallbacks();

    Installation m_installation;
    Messages& m_messages;
    std::unique_ptr<TMyXml> m_config;
    std::unique_ptr<TMyXml> m_language;
    // Loaded on the first text the current language lacks; dropped when the language changes.
    mutable std::unique_ptr<TMyXml> m_fallback;
    mutable bool m_fallbackTried = false;
    mutable std::unique_ptr<TMyXml> m_shipped;
    mutable bool m_shippedTried = false;
};
