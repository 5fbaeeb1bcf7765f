/*
 * Builds and tears down the card layer. openCardLayer makes the encoder from the stores, then the
 * card transactions over it with the hotel's authorization code and the configured card keys.
 * Destruction or move assignment closes the encoder through the transactions when their handle is
 * positive.
 */
#include "core/ops/desk/CardLayer.h"

#include "core/card/CardTransactions.h"
#include "core/db/TDm.h"
#include "core/encoder/EncoderFactory.h"

CardLayer::CardLayer() = default;
// The defaulted move leaves the source's cards null, so the moved-from layer's destructor closes
// nothing.
CardLayer::CardLayer(CardLayer&&) noexcept = default;

namespace {
void close(CardLayer& layer)
{
    // A null cards pointer or a handle of zero or below means there is nothing open to close.
    if (layer.cards && layer.cards->handle() > 0)
        layer.cards->CloseEncoder();
}
} // namespace

CardLayer& CardLayer::operator=(CardLayer&& other) noexcept
{
    if (this != &other) {
        // The layer being overwritten closes its own encoder before it takes the other's.
        close(*this);
        // The transactions go before the encoder they work on.
        cards = std::move(other.cards);
        encoder = std::move(other.encoder);
    }
    return *this;
}

CardLayer::~CardLayer()
{
    close(*this);
}

CardLayer openCardLayer(TDm& dm)
{
    CardLayer layer;
    layer.encoder = makeEncoder(dm.stores());
    layer.cards = std::make_unique<CardTransactions>(*layer.encoder, dm.GetAuthCard_Code(),
                                                     CardKeys::fromConfig(dm.stores()));
    return layer;
}

QString prepareHotelCode(TDm& dm)
{
    // Whatever SetAuthCard_Code decides, the code returned is the one GetAuthCard_Code reports
    // afterwards.
    dm.SetAuthCard_Code();
    return dm.GetAuthCard_Code();
}
