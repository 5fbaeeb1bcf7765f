#include "core/ops/staff/AuthorizationCard.h"

#include "core/Clock.h"
#include "core/card/CardTransactions.h"
#include "core/card/DirectBlocks.h"
#include "core/card/FunctionCardLayout.h"
#include "core/db/Database.h"
#include "core/db/TDm.h"

#include <optional>

using namespace Qt::StringLiterals;
namespace Layout = FunctionCardLayout::Authorization;

namespace {
using Status = FunctionCardOutcome::Status;
const QString Ok = u"0"_s;
constexpr std::uint16_t BeepDuration = 15;
constexpr int MainSector = 13;
constexpr int BackupSector = 12;
} // namespace

AuthorizationCard::AuthorizationCard(TDm& dm, CardTransactions& cards) : m_dm(dm), m_cards(cards) {}

QString AuthorizationCard::blockText(const QString& code)
{
    return u"AA"_s + code + u"BB"_s + QString(22, u'0');
}

FunctionCardOutcome AuthorizationCard::write(const QString& code, const QString& typeName,
                                             const QString& operatorName)
{
    const QString trimmed = code.trimmed().toUpper();
    if (!usableHotelCode(trimmed))
        return FunctionCardOutcome::noHotelCode();

    FunctionCardOutcome out;
    out.issueResult = true;
    out.icon = MessageIcon::Information;
    const auto failed = [&out](const QString& step) {
        out.status = Status::WriteFailed;
        out.message = TextKey{"Message", "Msg31"};
        out.result = step;
        out.detail = step.startsWith(u'(') ? step : QString();
        return out;
    };
    const QString text = blockText(trimmed);
    // The log row is made, with the database's write lock taken, before the card is touched, and
    // committed once both blocks are written: a database that cannot take it leaves the card as it
    // was, and a card not written completely is never logged.
    const QString number = u"000000"_s;
    // One session for both blocks: a card swapped in between gets no write. The encoder is taken
    // before the database, as every card operation does.
    CardSession session(m_cards);
    if (m_cards.encoderBusy())
        return FunctionCardOutcome::refusal(Status::Refused, TextKey{"Message", "MsgEncoderBusy"});
    std::optional<Transaction> transaction;
    try {
        transaction.emplace(m_dm.db(), Transaction::Lock::Now);
        m_dm.InsertIssCardRec(typeName, QString(), number, m_dm.clock().now(), QDateTime(), QDateTime(),
                              QString(), QString(), operatorName);
    } catch (const DatabaseError& e) {
        return FunctionCardOutcome::lockFailure(e);
    }
    bool written = true;
    if (const QString step = stepText(m_cards.OpenSectorMainKey(MainSector)); step != Ok)
        return failed(step);
    written &= DirectBlocks::writeBlock(m_cards, Layout::MainBlock, text);
    if (const QString step = stepText(m_cards.OpenSectorBackupKey(BackupSector)); step != Ok)
        return failed(step);
    // A card written before has its backup copy locked against writing.
    if (!m_cards.SetBackupTrailer(BackupTrailer::Open))
        return failed(u"1"_s);
    written &= DirectBlocks::writeBlock(m_cards, Layout::BackupBlock, text);
    if (!written)
        return failed(u"dc_write_hex"_s);

    m_cards.EncoderBeep(BeepDuration);
    out.cardWritten = true;
    out.result = Ok;
    out.cardNumber = number;
    try {
        transaction->commit();
    } catch (const DatabaseError& e) {
        out.notRecorded(e);
        return out;
    }
    out.status = Status::Written;
    out.message = TextKey{"Message", "Msg30"};
    return out;
}
