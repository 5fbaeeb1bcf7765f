/*
 * Tests the XML stores on files written by hand into a temporary folder. TMyXml covers one file's
 * sections, keys and lists; XmlStores covers the installation's config.xml with its language list
 * and the language files under Lang. TMyXml::Create reads a file whole and returns nothing for one
 * it cannot read or parse. The setters write the document back to the same file, so the tests
 * check a change by reading the file itself or by opening a fresh store on it. XmlStores reports
 * through the recorded messages, which the tests count.
 */
#include "RecordingMessages.h"
#include "core/settings/ConfigKeys.h"
#include "core/settings/XmlStores.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
// Makes the file's folder first, so files under Lang can be written before that folder exists. A
// file that cannot be opened fails the test and returns only from this helper.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// An empty array stands for both a missing file and an empty one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class XmlStoreTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // Every path lies in the test's own temporary folder, which goes away with the fixture.
    QString path(const QString& name) const { return dir.path() + u'/' + name; }
};
} // namespace

TEST_F(XmlStoreTest, MissingKeyReadsEmptyAndIsWrittenByTheNextSave)
{
    writeFile(path(u"l.xml"_s),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><Message><Msg1>a</Msg1></Message></Root>");
    auto store = TMyXml::Create(path(u"l.xml"_s), true);
    ASSERT_TRUE(store);
    // A missing key reads as empty and, by itself, does not change the file. The next save of any
    // key, though, writes it in as an empty element.
    EXPECT_EQ(store->GetXmlText(u"Message"_s, u"Msg99"_s), QString());
    EXPECT_FALSE(readFile(path(u"l.xml"_s)).contains("Msg99"));
    ASSERT_TRUE(store->SetXmlText(u"Message"_s, u"Msg1"_s, u"b"_s));
    EXPECT_TRUE(readFile(path(u"l.xml"_s)).contains("<Msg99/>"));
}

TEST_F(XmlStoreTest, TextsAreTrimmedOnWriteAndReadButListsAreNot)
{
    writeFile(path(u"c.xml"_s), "<Config><A>  padded  </A><L><Item>  x </Item><Item>y</Item></L></Config>");
    auto store = TMyXml::Create(path(u"c.xml"_s), false);
    ASSERT_TRUE(store);
    // GetXmlText trims surrounding blanks, while GetXmlList returns its items exactly as stored.
    EXPECT_EQ(store->GetXmlText({}, u"A"_s), u"padded"_s);
    EXPECT_EQ(store->GetXmlList({}, u"L"_s), QStringList({u"  x "_s, u"y"_s}));
    // SetXmlText trims the value, tab included, before it writes it.
    store->SetXmlText({}, u"A"_s, u"  new value \t"_s);
    EXPECT_TRUE(readFile(path(u"c.xml"_s)).contains("<A>new value</A>"));
}

TEST_F(XmlStoreTest, OnlyTheFirstOfTwoSectionsOfOneNameIsRead)
{
    writeFile(path(u"l.xml"_s), "<R><S><K>first</K></S><S><K>second</K><Only>x</Only></S></R>");
    auto store = TMyXml::Create(path(u"l.xml"_s), true);
    ASSERT_TRUE(store);
    // Only the first <S> counts, so a key found only in the second reads as missing.
    EXPECT_EQ(store->GetXmlText(u"S"_s, u"K"_s), u"first"_s);
    EXPECT_EQ(store->GetXmlText(u"S"_s, u"Only"_s), QString());
}

TEST_F(XmlStoreTest, SectionAndKeyNamesAreCaseSensitive)
{
    writeFile(path(u"l.xml"_s), "<R><Message><MsgNoR>one</MsgNoR><MsgNOR>two</MsgNOR></Message></R>");
    auto store = TMyXml::Create(path(u"l.xml"_s), true);
    // Two keys that differ only in case are two separate texts.
    EXPECT_EQ(store->text(TextKey{"Message", "MsgNoR"}), u"one"_s);
    EXPECT_EQ(store->text(TextKey{"Message", "MsgNOR"}), u"two"_s);
}

TEST_F(XmlStoreTest, ListsAreDeletedAndAppendedAsItemElements)
{
    writeFile(path(u"c.xml"_s), "<C><LangList><Item>Old</Item><Other>z</Other></LangList></C>");
    auto store = TMyXml::Create(path(u"c.xml"_s), false);
    // After the delete and the add, the reread list holds only the added items, in order. The old
    // <Item> is gone.
    store->DelXmlList({}, u"LangList"_s);
    store->AddXmlList({}, u"LangList"_s, {u"English"_s, u"Chinese"_s});
    auto reread = TMyXml::Create(path(u"c.xml"_s), false);
    EXPECT_EQ(reread->GetXmlList({}, u"LangList"_s), QStringList({u"English"_s, u"Chinese"_s}));
}

TEST_F(XmlStoreTest, UnreadableOrDamagedFilesAreRefused)
{
    writeFile(path(u"bad.xml"_s), "<Config><A>unclosed</Config>");
    // A malformed file, a missing file and an empty file are all refused.
    EXPECT_FALSE(TMyXml::Create(path(u"bad.xml"_s), false));
    EXPECT_FALSE(TMyXml::Create(path(u"missing.xml"_s), false));
    writeFile(path(u"empty.xml"_s), "");
    EXPECT_FALSE(TMyXml::Create(path(u"empty.xml"_s), false));
}

TEST_F(XmlStoreTest, NonLatinTextsSurviveARewrite)
{
    writeFile(path(u"l.xml"_s),
              "<?xml version=\"1.0\" "
              "encoding=\"UTF-8\"?><R><label><ChkFS>"
              "\xe4\xb8\x8d\xe8\x83\xbd\xe5\xbc\x80\xe5\x8f\x8d\xe9\x94\x81</ChkFS></label></R>");
    auto store = TMyXml::Create(path(u"l.xml"_s), true);
    // Adding a new key forces a rewrite. A fresh store must then read back both the non-Latin text
    // already in the file and the new one unchanged.
    store->SetXmlText(u"label"_s, u"lb1"_s, u"房间"_s);
    auto reread = TMyXml::Create(path(u"l.xml"_s), true);
    EXPECT_EQ(reread->GetXmlText(u"label"_s, u"ChkFS"_s), u"不能开反锁"_s);
    EXPECT_EQ(reread->GetXmlText(u"label"_s, u"lb1"_s), u"房间"_s);
}

// Each test starts from a config.xml that names a language, Removed, that has no file, and from
// three language files, one of which has a dot inside its name.
class LangListTest : public XmlStoreTest
{
protected:
    void SetUp() override
    {
        writeFile(
            path(u"config.xml"_s),
            "<Config><DefaultLang>Removed</DefaultLang><LangList><Item>Removed</Item></LangList></Config>");
        writeFile(path(u"Lang/English.xml"_s), "<R/>");
        writeFile(path(u"Lang/Chinese.xml"_s), "<R/>");
        writeFile(path(u"Lang/notes.v2.xml"_s), "<R/>");
    }
    RecordingMessages messages;
};

TEST_F(LangListTest, ListHoldsExactlyTheFilesPresentAndDefaultLangIsFixedUp)
{
    XmlStores stores{Installation(dir.path()), messages};
    ASSERT_TRUE(stores.OpenConfig());
    ASSERT_TRUE(stores.RefreshLangList());
    auto reread = TMyXml::Create(path(u"config.xml"_s), false);
    // The list is rebuilt from the file names without ".xml", in sorted order, so the stale
    // Removed entry goes.
    EXPECT_EQ(reread->GetXmlList({}, ConfigKeys::LangList),
              QStringList({u"Chinese"_s, u"English"_s, u"notes.v2"_s}));
    // DefaultLang named no file, so it becomes the list's first entry. This repair reports
    // nothing.
    EXPECT_EQ(reread->GetXmlText({}, ConfigKeys::DefaultLang), u"Chinese"_s);
    EXPECT_TRUE(messages.entries().isEmpty());
}

TEST_F(LangListTest, SwitchingLanguageSavesItAtOnceAndKeepsTheOldOneWhenTheNewFileIsDamaged)
{
    XmlStores stores{Installation(dir.path()), messages};
    ASSERT_TRUE(stores.OpenConfig());
    ASSERT_TRUE(stores.RefreshLangList());
    // A switch writes DefaultLang to config.xml at once, and a fresh store on the file sees the
    // new value.
    ASSERT_TRUE(stores.SwitchLanguage(u"English"_s));
    EXPECT_EQ(TMyXml::Create(path(u"config.xml"_s), false)->GetXmlText({}, ConfigKeys::DefaultLang),
              u"English"_s);

    writeFile(path(u"Lang/Chinese.xml"_s), "<broken");
    // With Chinese.xml unparsable, the switch fails with one hint message, and the English store
    // stays loaded.
    EXPECT_FALSE(stores.SwitchLanguage(u"Chinese"_s));
    ASSERT_TRUE(stores.LanguageStore());
    EXPECT_EQ(stores.LanguageStore()->FXmlFile(), path(u"Lang/English.xml"_s));
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(messages.entries()[0].text, u"Load xml file error!"_s);
    EXPECT_EQ(messages.entries()[0].caption, u"hint"_s);
}

TEST_F(LangListTest, NoLanguageFileIsReported)
{
    QDir(path(u"Lang"_s)).removeRecursively();
    XmlStores stores{Installation(dir.path()), messages};
    ASSERT_TRUE(stores.OpenConfig());
    // With no Lang folder at all, the refresh fails with exactly one error message.
    EXPECT_FALSE(stores.RefreshLangList());
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(messages.entries()[0].text, u"Language file was not found!"_s);
    EXPECT_EQ(messages.entries()[0].icon, MessageIcon::Error);
}

TEST_F(XmlStoreTest, AValueSetAgainOrAnUnchangedLanguageListWritesNothing)
{
    // Written by hand: any save would reformat it.
    const QByteArray original = "<Config><DefaultLang>English</DefaultLang>  <LangList><Item>English</Item>"
                                "</LangList><ShowStatus> 1 </ShowStatus></Config>";
    writeFile(path(u"config.xml"_s), original);
    writeFile(path(u"Lang/English.xml"_s), "<R/>");
    RecordingMessages messages;
    XmlStores stores{Installation(dir.path()), messages};
    ASSERT_TRUE(stores.OpenConfig());
    ASSERT_TRUE(stores.RefreshLangList());
    // Setting a value that is already there, even one stored padded as " 1 ", together with a list
    // that matches the files, leaves the file byte for byte as written.
    EXPECT_TRUE(stores.setConfig(ConfigKeys::DefaultLang, u"English"_s));
    EXPECT_TRUE(stores.setConfig(ConfigKeys::ShowStatus, u"1"_s));
    EXPECT_EQ(readFile(path(u"config.xml"_s)), original);

    // A real change is saved and reads back from a fresh store.
    EXPECT_TRUE(stores.setConfig(ConfigKeys::ShowStatus, u"0"_s));
    EXPECT_EQ(TMyXml::Create(path(u"config.xml"_s), false)->GetXmlText({}, ConfigKeys::ShowStatus), u"0"_s);
    EXPECT_TRUE(messages.entries().isEmpty());
}

TEST_F(XmlStoreTest, TheConfigurationIsKeptOwnerOnly)
{
    writeFile(path(u"config.xml"_s), "<Config><MainKey>A3C5E7092B4D</MainKey></Config>");
    // The file starts out readable by its group and by others.
    QFile::setPermissions(path(u"config.xml"_s), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ReadGroup | QFileDevice::ReadOther);
    RecordingMessages messages;
    XmlStores stores{Installation(dir.path()), messages};
    ASSERT_TRUE(stores.OpenConfig());
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Opening alone narrows the file to owner read and write. The User flags are masked out
    // because Qt reports them for the current user, who here is also the owner.
    EXPECT_EQ(QFile::permissions(path(u"config.xml"_s)) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              ownerOnly);
    // A save must keep the narrowed permissions.
    ASSERT_TRUE(stores.setConfig(ConfigKeys::HotelNm, u"Seaside"_s));
    EXPECT_EQ(QFile::permissions(path(u"config.xml"_s)) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              ownerOnly);
}

// An installation keeps the language files it was made with: a text its file lacks comes from the
// program's own copy of that language (a newer program's texts), then from another installed
// language, and is the key itself only when none has it.
TEST_F(XmlStoreTest, ATextTheLanguageLacksComesFromTheProgramsOwnCopyAnotherLanguageOrIsTheKey)
{
    writeFile(path(u"config.xml"_s), "<Config/>");
    writeFile(path(u"Lang/Chinese.xml"_s), "<R><label><lb1>房间</lb1><lb2></lb2></label></R>");
    writeFile(path(u"Lang/English.xml"_s),
              "<R><Message><Msg33>Wrong operator</Msg33></Message><Custom><Only>here</Only></Custom></R>");
    RecordingMessages messages;
    XmlStores stores{Installation(dir.path()), messages};
    ASSERT_TRUE(stores.OpenConfig());
    ASSERT_TRUE(stores.RefreshLangList());
    ASSERT_TRUE(stores.OpenLanguage(u"Chinese"_s));
    // The chosen language's own file is asked first.
    EXPECT_EQ(stores.text(TextKey{"label", "lb1"}), u"房间"_s);
    // An element that is there but empty is the file's own choice.
    EXPECT_EQ(stores.text(TextKey{"label", "lb2"}), QString());
    const std::unique_ptr<TMyXml> shipped = TMyXml::Create(u":/install/Lang/Chinese.xml"_s, true);
    ASSERT_TRUE(shipped);
    // MsgKeyInForce is missing from the installed Chinese file, so it must equal the text in the
    // program's resource copy of Chinese.
    EXPECT_EQ(stores.text(TextKey{"Message", "MsgKeyInForce"}),
              shipped->FindText(u"Message"_s, u"MsgKeyInForce"_s).value_or(QString()));
    // Msg33 is found through another source before the installed English file is reached.
    EXPECT_NE(stores.text(TextKey{"Message", "Msg33"}), u"Wrong operator"_s);
    // A key that only the installed English file has comes from that file.
    EXPECT_EQ(stores.text(TextKey{"Custom", "Only"}), u"here"_s);
    // A key found nowhere reads as its own name.
    EXPECT_EQ(stores.text(TextKey{"Message", "MsgNoSuchText"}), u"MsgNoSuchText"_s);
}

// A damaged file can hold a processing instruction that reads but does not write back as XML: the
// save is refused and the file stays as it was, so the next start still finds it.
TEST_F(XmlStoreTest, ASaveThatWouldNotReadBackLeavesTheFileAlone)
{
    const QByteArray damaged = "<?x}?><Config><DbasePth>db/dabase.db</DbasePth></Config>\n";
    writeFile(path(u"c.xml"_s), damaged);
    auto store = TMyXml::Create(path(u"c.xml"_s), true);
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->SetXmlText(u"Config"_s, u"DbasePth"_s, u"other.db"_s));
    EXPECT_FALSE(store->errorString().isEmpty());
    EXPECT_EQ(readFile(path(u"c.xml"_s)), damaged);
}
