/*
 * Checks the language XML files in resources/Lang against the sources under src. A regular
 * expression finds each TextKey{"Section", "Key"} in every .h and .cpp file and records the first
 * place it is asked for. A second scan flags any TextKey built some other way, because the first
 * scan cannot see it. Each language file is read from its raw bytes: the declaration, UTF-8
 * validity, parsing and repeated sections or keys are collected as faults, and the trimmed text of
 * each (section, key) is stored. The tests then require every asked key to have text in every
 * file, the same keys as English.xml, and a distinct name for each card kind.
 */
#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// Every path below is built from this compile-time folder, so the tests read the checked-out
// sources and resources.
const QString sourceDir = QStringLiteral(FRONTDESK_SOURCE_DIR);

// Code keys and file keys share this one form, so they compare directly as map keys; for example,
// Message and Msg19 become ("Message","Msg19"), which is also how reports print them.
QString keyName(const QString& section, const QString& key)
{
    return u"(\"%1\",\"%2\")"_s.arg(section, key);
}

int lineOf(const QString& text, qsizetype offset)
{
    return int(text.left(offset).count(u'\n')) + 1;
}

// TextKey{"Section", "Key"}, with any blanks and line breaks between the tokens.
const QRegularExpression& literalTextKey()
{
    // The captures exclude quotes, backslashes and newlines, so an escaped string or a
    // concatenated pair such as "Msg" "41" does not match. The \b rejects NotATextKey, because
    // there is no word boundary between the A and the T. The expression is static, so it is
    // compiled once and shared by both scanners.
    static const QRegularExpression literal(
        uR"re(\bTextKey\s*\{\s*"([^"\\\n]*)"\s*,\s*"([^"\\\n]*)"\s*\})re"_s);
    return literal;
}

// Every (section, key) written as TextKey{"Section", "Key"} in one source text, mapped to the
// place it is first asked for ("file:line").
QMap<QString, QString> literalTextKeys(const QString& source, const QString& fileName)
{
    QMap<QString, QString> found;
    // globalMatch runs from left to right, so the first insert for a name carries its earliest
    // line in this text.
    for (const QRegularExpressionMatch& m : literalTextKey().globalMatch(source)) {
        const QString name = keyName(m.captured(1), m.captured(2));
        if (!found.contains(name))
            found.insert(name, u"%1:%2"_s.arg(fileName).arg(lineOf(source, m.capturedStart())));
    }
    return found;
}

// Places where a TextKey is built from anything but two literals: such a key escapes the coverage
// check, so it is a fault of its own.
QStringList nonLiteralTextKeys(const QString& source, const QString& fileName)
{
    // Group 1 takes an optional struct or class prefix, which marks the type's own definition
    // rather than a use.
    static const QRegularExpression opening(uR"((\b(?:struct|class)\s+)?\bTextKey\s*\{)"_s);
    QStringList places;
    for (const QRegularExpressionMatch& m : opening.globalMatch(source)) {
        if (m.capturedLength(1) > 0)
            continue; // the type's own definition
        // Skips the prefix, which has zero length for a use, so that start points at the TextKey
        // token itself.
        const qsizetype start = m.capturedStart() + m.capturedLength(1);
        // Anchoring at start means the literal form must begin at this very TextKey. For example,
        // TextKey{"Message", connected ? "Msg2" : "Msg3"} fails, because a quote must follow the
        // comma.
        if (!literalTextKey()
                 .match(source, start, QRegularExpression::NormalMatch,
                        QRegularExpression::AnchorAtOffsetMatchOption)
                 .hasMatch())
            places.append(u"%1:%2"_s.arg(fileName).arg(lineOf(source, start)));
    }
    return places;
}

struct SourceFile
{
    QString name; // relative to the source folder
    QString text;
};

// Walks src recursively for .h and .cpp files and decodes each as UTF-8. A file that cannot be
// opened is skipped without a fault. Names are relative to sourceDir, so they begin with src/.
QList<SourceFile> sourceFiles()
{
    QList<SourceFile> files;
    QDirIterator it(sourceDir + u"/src"_s, {u"*.h"_s, u"*.cpp"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            files.append(
                {QDir(sourceDir).relativeFilePath(file.fileName()), QString::fromUtf8(file.readAll())});
    }
    return files;
}

// Merges the per-file maps. When several files ask for the same key, the file that QDirIterator
// yields first supplies the reported place.
QMap<QString, QString> textKeysOfTheCode()
{
    QMap<QString, QString> keys;
    for (const SourceFile& file : sourceFiles()) {
        const QMap<QString, QString> found = literalTextKeys(file.text, file.name);
        for (auto it = found.cbegin(); it != found.cend(); ++it)
            if (!keys.contains(it.key()))
                keys.insert(it.key(), it.value());
    }
    return keys;
}

struct LanguageFile
{
    QString name;
    QStringList faults;           // anything that keeps the file from being read as the store reads it
    QMap<QString, QString> texts; // keyName -> trimmed text, first occurrence only, as the store reads it
    // The number of child elements under List/ContactList; it stays 0 if either element is
    // missing.
    int contactLines = 0;
};

LanguageFile loadLanguageFile(const QString& path)
{
    // Only the file name is kept, which is enough for reports and for finding English.xml.
    LanguageFile file{QFileInfo(path).fileName(), {}, {}, 0};
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        file.faults.append(u"cannot be opened"_s);
        return file;
    }
    const QByteArray bytes = in.readAll();

    // The declaration must start at the first byte, with double quotes and this exact case. The
    // first 100 bytes are read as Latin-1, so a leading byte-order mark shows up as extra
    // characters and fails the check.
    static const QRegularExpression declaration(uR"(^<\?xml\s+version="1\.0"\s+encoding="UTF-8"\s*\?>)"_s);
    if (!declaration.match(QString::fromLatin1(bytes.left(100))).hasMatch())
        file.faults.append(u"does not start with <?xml version=\"1.0\" encoding=\"UTF-8\"?>"_s);
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The whole buffer is decoded only to learn hasError; the decoded text itself is not used.
    [[maybe_unused]] const QString decoded = utf8(bytes);
    if (utf8.hasError())
        file.faults.append(u"is not valid UTF-8"_s);

    QDomDocument document;
    QString error;
    int line = 0;
    int column = 0;
    // A parse failure ends the load with no texts at all, so the coverage test then reports every
    // asked key as missing for this file.
    if (!document.setContent(bytes, &error, &line, &column)) {
        file.faults.append(u"does not parse: %1 at %2:%3"_s.arg(error).arg(line).arg(column));
        return file;
    }

    QSet<QString> sections;
    for (QDomElement section = document.documentElement().firstChildElement(); !section.isNull();
         section = section.nextSiblingElement()) {
        // The store reads only the first section or key of a name; a second one is dead text.
        if (sections.contains(section.tagName())) {
            file.faults.append(u"repeats the section \"%1\""_s.arg(section.tagName()));
            continue;
        }
        sections.insert(section.tagName());
        for (QDomElement key = section.firstChildElement(); !key.isNull(); key = key.nextSiblingElement()) {
            const QString name = keyName(section.tagName(), key.tagName());
            // A repeated key keeps its first text, the same first-wins rule that applies to
            // sections.
            if (file.texts.contains(name)) {
                file.faults.append(u"repeats the key %1"_s.arg(name));
                continue;
            }
            file.texts.insert(name, key.text().trimmed());
        }
    }
    // If List or ContactList is absent, contacts is a null element, the loop below never runs, and
    // contactLines stays 0.
    const QDomElement contacts =
        document.documentElement().firstChildElement(u"List"_s).firstChildElement(u"ContactList"_s);
    for (QDomElement item = contacts.firstChildElement(); !item.isNull(); item = item.nextSiblingElement())
        ++file.contactLines;
    return file;
}

QList<LanguageFile> languageFiles()
{
    QList<LanguageFile> files;
    const QDir folder(sourceDir + u"/resources/Lang"_s);
    // Files are sorted by name, so reports come in a stable order; a missing folder yields an
    // empty list.
    for (const QString& name : folder.entryList({u"*.xml"_s}, QDir::Files, QDir::Name))
        files.append(loadLanguageFile(folder.filePath(name)));
    return files;
}

std::string lines(const QStringList& list)
{
    // Puts each entry on its own indented line after a leading newline, so the list starts below
    // the message it follows.
    return (u"\n  "_s + list.join(u"\n  "_s)).toStdString();
}
} // namespace

TEST(TextKeyScanner, FindsLiteralKeysWrittenInAnyLayout)
{
    const QString fixture = uR"(m_messages.show(caption, icon, text(TextKey{"Message", "Msg19"})); // line 1
const TextKey exitQuestion = TextKey{
    "Message",
    "MsgNoR" }; const auto again = TextKey { "Message","Msg19" };
label->setText(text(TextKey  {"label","lb0"}));
NotATextKey{"Fake", "Key"};
TextKey{"Message", "Msg" "41"};
)"_s;
    const QMap<QString, QString> found = literalTextKeys(fixture, u"f.cpp"_s);
    const QMap<QString, QString> expected{{u"(\"Message\",\"Msg19\")"_s, u"f.cpp:1"_s},
                                          {u"(\"Message\",\"MsgNoR\")"_s, u"f.cpp:2"_s},
                                          {u"(\"label\",\"lb0\")"_s, u"f.cpp:5"_s}};
    EXPECT_EQ(found, expected);
}

TEST(TextKeyScanner, FlagsKeysNotWrittenAsTwoLiterals)
{
    const QString fixture = uR"(struct TextKey
{
    const char* section;
};
text(TextKey{"Message", "Msg2"});
text(TextKey{"Message", connected ? "Msg2" : "Msg3"});
text(TextKey{section, key});
)"_s;
    EXPECT_EQ(nonLiteralTextKeys(fixture, u"f.cpp"_s), QStringList({u"f.cpp:6"_s, u"f.cpp:7"_s}));
}

TEST(LanguageFiles, SourcesWriteEveryTextKeyAsTwoLiterals)
{
    QStringList places;
    for (const SourceFile& file : sourceFiles())
        places += nonLiteralTextKeys(file.text, file.name);
    EXPECT_TRUE(places.isEmpty()) << "TextKey not written as TextKey{\"Section\", \"Key\"}, so the "
                                     "coverage check cannot see it:"
                                  << lines(places);
}

TEST(LanguageFiles, HoldEveryKeyTheCodeAsksForWithText)
{
    const QMap<QString, QString> asked = textKeysOfTheCode();
    // Stops early if the scan finds nothing, for example when sourceDir is wrong; otherwise the
    // coverage loop would pass without checking anything.
    ASSERT_FALSE(asked.isEmpty()) << "no TextKey{\"Section\", \"Key\"} found under src/";

    const QList<LanguageFile> files = languageFiles();
    ASSERT_FALSE(files.isEmpty()) << "no language file in resources/Lang";
    for (const LanguageFile& file : files) {
        QStringList missing;
        for (auto it = asked.cbegin(); it != asked.cend(); ++it)
            if (file.texts.value(it.key()).isEmpty())
                missing.append(u"%1 asked for at %2"_s.arg(it.key(), it.value()));
        EXPECT_TRUE(missing.isEmpty())
            << file.name.toStdString() << " lacks, or has no text for:" << lines(missing);
    }
}

TEST(LanguageFiles, AreUtf8XmlWithTheSameSectionsAndKeys)
{
    const QList<LanguageFile> files = languageFiles();
    QStringList names;
    for (const LanguageFile& file : files)
        names.append(file.name);
    // Both files are checked by name, because a missing one would otherwise shrink the comparisons
    // below without any failure.
    for (const QString& shipped : {u"English.xml"_s, u"Chinese.xml"_s})
        EXPECT_TRUE(names.contains(shipped)) << shipped.toStdString() << " is not in resources/Lang";
    ASSERT_FALSE(files.isEmpty());

    // English is the reference, so the report does not depend on which file sorts first.
    const auto english = std::find_if(files.cbegin(), files.cend(),
                                      [](const LanguageFile& file) { return file.name == u"English.xml"_s; });
    // Falls back to the first file by name if English.xml is absent. In that case the name check
    // above has already failed.
    const LanguageFile& reference = english != files.cend() ? *english : files.first();
    for (const LanguageFile& file : files) {
        SCOPED_TRACE(file.name.toStdString());
        EXPECT_TRUE(file.faults.isEmpty()) << file.name.toStdString() << ":" << lines(file.faults);
        EXPECT_GT(file.contactLines, 0) << "(\"List\",\"ContactList\") has no lines";
        QStringList onlyHere;
        QStringList onlyThere;
        // The two loops below compute the difference in each direction, so extra keys and absent
        // keys are reported separately. When the reference is compared with itself, both lists are
        // empty.
        for (auto it = file.texts.cbegin(); it != file.texts.cend(); ++it)
            if (!reference.texts.contains(it.key()))
                onlyHere.append(it.key());
        for (auto it = reference.texts.cbegin(); it != reference.texts.cend(); ++it)
            if (!file.texts.contains(it.key()))
                onlyThere.append(it.key());
        EXPECT_TRUE(onlyHere.isEmpty())
            << "keys missing from " << reference.name.toStdString() << ":" << lines(onlyHere);
        EXPECT_TRUE(onlyThere.isEmpty())
            << "keys of " << reference.name.toStdString() << " missing here:" << lines(onlyThere);
    }
}

// The card-type names are what the card register and the issue log store and filter by, beside
// the "all" entry of the filter lists and "Staff", the card-list filter that means every staff
// card: two of them sharing a text would mix cards of different kinds or hide a kind.
TEST(LanguageFiles, GiveEveryCardKindItsOwnName)
{
    // Collects Cardtype P1 to P8, then the filter lists' "all" entry and its label.
    QStringList kinds;
    for (int n = 1; n <= 8; ++n)
        kinds.append(keyName(u"Cardtype"_s, u"P%1"_s.arg(n)));
    kinds.append(keyName(u"RadioButton"_s, u"RadioButton21"_s));
    kinds.append(keyName(u"label"_s, u"lball"_s));

    for (const LanguageFile& file : languageFiles()) {
        SCOPED_TRACE(file.name.toStdString());
        // Seeded with the literal "Staff", so a card kind whose text is exactly "Staff" is
        // reported as clashing with the staff filter.
        QMap<QString, QString> kindOfName{{u"Staff"_s, u"the all-staff filter"_s}};
        for (const QString& kind : kinds) {
            const QString name = file.texts.value(kind);
            EXPECT_FALSE(name.isEmpty()) << kind.toStdString() << " has no text";
            EXPECT_FALSE(kindOfName.contains(name))
                << kind.toStdString() << " is named \"" << name.toStdString() << "\" like "
                << kindOfName.value(name).toStdString();
            // Insert runs after the check, so each later kind is compared with every earlier kind
            // in this file.
            kindOfName.insert(name, kind);
        }
    }
}
