#pragma once

#include "DeskFixture.h"
#include "RegisterRows.h"
#include "core/encoder/VirtualCardStore.h"
#include "core/ops/desk/CardLayer.h"
#include "gui/Modal.h"
#include "gui/QtTranslation.h"

// A data module opened on a fresh installation, with recorded messages, as the program has it after
// start-up and before login, and the program's card layer on the virtual encoder.
class WindowFixture : public DeskFixture
{
protected:
    // With `demo`, the installation holds the demo hotel.
    explicit WindowFixture(bool demo = false) : DeskFixture(demo, 1) {}

    // A language picked in a window installs Qt's translation for the whole process.
    void TearDown() override
    {
        Modal::setHook({});
        QtTranslation::clear();
    }

    // The desk's start-up step before any card is written: the hotel's code, on the card layer.
    void prepareCardLayer() { cards.setHotelCode(prepareHotelCode(*dm)); }

    VirtualCardStore cardStore{installation.path(QStringLiteral("cards"))};
};
