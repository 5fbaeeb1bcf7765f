#pragma once

#include "CliArguments.h"
#include "CliMessages.h"
#include "JsonText.h"
#include "core/db/PasswordHash.h"
#include "core/ops/records/CardWriteOutcome.h"
#include "core/settings/CardTypeNames.h"
#include "core/settings/TextKey.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

class CardTransactions;
class Clock;
class Database;
class Encoder;
class Random;
struct CardLayer;
struct DayOptions;
struct DeskReport;
class ReadCard;
class TDm;
struct FunctionCardOutcome;
struct ReadOutcome;

// A program that keeps the installation open between commands (the key server): its data module is
// started and its session holds the operator the command runs for; it makes the card layer of the
// encoder the command is to use, not yet open.
struct CliHost
{
    TDm* dm = nullptr;
    std::function<CardLayer(TDm&)> cardLayer;
};

// The command line over the windows' operations: the same installation, start-up, login,
// permissions, card layer and messages, without a display and without the single-instance guard,
// so that a script can run it while the desk is open.
class FrontDeskCli
{
public:
    enum ExitCode
    {
        Success = 0,
        Unexpected = 1, // an error nobody foresaw; the desk would end with "Application Terminate."
        WrongUsage = 2,
        Refused = 3,     // login, permission, or a check that shows a message
        CardFailure = 4, // no card, a card not of this system or of another hotel, a failed read or write,
                         // no encoder
        DatabaseFailure = 5, // also an installation that cannot be opened
        PartlyWritten = 6,   // the card is written and recorded, a part asked for is not (elevator floors)
    };

    // `random` draws card numbers and room ids, `secrets` the authorization code; the program passes
    // the system clock, a freshly seeded generator and systemRandom().
    FrontDeskCli(std::FILE* out, std::FILE* err, Clock& clock, Random& random, Random& secrets);
    ~FrontDeskCli();

    int run(const QStringList& arguments, const QString& defaultHome);

    // Runs the next commands on the host's data module and card layer, without login (the host has
    // checked who asks); the permission is checked as always.
    void useHost(CliHost host) { m_host = std::move(host); }
    // The cost of the password hashes the next commands make (init-home, operators add and edit):
    // Interactive unless a test's build lowers it.
    void hashPasswordsAt(PasswordCost cost) { m_passwordCost = cost; }
    // A test build's seam: runs on every card layer a command opens, before its encoder is opened
    // (a test's build wraps the encoder to stop the process at a chosen call).
    void adaptCardLayers(std::function<void(TDm&, CardLayer&)> adapt) { m_adaptCardLayer = std::move(adapt); }
    Messages& messages() { return m_messages; }
    // The JSON document of a command that ended with `code`, as --json prints it.
    QJsonObject document(int code) const;

private:
    friend const QList<CliCommand>& cliCommands();

    int execute(const QString& defaultHome);
    // The command on a started data module; database and report failures end it with their text.
    int runOn(TDm& dm);
    int initHome();
    // Starts the data module, logs the operator in and checks the permission (none when empty).
    int start(TDm& dm, const QString& permission);
    // The operator of --operator with the password of FRONTDESK_PASSWORD or typed; or, with
    // FRONTDESK_TOKEN set, the operator of that key-server token in force (a script's way in: no
    // password kept in its files, and no password hash at every run). Success or the failure.
    int logInByPassword(TDm& dm);
    int logInByToken(TDm& dm, const QString& presented);
    int dispatch(TDm& dm);
    // Generates the authorization code when still unset, makes the card layer and opens the encoder;
    // Success or the failure.
    int openCards(TDm& dm, CardLayer& layer);

    int guestCard(TDm& dm);
    int staffCard(TDm& dm);
    int functionCard(TDm& dm);
    int channelCard(TDm& dm);
    int reportFunctionCard(TDm& dm, const FunctionCardOutcome& outcome);
    // A card write's message, card number and exit code; `failure` is the card kind's reading of it.
    int reportCardWrite(TDm& dm, const CardWriteOutcome& outcome,
                        std::optional<CardWriteOutcome::Failure> failure);
    int readCard(TDm& dm);
    int clearCard(TDm& dm);
    // A read that failed or was refused ends the command; `list` puts the card's lines in the output,
    // and a listing that breaks off ends it too.
    int reportRead(TDm& dm, const ReadCard& reader, const ReadOutcome& outcome, bool list);
    int collectRecords(TDm& dm);
    int rooms(TDm& dm);
    // The hotel's structure (StructureCommands.cpp): rooms add|delete, room-types, groups.
    int addRooms(TDm& dm);
    int deleteRooms(TDm& dm);
    int roomTypes(TDm& dm);
    int groups(TDm& dm);
    // A group as named on the command line: the stored name, or the stored name whose base it is.
    QString storedGroupName(TDm& dm, const QString& building, const QString& name);
    int blacklist(TDm& dm);
    int cardRegister(TDm& dm);
    // Which cards in circulation open a room's door (DoorCommands.cpp).
    int whoCanOpen(TDm& dm);
    int issueLog(TDm& dm);
    // The settings window's operators, permissions, settings and VIP access pages.
    int operators(TDm& dm);
    int permissions(TDm& dm);
    int settings(TDm& dm);
    int vipNames(TDm& dm);
    // Moves the hotel's SQLite database to a server (MigrateCommand.cpp).
    int migrate(TDm& dm);
    int openings(TDm& dm);
    // The key server's tokens (ApiTokenCommands.cpp).
    int apiTokens(TDm& dm);
    int alerts(TDm& dm);
    // --from and --to of a listing; Success or wrong usage.
    int readDays(DayOptions& days);
    // Writes the report to the files of --pdf and --xlsx, when given; Success or the failure.
    int writeReportFiles(TDm& dm, const DeskReport& report);

    // Shows the text (standard error, and the JSON document) and returns the code.
    int fail(int code, const QString& text);
    int fail(int code, TDm& dm, TextKey key);
    int usage(const QString& reason);
    // Plain output goes out line by line as the command makes it.
    void line(const QString& text);
    void line(QByteArray text);
    void readEachPageOnce(const Database& db) const;
    // A listing's array in the JSON document, written element by element as the rows come: the
    // document's fields so far go out first, those inserted later after the array, so that memory
    // stays the same whatever the row count.
    void beginList(const char* key);
    void listItem(const JsonText::Object& item);
    void print(int code);
    void write(const QByteArray& bytes);

    std::FILE* m_out;
    QByteArray m_itemText; // listItem's
    std::FILE* m_err;
    Clock& m_clock;
    Random& m_random;
    Random& m_secrets;
    CliMessages m_messages;
    CliArguments m_args;
    bool m_json = false;
    CardTypeNames m_names;
    // The command's fields of the JSON document not yet written.
    QJsonObject m_document;
    std::optional<CliHost> m_host;
    std::function<void(TDm&, CardLayer&)> m_adaptCardLayer;
    PasswordCost m_passwordCost = PasswordCost::Interactive;
    bool m_listing = false;
    bool m_firstItem = true;
    // The list of a listing run for a host, which has no output stream to write it to.
    QString m_collectedKey;
    QJsonArray m_collected;
};

class QCoreApplication;
// The application object the command line runs in: a GUI application on the platform that needs no
// display when the command paints a report (--pdf), which Qt Gui needs for its fonts; otherwise the
// plain core application, so that every other command starts as lightly as before.
std::unique_ptr<QCoreApplication> makeCliApplication(int& argc, char** argv);
