// Feeds any bytes as config.xml and as a language file: the stores open them or refuse them, read
// keys and lists, write a value back, and the file written must read back with that value. The
// first input byte picks the key written, the second the text; the rest is the file.

#include "FuzzSupport.h"
#include "core/Messages.h"
#include "core/settings/ConfigKeys.h"
#include "core/settings/SettingChecks.h"
#include "core/settings/XmlStores.h"

#include <QFile>

#include <array>

using namespace Qt::StringLiterals;

namespace {
class NoMessages final : public Messages
{
public:
    void show(const QString&, MessageIcon, const QString&) override {}
    bool askOkCancel(const QString&, MessageIcon, const QString&) override { return true; }
};

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        fuzzFail("cannot write the input file", path);
}

struct Fixture
{
    QString home = fuzzFolder();
    Installation installation{home};
    NoMessages messages;

    Fixture()
    {
        QDir().mkpath(installation.langFolder());
        // The other language, where a damaged current one takes its missing texts from.
        writeFile(installation.langFile(u"English"_s),
                  "<L><Message><Msg33>wrong</Msg33></Message><label><lb20>Operator</lb20></label></L>");
    }
};

const std::array<QString, 5> Sections = {QString(), u"Message"_s, u"label"_s, u"List"_s, u"Cardtype"_s};
const std::array<QString, 6> Keys = {
    ConfigKeys::DefaultLang, ConfigKeys::LangList, u"Msg33"_s, u"ContactList"_s, u"lb20"_s, u"P7"_s};
const std::array<QString, 4> Values = {QString(), u"  blanks  "_s, u"房间 <&> \"x\""_s, u"1"_s};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fixture f;
    FuzzInput input(data, size);
    const std::uint8_t pick = input.byte();
    const QString& section = Sections[pick % Sections.size()];
    const QString& key = Keys[(pick / Sections.size()) % Keys.size()];
    const QString& value = Values[input.byte() % Values.size()];
    const QByteArray content = input.rest();

    // As a language file: every look-up answers, and a text is never empty where the file lacks it.
    const QString chinese = f.installation.langFile(u"Chinese"_s);
    writeFile(chinese, content);
    XmlStores stores(f.installation, f.messages);
    writeFile(f.installation.configFile(), content);
    if (stores.OpenConfig()) {
        stores.RefreshLangList();
        (void)checkCardSettings(stores);
        (void)stores.config(ConfigKeys::DbasePth);
    }
    if (stores.OpenLanguage(u"Chinese"_s)) {
        TMyXml& language = *stores.LanguageStore();
        const QString text = stores.text(TextKey{"Message", "Msg44"});
        if (text.isEmpty() && !language.FindText(u"Message"_s, u"Msg44"_s))
            fuzzFail("a missing text shown empty");
        (void)language.GetXmlList(u"List"_s, u"ContactList"_s);
        (void)language.GetXmlText(section, key);
    }

    // Written and read back: the value stands as stored, and the rest of the file still parses.
    std::unique_ptr<TMyXml> store = TMyXml::Create(chinese, true);
    if (!store)
        return 0;
    if (!store->SetXmlText(section, key, value)) {
        // Refused only when the new text would not read back, and then the file stays as it was.
        QFile file(chinese);
        if (!file.open(QIODevice::ReadOnly) || file.readAll() != content)
            fuzzFail("a failed save changed the file", store->errorString());
        return 0;
    }
    std::unique_ptr<TMyXml> again = TMyXml::Create(chinese, true);
    if (!again)
        fuzzFail("a saved file does not parse again");
    if (again->GetXmlText(section, key) != value.trimmed())
        fuzzFail("a saved value reads back otherwise", again->GetXmlText(section, key));
    return 0;
}
