#pragma once

#include <QIcon>
#include <QPixmap>

// The program's pictures, drawn at run time so that no image files need shipping.
namespace Images {
// Status bar, 20 x 20: 1 encoder connected, 2 not connected, 4 card written, 5 write failed; any other
// index is no picture.
QPixmap statusImage(int index);
// Room board: 0 vacant, 1 occupied, 2 any other state.
QPixmap roomImage(int index);
QIcon menuIcon(const QString& itemName);
QPixmap logo(const QSize& size);
} // namespace Images
