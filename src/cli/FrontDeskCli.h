#pragma once

#include "CliArguments.h"
#include "CliMessages.h"
#include "core/settings/CardTypeNames.h"
#include "core/settings/TextKey.h"

#include <QJsonObject>
#include <QStringList>

#include <cstdio>
#include <memory>

class CardTransactions;
class Clock;
class Encoder;
class Random;
struct CardLayer;
struct DeskReport;
class ReadCard;
class TDm;
struct FunctionCardOutcome;
struct ReadOutcome;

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
    };

    // `random` draws card numbers and room ids, `secrets` the authorization code; the program passes
    // the system clock, a freshly seeded generator and systemRandom().
    FrontDeskCli(std::FILE* out, std::FILE* err, Clock& clock, Random& random, Random& secrets);
    ~FrontDeskCli();

    int run(const QStringList& arguments, const QString& defaultHome);

private:
    int execute(const QString& defaultHome);
    int initHome();
    // Starts the data module, logs the operator in and checks the permission (none when empty).
    int start(TDm& dm, const QString& permission);
    int dispatch(TDm& dm);
    // Generates the authorization code when still unset, makes the card layer and opens the encoder;
    // Success or the failure.
    int openCards(TDm& dm, CardLayer& layer);

    int guestCard(TDm& dm);
    int staffCard(TDm& dm);
    int functionCard(TDm& dm);
    int channelCard(TDm& dm);
    int reportFunctionCard(TDm& dm, const FunctionCardOutcome& outcome);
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
    int issueLog(TDm& dm);
    // The settings window's operators, permissions, settings and VIP access pages.
    int operators(TDm& dm);
    int permissions(TDm& dm);
    int settings(TDm& dm);
    int vipNames(TDm& dm);
    int openings(TDm& dm);
    // Writes the report to the files of --pdf and --xlsx, when given; Success or the failure.
    int writeReportFiles(TDm& dm, const DeskReport& report);

    // Shows the text (standard error, and the JSON document) and returns the code.
    int fail(int code, const QString& text);
    int fail(int code, TDm& dm, TextKey key);
    int usage(const QString& reason);
    void line(const QString& text) { m_lines.append(text); }
    void print(int code);

    std::FILE* m_out;
    std::FILE* m_err;
    Clock& m_clock;
    Random& m_random;
    Random& m_secrets;
    CliMessages m_messages;
    CliArguments m_args;
    bool m_json = false;
    CardTypeNames m_names;
    // Plain output (standard output), and the command's fields of the JSON document.
    QStringList m_lines;
    QJsonObject m_document;
};

class QCoreApplication;
// The application object the command line runs in: a GUI application on the platform that needs no
// display when the command paints a report (--pdf), which Qt Gui needs for its fonts; otherwise the
// plain core application, so that every other command starts as lightly as before.
std::unique_ptr<QCoreApplication> makeCliApplication(int& argc, char** argv);
