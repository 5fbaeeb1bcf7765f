#pragma once

#include <QString>

#include <memory>

class CardTransactions;
class Encoder;
class TDm;

// The card encoder and the card transactions over it, as one run (the desk) or one command uses them.
struct CardLayer
{
    CardLayer();
    CardLayer(CardLayer&&) noexcept;
    CardLayer& operator=(CardLayer&& other) noexcept;
    // Closes the encoder when it is open.
    ~CardLayer();

    std::unique_ptr<Encoder> encoder;
    std::unique_ptr<CardTransactions> cards;
};

// The card layer the installation describes: the encoder backend from config.xml, the card keys from
// config.xml, the hotel's authorization code from the database. The encoder is not opened yet.
CardLayer openCardLayer(TDm& dm);

// A start-up step before any card is written or read: an installation whose authorization code is
// still unset gets one (the only write of the step); returns the code in force.
QString prepareHotelCode(TDm& dm);
