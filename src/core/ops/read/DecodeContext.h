#pragma once

#include "core/card/Decoded.h"
#include "core/ops/read/CardDecoder.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>

// The working parts shared by the decoders of the card kinds (CardDecoder.cpp and Decode*.cpp).
// Nothing outside the decoder uses this header.

// A value the card cannot hold. The conversions below throw it, and only CardDecoder::decode catches
// it: the listing ends with an error line naming the field and what the card holds there.
struct Undecodable
{
    QString caption; // the field being listed, in the operator's language
    QString digits;  // what the card holds there
    QString reason;  // in the developer's words
};

class DecodeContext
{
public:
    DecodeContext(TDm& dm, CardTransactions& cards, const QString& readText, CardListing& listing);

    TDm& dm() const { return m_dm; }
    CardTransactions& cards() const { return m_cards; }
    CardListing& listing() const { return m_listing; }
    QString text(TextKey key) const;

    // Card position p as the read text holds it: two characters, fewer past its end.
    QString pos(int p) const;
    // Positions first to last joined.
    QString positions(int first, int last) const;

    void add(const QString& line);
    // caption + ":" + value.
    void field(TextKey caption, const QString& value);
    // "    > " + text.
    void sub(const QString& text);
    // The card number line (caption lb19) of the positions first to first + 2, followed by `suffix`;
    // the number becomes the listing's card number.
    void cardNumber(int first, const QString& suffix = {});
    // "(" + the deadbolt option (pos 40 "01") + "," + always open (pos 31 "01") + ")", or empty.
    QString optionSuffix() const;

    // Conversions; each ends the listing (throws Undecodable) when the card does not hold what the
    // field needs. `caption` names the field in the error line.
    template <typename T> T need(const Decoded<T>& value, const QString& caption, const QString& digits) const
    {
        if (!value)
            throw Undecodable{caption, digits, value.reason()};
        return *value;
    }
    // The value of a BCD pair ("59" is 59).
    int decimal(const QString& pair, const QString& caption) const;
    // The value of hexadecimal digits ("1E" is 30).
    std::uint64_t hexValue(const QString& digits, const QString& caption) const;
    // Eight bits of one position, most significant first.
    QString bits(const QString& pair, const QString& caption) const;
    // DecodeDateTime and DecodeDate of the codecs.
    QString dateTime(const QString& digits, bool add100Days, const QString& caption) const;
    QString date(const QString& digits, bool add100Days, const QString& caption) const;
    // "HH:mm" of the BCD hour and minute positions.
    QString timeOfDay(int hourPosition, int minutePosition, const QString& caption) const;
    // "yyyy/MM/dd" of BCD day, month and two-digit year positions.
    QString shortDate(int dayPosition, int monthPosition, int yearPosition, const QString& caption) const;
    // "HH:mm:ss" of BCD hour, minute and second positions.
    QString longTime(int hourPosition, int minutePosition, int secondPosition, const QString& caption) const;

    // The issue time of lock setting and channel cards: date (lb34) and time (lb35) lines.
    void issueTime();
    // The VIP access block (GroupBox1) of the options at position p.
    void options(int p);
    // The lost card's number (CheckBox9, positions 12-14) when position 4 is "01".
    void lostCardNumber();

    // Names of addresses read from the card; empty when the hotel has no such building, floor, room.
    QString building(const QString& hexAddress) const;
    QString floor(const QString& building, const QString& hexAddress) const;
    QString rooms(const QString& building, const QString& floor, const QString& addresses) const;

    // Raw encoder steps of the channel and version cards: request, card, the main key loaded for the
    // sector and authentication, each of which must succeed.
    bool openSectorWithMainKey(int sector) const;
    // A block of the selected card as 32 upper-case hexadecimal digits; false when the encoder
    // refuses it or answers anything else.
    bool readBlock(int block, QString* digits) const;
    void warn(TextKey message);

private:
    // A card lists the same captions and the same addresses many times (a version card up to 255
    // records); within one listing neither the language nor the hotel changes, so each text and each
    // name is looked up once.
    QString remembered(const QString& key, const std::function<QString()>& lookUp) const;

    TDm& m_dm;
    CardTransactions& m_cards;
    const QString& m_readText;
    CardListing& m_listing;
    mutable QHash<const char*, QHash<const char*, QString>> m_texts;
    mutable QHash<QString, QString> m_names;
};

// The decoders of the card kinds, by card type code.
void decodeGuestCard(DecodeContext& c);       // 0D
void decodeStaffCard(DecodeContext& c);       // 0E
void decodeMasterCard(DecodeContext& c);      // 0C
void decodeLockSettingCard(DecodeContext& c); // 0A
void decodeClockCard(DecodeContext& c);       // 0B
void decodeTimeBlockCard(DecodeContext& c);   // 77
void decodeVersionCard(DecodeContext& c);     // A3
void decodeChannelCard(DecodeContext& c);     // 84
