#include "FrontDeskCli.h"

#include "PasswordPrompt.h"
#include "core/card/CardTransactions.h"
#include "core/db/TDm.h"
#include "core/ops/desk/CardLayer.h"
#include "core/ops/desk/InstallationMaker.h"
#include "core/ops/operators/ApiTokens.h"
#include "core/ops/operators/Login.h"
#include "core/ops/operators/Operators.h"
#include "reports/DeskReports.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;

FrontDeskCli::FrontDeskCli(std::FILE* out, std::FILE* err, Clock& clock, Random& random, Random& secrets)
    : m_out(out), m_err(err), m_clock(clock), m_random(random), m_secrets(secrets), m_messages(err)
{}

FrontDeskCli::~FrontDeskCli() = default;

int FrontDeskCli::run(const QStringList& arguments, const QString& defaultHome)
{
    // Known before the arguments are understood, so that even wrong usage answers in JSON.
    // A host takes the JSON document whatever the words say.
    m_json = arguments.contains(u"--json"_s) || m_host.has_value();
    QString error;
    const std::optional<CliArguments> parsed = parseCliArguments(arguments, &error);
    int code = Success;
    if (!parsed) {
        code = usage(error);
    } else if (parsed->help) {
        const QByteArray text = cliUsage().toUtf8();
        std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), m_out);
        return Success;
    } else {
        m_args = *parsed;
        try {
            code = execute(defaultHome);
        } catch (const std::exception& e) {
            // What escapes an operation would end the desk with its general report; here it ends
            // the command, with the reason.
            code = fail(Unexpected, u"Application Terminate. "_s + QString::fromUtf8(e.what()));
        }
    }
    print(code);
    return code;
}

int FrontDeskCli::execute(const QString& defaultHome)
{
    if (m_args.command == u"init-home"_s)
        return initHome();
    if (m_host)
        return runOn(*m_host->dm);

    TDm dm(Installation(m_args.home.isEmpty() ? defaultHome : m_args.home), m_messages, m_clock, m_random);
    dm.useSecretRandom(m_secrets);
    return runOn(dm);
}

int FrontDeskCli::runOn(TDm& dm)
{
    try {
        return dispatch(dm);
    } catch (const DatabaseError& e) {
        return fail(DatabaseFailure,
                    withDetail(dm.text(TextKey{"Message", "MsgDbFailed"}), QString::fromUtf8(e.what())));
    } catch (const ReportError& e) {
        // A report template refused, or a report file that cannot be written.
        return fail(Refused, e.text());
    }
}

int FrontDeskCli::dispatch(TDm& dm)
{
    // The parser takes only the table's commands; a word that is none of them runs nothing.
    const CliCommand* command = cliCommand(m_args.command);
    if (!command || !command->run)
        return usage(u"unknown command "_s + m_args.command);
    return (this->*command->run)(dm);
}

int FrontDeskCli::initHome()
{
    // Never the program's own folder by default: making an installation there by mistake is worse
    // than being asked for the folder.
    if (m_args.home.isEmpty())
        return usage(u"init-home needs --home DIR"_s);
    InstallationRequest request;
    request.home = m_args.home;
    request.demo = m_args.flags.contains(u"--demo"_s);
    request.adminPassword = m_args.value(u"--admin-password"_s);
    request.database = m_args.value(u"--db"_s);
    request.passwordCost = m_passwordCost;
    const InstallationReport report = makeInstallation(request, m_clock, m_random);
    if (!report.ok)
        return fail(DatabaseFailure, report.error);
    for (const QString& text : report.lines)
        line(text);
    m_document.insert(u"lines"_s, QJsonArray::fromStringList(report.lines));
    return Success;
}

int FrontDeskCli::start(TDm& dm, const QString& permission)
{
    if (m_host) {
        m_names = CardTypeNames::read(*dm.stores().LanguageStore());
        if (!dm.session().loggedIn())
            return fail(Refused, dm, TextKey{"Message", "Msg33"});
        return permission.isEmpty() || dm.Get_permission(permission) ? Success : Refused;
    }
    const std::optional<QString> token = scriptToken();
    if (!token && m_args.operatorId.trimmed().isEmpty())
        return usage(u"--operator ID is needed"_s);
    // The data module has shown what failed: configuration, language or database.
    if (!dm.DataModuleCreate())
        return DatabaseFailure;
    m_names = CardTypeNames::read(*dm.stores().LanguageStore());

    const int loggedIn = token ? logInByToken(dm, *token) : logInByPassword(dm);
    if (loggedIn != Success)
        return loggedIn;
    // Get_permission shows Msg34 itself, as the menu does.
    if (!permission.isEmpty() && !dm.Get_permission(permission))
        return Refused;
    return Success;
}

int FrontDeskCli::logInByPassword(TDm& dm)
{
    const std::optional<QString> password = operatorPassword(dm.text(TextKey{"label", "Password"}) + u": "_s);
    if (!password)
        return usage(u"no password: set FRONTDESK_PASSWORD, or run on a terminal to be asked"_s);
    // Wrong passwords in a row make the next try wait here, as the window makes its button wait.
    const auto sleep = [](int seconds) {
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
    };
    if (attemptLogin(dm, m_args.operatorId, *password, sleep).result != LoginAttempt::Result::LoggedIn)
        return fail(Refused, dm, TextKey{"Message", "Msg33"});
    return Success;
}

int FrontDeskCli::logInByToken(TDm& dm, const QString& presented)
{
    // Who may log in, and with which token, is changed with a password: a token that leaked must not
    // make itself more tokens or an operator of its own.
    if (m_args.command == u"api-tokens"_s || m_args.command == u"operators"_s)
        return fail(Refused, m_args.command + u" needs the operator's password, not a token"_s);
    const std::optional<ApiTokens::TokenRow> token = ApiTokens::find(dm.db(), presented.trimmed());
    const std::optional<OperatorRow> holder =
        token ? Operators::find(dm.db(), token->operatorId) : std::optional<OperatorRow>();
    const QString named = m_args.operatorId.trimmed();
    if (!holder || (!named.isEmpty() && named != holder->id))
        return fail(Refused, dm, TextKey{"Message", "Msg33"});
    dm.session().CurrentStaffID = holder->id;
    dm.session().CurrentStaffName = holder->name;
    return Success;
}

int FrontDeskCli::openCards(TDm& dm, CardLayer& layer)
{
    // As the desk at start-up: a card is never written or read before the hotel has its code.
    prepareHotelCode(dm);
    if (m_host && !m_host->cardLayer)
        return fail(CardFailure, dm, TextKey{"Message", "Msg3"});
    layer = m_host ? m_host->cardLayer(dm) : openCardLayer(dm);
    if (m_adaptCardLayer)
        m_adaptCardLayer(dm, layer);
    if (!layer.cards->OpenEncoder())
        return fail(CardFailure, dm, TextKey{"Message", "Msg3"});
    // A step of a longer action names the card it began with; another card is not written.
    if (m_args.has(u"--serial"_s))
        layer.cards->expectCard(m_args.value(u"--serial"_s).trimmed());
    return Success;
}

int FrontDeskCli::fail(int code, const QString& text)
{
    m_messages.show(code == Unexpected ? u"Error"_s : u"Hint"_s,
                    code == Refused ? MessageIcon::Warning : MessageIcon::Error, text);
    return code;
}

int FrontDeskCli::fail(int code, TDm& dm, TextKey key)
{
    return fail(code, dm.text(key));
}

int FrontDeskCli::usage(const QString& reason)
{
    return fail(WrongUsage, u"frontdesk-cli: "_s + reason + u" (see frontdesk-cli --help)"_s);
}

void FrontDeskCli::write(const QByteArray& bytes)
{
    if (!m_out)
        return;
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), m_out);
}

void FrontDeskCli::line(const QString& text)
{
    line(text.toUtf8());
}

void FrontDeskCli::line(QByteArray text)
{
    if (m_json)
        return;
    text.append('\n');
    write(text);
}

namespace {
void appendMember(QByteArray& out, const QString& key, const QJsonValue& value)
{
    JsonText::appendIndent(out, 1);
    JsonText::appendString(out, key);
    out.append(": ");
    JsonText::appendValue(out, value, 1);
}
} // namespace

void FrontDeskCli::beginList(const char* key)
{
    if (!m_json)
        return;
    if (!m_out) {
        // A host (the key server) takes the whole document at the end, list included.
        m_collectedKey = QString::fromLatin1(key);
        m_collected = QJsonArray();
        return;
    }
    QByteArray head("{\n");
    appendMember(head, u"command"_s, m_args.command);
    for (auto it = m_document.constBegin(); it != m_document.constEnd(); ++it) {
        head.append(",\n");
        appendMember(head, it.key(), it.value());
    }
    head.append(",\n");
    JsonText::appendIndent(head, 1);
    head.append('"').append(key).append("\": [\n");
    write(head);
    m_document = QJsonObject();
    m_listing = true;
}

void FrontDeskCli::listItem(const JsonText::Object& item)
{
    if (!m_json)
        return;
    if (!m_out) {
        m_collected.append(QJsonDocument::fromJson(item.finish()).object());
        return;
    }
    // One buffer for every item of a listing: its room stays from one row to the next.
    m_itemText.resize(0);
    if (!m_firstItem)
        m_itemText.append(",\n");
    m_firstItem = false;
    JsonText::appendIndent(m_itemText, 2);
    item.finishInto(m_itemText);
    write(m_itemText);
}

void FrontDeskCli::print(int code)
{
    if (!m_out)
        return; // a host reads document() instead
    if (!m_json) {
        std::fflush(m_out);
        return;
    }
    QJsonObject document = m_document;
    document.insert(u"ok"_s, code == Success);
    document.insert(u"exitCode"_s, code);
    document.insert(u"messages"_s, QJsonArray::fromStringList(m_messages.texts()));
    QByteArray output;
    if (m_listing) {
        // The array begun by beginList, then what the command added after it.
        if (!m_firstItem)
            output.append('\n');
        JsonText::appendIndent(output, 1);
        output.append(']');
        for (auto it = document.constBegin(); it != document.constEnd(); ++it) {
            output.append(",\n");
            appendMember(output, it.key(), it.value());
        }
        output.append("\n}\n");
    } else {
        document.insert(u"command"_s, m_args.command);
        output = QJsonDocument(document).toJson(QJsonDocument::Indented);
    }
    write(output);
    std::fflush(m_out);
}

QJsonObject FrontDeskCli::document(int code) const
{
    QJsonObject document = m_document;
    if (!m_collectedKey.isEmpty())
        document.insert(m_collectedKey, m_collected);
    document.insert(u"command"_s, m_args.command);
    document.insert(u"ok"_s, code == Success);
    document.insert(u"exitCode"_s, code);
    document.insert(u"messages"_s, QJsonArray::fromStringList(m_messages.texts()));
    return document;
}

std::unique_ptr<QCoreApplication> makeCliApplication(int& argc, char** argv)
{
    bool paints = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray word(argv[i]);
        if (word == "--pdf" || word.startsWith("--pdf="))
            paints = true;
    }
    if (!paints)
        return std::make_unique<QCoreApplication>(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}
