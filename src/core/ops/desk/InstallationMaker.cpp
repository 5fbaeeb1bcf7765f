/*
 * Makes a new front-desk installation in a folder. It writes language files and templates from the
 * built-in resources, and it creates a local SQLite database or fills or joins a server's. It adds
 * an administrator, optionally a demo hotel with a reception operator, a card store folder and,
 * last, config.xml. makeInstallation checks the request first and refuses when any file it would
 * write already exists. Every file and folder it then makes is recorded in a CreatedPaths, and any
 * exception undoes them and becomes the report's error. The passwords come from systemRandom();
 * the given Random only draws the demo rooms' ids.
 */
#include "core/ops/desk/InstallationMaker.h"

#include "core/Clock.h"
#include "core/Random.h"
#include "core/db/Database.h"
#include "core/db/PasswordHash.h"
#include "core/db/Schema.h"
#include "core/db/ServerAddress.h"
#include "core/ops/hotel/HotelRows.h"
#include "core/settings/ConfigKeys.h"
#include "core/settings/Installation.h"
#include "core/settings/TMyXml.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <array>
#include <exception>
#include <optional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {
// 56 characters, leaving out I, O, l, o, 0 and 1, which are easily mixed up when a password is
// read off a screen.
constexpr QLatin1StringView kPasswordAlphabet{"ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789"};
constexpr int kPasswordLength = 12;

const QString kLangResources = u":/install/Lang"_s;
const QString kTemplateResources = u":/install/templates"_s;
const QString kPreferredLanguage = u"English"_s;

// A failure that ends the making; its text is what the caller reports.
class MakeError : public std::runtime_error
{
public:
    // The text goes through toStdString, and makeInstallation reads it back with fromUtf8 when it
    // catches it as a std::exception.
    explicit MakeError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// Everything this run created, so that a failure can take it away again and leave the folder as
// it was found. Folders are removed only when empty, so nothing of anybody else's can go with them.
class CreatedPaths
{
public:
    void addFile(const QString& path) { m_files.append(path); }

    // Creates missing parents first, recursively, and records only the folders it made itself,
    // parents before children. An existing folder is not recorded, and a file standing at the path
    // stops the making.
    void ensureFolder(const QString& path)
    {
        const QFileInfo info(path);
        if (info.isDir())
            return;
        if (info.exists())
            throw MakeError(u"%1 exists and is not a folder"_s.arg(path));
        ensureFolder(info.absolutePath());
        if (!QDir().mkdir(path))
            throw MakeError(u"cannot create the folder %1"_s.arg(path));
        m_folders.append(path);
    }

    // Tells whether this run made the folder, as opposed to finding it.
    bool created(const QString& folder) const { return m_folders.contains(folder); }

    // Files go first, newest first, then the folders in reverse order, so children go before their
    // parents. rmdir leaves any folder that is not empty, and failures of either are ignored.
    void undo()
    {
        for (auto it = m_files.crbegin(); it != m_files.crend(); ++it)
            QFile::remove(*it);
        for (auto it = m_folders.crbegin(); it != m_folders.crend(); ++it)
            QDir().rmdir(*it);
    }

private:
    QStringList m_files;
    QStringList m_folders;
};

void writeNewFile(CreatedPaths& created, const QString& path, const QByteArray& content)
{
    QFile file(path);
    // NewOnly: a file that appeared since the checks is still never overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw MakeError(u"cannot create %1: %2"_s.arg(path, file.errorString()));
    // Recorded only once the open has succeeded, so undo never removes a file that existed before,
    // but does remove a half-written one.
    created.addFile(path);
    if (file.write(content) != content.size() || !file.flush())
        throw MakeError(u"cannot write %1: %2"_s.arg(path, file.errorString()));
}

void writePrivateFile(CreatedPaths& created, const QString& path, const QByteArray& content)
{
    writeNewFile(created, path, content);
    // Set after the write; if it fails, the making ends and undo removes the file already
    // recorded.
    if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw MakeError(u"cannot make %1 readable by its owner only"_s.arg(path));
}

QByteArray readResource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw MakeError(u"the built-in file %1 cannot be read"_s.arg(path));
    return file.readAll();
}

// Returns file names only, sorted by name; an empty pattern list matches every file.
QStringList resourceFiles(const QString& folder, const QStringList& patterns)
{
    return QDir(folder).entryList(patterns, QDir::Files, QDir::Name);
}

QString languageName(const QString& fileName)
{
    // "English.xml" gives "English"; a name without a dot comes back whole, since left() of a
    // negative count returns the whole string.
    return fileName.left(fileName.lastIndexOf(u'.'));
}

QByteArray configDocument(const QStringList& languages, const QString& defaultLanguage, bool demo,
                          const QString& defaultBuilding, const QString& databaseSetting)
{
    QDomDocument document;
    document.appendChild(
        document.createProcessingInstruction(u"xml"_s, u"version=\"1.0\" encoding=\"UTF-8\""_s));
    QDomElement root = document.createElement(u"Config"_s);
    document.appendChild(root);
    // An empty value gives an empty element rather than none, so every key appears in the file.
    // The element is returned so that LangList can take its Item children.
    const auto add = [&](QDomElement parent, const QString& key, const QString& value) {
        QDomElement element = document.createElement(key);
        if (!value.isEmpty())
            element.appendChild(document.createTextNode(value));
        parent.appendChild(element);
        return element;
    };
    add(root, ConfigKeys::DefaultLang, defaultLanguage);
    QDomElement list = add(root, ConfigKeys::LangList, {});
    for (const QString& language : languages)
        add(list, u"Item"_s, language);
    add(root, ConfigKeys::DateFormat, u"yyyy-mm-dd"_s);
    // Empty: the database in the installation's own db folder, wherever the folder is moved.
    add(root, ConfigKeys::DbasePth, databaseSetting);
    add(root, ConfigKeys::CheckOutTime, u"12:00"_s);
    add(root, ConfigKeys::HotelNm, demo ? u"Demo Hotel"_s : QString());
    add(root, ConfigKeys::DefBuildNm, defaultBuilding);
    add(root, ConfigKeys::ShowStatus, u"1"_s);
    add(root, ConfigKeys::AutoCloseRD, u"0"_s);
    add(root, ConfigKeys::AutoCloseShowData, u"0"_s);
    add(root, ConfigKeys::Ver, QString::fromLatin1(FRONTDESK_VERSION));
    add(root, ConfigKeys::Encoder, u"sim"_s);
    // Empty: the cards folder of the installation.
    add(root, ConfigKeys::SimStore, {});
    add(root, ConfigKeys::SimLatencyMs, u"0"_s);
    add(root, ConfigKeys::EncoderLib, {});
    // The sector keys the locks are delivered with; a hotel that changes its locks' keys changes
    // them here, never in code.
    add(root, ConfigKeys::MainKey, u"A3C5E7092B4D"_s);
    add(root, ConfigKeys::BackupKey, u"C71B24D8E05F"_s);
    add(root, ConfigKeys::NightFrom, u"22:00"_s);
    add(root, ConfigKeys::NightTo, u"06:00"_s);
    // Indented by two spaces per level.
    return document.toByteArray(2);
}

QString firstFree(const Database& db, const QString& sql)
{
    // An invalid value from scalar() is taken as no row, meaning every address of the pool is
    // already used.
    const QVariant address = db.scalar(sql);
    if (!address.isValid())
        throw MakeError(u"no free address left in the pool"_s);
    return address.toString();
}

// The demo hotel: two buildings as the settings window would have made them, range by range.
struct DemoHotel
{
    int buildings = 0;
    int floors = 0;
    int rooms = 0;
};

// Main has 4 floors and Garden 2, each with 10 rooms, which gives 2 buildings, 6 floors and 60
// rooms. Room types and names are filled in from the suiteType given and the three types added
// here.
DemoHotel addDemoHotel(const Database& db, Random& random, const QString& suiteType)
{
    const QStringList roomTypes = {u"Standard"_s, u"Double"_s, u"Twin"_s};
    for (const QString& type : roomTypes)
        HotelRows::addRoomType(db, type);

    struct DemoBuilding
    {
        QString name;
        int floors;
    };
    const DemoBuilding buildings[] = {{u"Main"_s, 4}, {u"Garden"_s, 2}};
    constexpr int kRoomsPerFloor = 10;
    const QString suiteLetters = u"ABCD"_s;
    int suites = 0;

    // Holds only the ids drawn in this run, so uniqueness is checked against the demo rooms alone.
    QSet<QString> ids;
    const auto drawId = [&] {
        // The settings window's draw; an id already given is drawn again, since rooms are deleted
        // by their id.
        QString id;
        do {
            id = QString::number(random.bounded(0, 998) + random.bounded(0, 998) + random.bounded(0, 98));
        } while (ids.contains(id));
        ids.insert(id);
        return id;
    };

    DemoHotel made;
    for (const DemoBuilding& building : buildings) {
        // Looked up again for each building. By then the first building's row is in, so the second
        // building gets the next free address in natural order.
        const QString address = firstFree(db, u"SELECT build.building_addr FROM build LEFT JOIN building"
                                              u" ON building.building_addr = build.building_addr"
                                              u" WHERE building.building_addr IS NULL ORDER BY %1"_s.arg(
                                                  naturalOrder(u"build.building_addr"_s)));
        HotelRows::addBuilding(db, building.name, address);
        ++made.buildings;
        for (int floor = 1; floor <= building.floors; ++floor) {
            const QString floorName = QString::number(floor);
            // The last argument is the floor number modulo 256; floor 3 gives "3".
            HotelRows::addFloor(db, building.name, floorName, QString::number(floor % 256));
            ++made.floors;
            for (int number = 1; number <= kRoomsPerFloor; ++number) {
                // Floor 3, number 9 gives "309", and its right(2), "09", is passed with it as the
                // room's number within the floor.
                const QString roomName = u"%1%2"_s.arg(floor).arg(number, 2, 10, QChar(u'0'));
                // The two top rooms of the upper floors of the main building are suites.
                const bool suite = building.name == u"Main"_s && floor >= 3 && number >= 9;
                QString type;
                QString subroom;
                if (suite) {
                    type = suiteType;
                    // suites counts across floors, so floor 3's rooms 309 and 310 get A and B, and
                    // floor 4's rooms 409 and 410 get C and D.
                    subroom = suiteLetters.at(suites++ % suiteLetters.size());
                } else {
                    // Rooms 1 to 4 are Standard, 5 to 7 Double, and 8 to 10 Twin.
                    type = roomTypes.at(number <= 4 ? 0 : number <= 7 ? 1 : 2);
                    subroom = u""_s;
                }
                HotelRows::addRoom(db, {drawId(), building.name, floorName, roomName, roomName.right(2), type,
                                        suite, subroom});
                ++made.rooms;
            }
        }
    }

    // A group address is taken from the quoted Group pool in the same way as the building
    // addresses. The group is named after it, and Garden's rooms 101 to 105 are put into the
    // group.
    const QString groupAddress = firstFree(
        db, u"SELECT \"Group\".group_addr FROM \"Group\" LEFT JOIN groups"
            u" ON groups.group_addr = \"Group\".group_addr"
            u" WHERE groups.group_addr IS NULL ORDER BY %1"_s.arg(naturalOrder(u"\"Group\".group_addr"_s)));
    const QString groupName = u"Poolside(%1)"_s.arg(groupAddress);
    for (int number = 1; number <= 5; ++number)
        HotelRows::addGroupRoom(db, u"Garden"_s, groupName, groupAddress,
                                u"1%1"_s.arg(number, 2, 10, QChar(u'0')));
    return made;
}

// The suite entry is a text of the language file, and the rooms must hold exactly that text.
QString suiteEntry(const Installation& installation, const QString& language)
{
    const std::unique_ptr<TMyXml> store = TMyXml::Create(installation.langFile(language), true);
    // No store or an empty text both end in the plain "Suite".
    const QString text = store ? store->text(TextKey{"RadioButton", "RadioButton17"}) : QString();
    return text.isEmpty() ? u"Suite"_s : text;
}
} // namespace

QString generatePassword(Random& random)
{
    QString password;
    // Twelve characters, each drawn on its own from the alphabet through random.bounded.
    for (int i = 0; i < kPasswordLength; ++i)
        password.append(
            kPasswordAlphabet.at(random.bounded(0, static_cast<int>(kPasswordAlphabet.size()) - 1)));
    return password;
}

InstallationReport makeInstallation(const InstallationRequest& request, Clock& clock, Random& random)
{
    InstallationReport report;
    // Each refusal before the file checks returns ok false with only an error and touches nothing.
    if (request.home.trimmed().isEmpty()) {
        report.error = u"no installation folder given"_s;
        return report;
    }
    // An empty password is allowed, since one is generated further down.
    if (!request.adminPassword.trimmed().isEmpty() && !passwordLongEnough(request.adminPassword)) {
        report.error = u"the administrator's password needs at least %1 characters"_s.arg(kMinPasswordLength);
        return report;
    }
    std::optional<ServerAddress> server;
    // A non-empty database entry must parse as a server address; an empty one means a local SQLite
    // database in the installation.
    if (!request.database.trimmed().isEmpty()) {
        server = ServerAddress::parse(request.database.trimmed());
        if (!server) {
            report.error =
                u"not a database server address: %1"_s.arg(ServerAddress::display(request.database));
            return report;
        }
    }
    const Installation installation(request.home);
    // With a server, the file checked and written in the database's place is the password file;
    // otherwise it is the local database file itself.
    const QString databasePath = server ? installation.passwordFile() : installation.defaultDatabasePath();
    const QString databaseFolder = QFileInfo(databasePath).absolutePath();

    const QStringList languageFiles = resourceFiles(kLangResources, {u"*.xml"_s});
    const QStringList templates = resourceFiles(kTemplateResources, {});
    if (languageFiles.isEmpty()) {
        report.error = u"the program holds no language file"_s;
        return report;
    }
    QStringList languages;
    for (const QString& file : languageFiles)
        languages.append(languageName(file));
    // English when a file for it is present, otherwise the first language file in name order.
    const QString defaultLanguage =
        languages.contains(kPreferredLanguage) ? kPreferredLanguage : languages.first();

    // Everything is checked before anything is written, so a refusal leaves the folder untouched.
    QStringList targets = {installation.configFile(), databasePath};
    // Every file this run writes is listed, so the existence check below covers all of them.
    for (const QString& file : languageFiles)
        targets.append(installation.langFolder() + u'/' + file);
    for (const QString& file : templates)
        targets.append(installation.templateFile(file));
    for (const QString& target : targets) {
        if (QFileInfo::exists(target)) {
            // The first existing path ends the making with nothing created.
            report.error = u"%1 already exists; an existing installation is never overwritten"_s.arg(target);
            return report;
        }
    }

    CreatedPaths created;
    try {
        // The home folder and the language folder are made before their files; any of them that
        // already existed stays out of the record.
        created.ensureFolder(installation.home());
        created.ensureFolder(installation.langFolder());
        for (const QString& file : languageFiles)
            writeNewFile(created, installation.langFolder() + u'/' + file,
                         readResource(kLangResources + u'/' + file));
        for (const QString& file : templates)
            writeNewFile(created, installation.templateFile(file),
                         readResource(kTemplateResources + u'/' + file));

        created.ensureFolder(databaseFolder);
        // Narrowed to its owner only when this run made the folder; an existing folder keeps its
        // permissions.
        if (created.created(databaseFolder))
            QFile::setPermissions(databaseFolder,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        // Stored trimmed, as the login compares the trimmed entry and the settings window trims too.
        const QString givenPassword = request.adminPassword.trimmed();
        // A generated password is the one reported further down, since the operator has no other
        // way to learn it.
        const QString adminPassword =
            givenPassword.isEmpty() ? generatePassword(systemRandom()) : givenPassword;
        QString receptionPassword;
        QString defaultBuilding;
        DemoHotel demo;
        bool joined = false;
        {
            // Checked again, since the file may have appeared after the first check.
            if (QFileInfo::exists(databasePath))
                throw MakeError(u"%1 appeared while the installation was being made"_s.arg(databasePath));
            QString error;
            std::unique_ptr<Database> db;
            if (server) {
                db = Database::open(request.database.trimmed(), &error);
                if (!db)
                    throw MakeError(u"cannot reach the database %1: %2"_s.arg(
                        ServerAddress::display(request.database), error));
                // The password file is written only when the address carries a password, as one
                // owner-only line.
                if (!server->password.isEmpty())
                    writePrivateFile(created, databasePath, (server->passwordFileLine() + u'\n').toUtf8());
            } else {
                db = Database::createSqlite(databasePath, &error);
                // Recorded only if createSqlite left a file behind, even on failure, so undo
                // removes it.
                if (QFileInfo::exists(databasePath))
                    created.addFile(databasePath);
                // SQLite's rollback journal, should a failure leave one behind.
                created.addFile(databasePath + u"-journal"_s);
                if (!db)
                    throw MakeError(u"cannot create the database %1: %2"_s.arg(databasePath, error));
            }

            // Held from the start, so that two desks made at once on one empty server cannot both
            // find it empty.
            Transaction transaction(*db, Transaction::Lock::Now);
            db->lockSchema();
            // Another desk's installation made the hotel on this server: this one joins it.
            joined = server && schemaVersion(*db) != 0;
            // A joining desk adds no operator, because the hotel's existing operators log in. The
            // server's schema is brought up to this program's version instead.
            if (joined) {
                if (request.demo)
                    throw MakeError(
                        u"the database %1 already holds a hotel; no demo hotel is added to it"_s.arg(
                            server->stored()));
                upgradeSchema(*db);
            } else {
                createSchema(*db);
                insertBaseRows(*db);
                // The administrator gets all 14 permissions.
                std::array<bool, 14> all;
                all.fill(true);
                HotelRows::addOperator(*db, {u"1"_s, u"Administrator"_s, u"001"_s, adminPassword, all},
                                       request.passwordCost);
            }
            if (request.demo) {
                // The suite type is the default language's text, so the demo rooms match what that
                // language shows.
                demo = addDemoHotel(*db, random, suiteEntry(installation, defaultLanguage));
                defaultBuilding = u"Main"_s;
                receptionPassword = generatePassword(systemRandom());
                // Guest cards, reading cards, and the deadbolt option shown and ticked by default.
                std::array<bool, 14> reception{};
                // Columns count from 1, so 2, 5, 8 and 14 set the array's indices 1, 4, 7 and 13.
                for (int column : {2, 5, 8, 14})
                    reception[static_cast<std::size_t>(column - 1)] = true;
                HotelRows::addOperator(*db, {u"2"_s, u"Reception"_s, u"002"_s, receptionPassword, reception},
                                       request.passwordCost);
            }
            // The only commit. An exception thrown earlier never reaches it and goes to the catch
            // below, whose undo removes the files.
            transaction.commit();
        }

        // The card store's permissions are set whether or not this run made the folder. DbasePth
        // below holds the server's stored address, or stays empty for the local database.
        created.ensureFolder(installation.defaultCardStore());
        // The cards carry the hotel's keys in their trailers.
        QFile::setPermissions(installation.defaultCardStore(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Written last: a folder with a config.xml is a finished installation. It holds the card keys.
        writePrivateFile(created, installation.configFile(),
                         configDocument(languages, defaultLanguage, request.demo, defaultBuilding,
                                        server ? server->stored() : QString()));

        // The report opens with the folder and the clock's time, followed by the database address
        // when a server is used.
        report.lines.append(u"Installation made in %1 on %2."_s.arg(
            installation.home(), clock.now().toString(QString::fromLatin1(kTimestampPattern))));
        if (server)
            report.lines.append(u"Database: %1"_s.arg(server->stored()));
        // A joined desk's administrator password was never stored, so nothing is said of it. A
        // generated password is shown, a given one is not.
        if (joined)
            report.lines.append(
                u"The server already held the hotel: this desk joined it, and its operators log in here."_s);
        else if (givenPassword.isEmpty())
            report.lines.append(
                u"Operator 1 (Administrator), every permission: password %1"_s.arg(adminPassword));
        else
            report.lines.append(u"Operator 1 (Administrator), every permission: the password given"_s);
        if (request.demo) {
            report.lines.append(u"Operator 2 (Reception), guest cards and reading cards: password %1"_s.arg(
                receptionPassword));
            report.lines.append(
                u"Demo hotel: %1 buildings, %2 floors, %3 rooms, 1 room group."_s.arg(demo.buildings)
                    .arg(demo.floors)
                    .arg(demo.rooms));
        }
        // The notice is left out for a joined desk, which created no operator unless a demo was
        // asked for, and that case was refused above.
        if (!joined)
            report.lines.append(
                u"The passwords are shown only this once; operators can change them in the settings."_s);
        report.ok = true;
    } catch (const std::exception& e) {
        // Any exception, a MakeError or a database error alike, undoes every recorded path. The
        // lines are dropped, so that only the error is reported.
        created.undo();
        report.error = QString::fromUtf8(e.what());
        report.lines.clear();
    }
    return report;
}
