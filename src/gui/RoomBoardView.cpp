/*
 * Lays out and paints the room board as a scroll area. relayout turns the tile list into one
 * rectangle per tile in content coordinates, packed into rows that start again at each change of
 * group, and sets the scroll range from the content height. Painting and hit testing both
 * binary-search these rectangles, which relies on their tops never decreasing, and shift them by
 * the scroll bar value. Mouse and key handlers change the current tile through setCurrentIndex,
 * which emits currentChanged. Clicks, double clicks, Enter and context menu requests become
 * signals for the owner.
 */
#include "RoomBoardView.h"

#include "Images.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>

namespace {
// A tile is the room's picture with its name and type beside it: low, so that a small screen shows
// many floors, and as wide as the board allows, so that no band of it stays empty.
constexpr int MinTileWidth = 112;
constexpr int MaxTileWidth = 220;
constexpr int TileHeight = 48;
constexpr int ImageWidth = 40;
constexpr int Gap = 6;
constexpr int GroupGap = 12;
} // namespace

RoomBoardView::RoomBoardView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    // One arrow step on the scroll bar is half a tile, 24 pixels.
    verticalScrollBar()->setSingleStep(TileHeight / 2);
}

void RoomBoardView::setTiles(QList<Tile> tiles)
{
    m_tiles = std::move(tiles);
    // New tiles drop the current tile; currentChanged(-1) is emitted only when there was one.
    const bool hadCurrent = m_current >= 0;
    m_current = -1;
    relayout();
    viewport()->update();
    if (hadCurrent)
        Q_EMIT currentChanged(-1);
}

void RoomBoardView::setCurrentIndex(int index)
{
    // -1 clears the current tile, an index out of range is ignored, and the same index emits
    // nothing.
    if (index < -1 || index >= count() || index == m_current)
        return;
    m_current = index;
    viewport()->update();
    Q_EMIT currentChanged(index);
}

void RoomBoardView::relayout()
{
    m_rects.clear();
    m_rects.reserve(m_tiles.size());
    // A viewport narrower than one tile and its two gaps is treated as 124 pixels wide, so there
    // is always one column.
    const int width = std::max(viewport()->width(), MinTileWidth + 2 * Gap);
    // As many columns as fit, but no more than the largest floor needs: its row then fills the
    // board, and every other row lines up with it.
    int widest = 0;
    // run counts adjacent tiles of the same group; groups 1,1,1,2,2 give widest 3. A group split
    // by another one starts a new run.
    for (qsizetype i = 0, run = 0; i < m_tiles.size(); ++i) {
        run = (i > 0 && m_tiles.at(i).group == m_tiles.at(i - 1).group) ? run + 1 : 1;
        widest = std::max(widest, static_cast<int>(run));
    }
    // Worked example: width 500 gives fit (494)/(118) = 4. With widest 3, columns is 3 and
    // tileWidth is min(220, 494/3 - 6) = 158.
    const int fit = std::max(1, (width - Gap) / (MinTileWidth + Gap));
    const int columns = std::clamp(widest, 1, fit);
    const int tileWidth = std::min(MaxTileWidth, (width - Gap) / columns - Gap);
    int column = 0;
    int y = Gap;
    // previousGroup starts at the first tile's group, so the first tile opens the first row at y =
    // Gap without a group gap.
    int previousGroup = m_tiles.isEmpty() ? 0 : m_tiles.first().group;
    for (const Tile& tile : m_tiles) {
        // A new group starts a row GroupGap below; a full row inside a group starts the next row
        // only Gap below.
        if (tile.group != previousGroup) {
            column = 0;
            y += TileHeight + GroupGap;
            previousGroup = tile.group;
        } else if (column == columns) {
            column = 0;
            y += TileHeight + Gap;
        }
        m_rects.append(QRect(Gap + column * (tileWidth + Gap), y, tileWidth, TileHeight));
        ++column;
    }
    // The content ends one gap below the last row; with no tiles it is 0.
    m_contentHeight = m_tiles.isEmpty() ? 0 : y + TileHeight + Gap;
    verticalScrollBar()->setPageStep(viewport()->height());
    // Content shorter than the viewport gives range 0..0, so there is no scrolling.
    verticalScrollBar()->setRange(0, std::max(0, m_contentHeight - viewport()->height()));
}

QRect RoomBoardView::contentRect(int index) const
{
    // QList::value gives an empty QRect for an index out of range, such as -1.
    return m_rects.value(index);
}

QRect RoomBoardView::tileRect(int index) const
{
    return contentRect(index).translated(0, -verticalScrollBar()->value());
}

int RoomBoardView::indexAt(const QPoint& viewportPos) const
{
    // The viewport point is moved into content coordinates by adding the scroll offset.
    const QPoint p = viewportPos + QPoint(0, verticalScrollBar()->value());
    // Rows are laid out top to bottom, so a binary search finds the first tile that can hold p.
    const auto first = std::lower_bound(m_rects.cbegin(), m_rects.cend(), p.y(),
                                        [](const QRect& r, int y) { return r.bottom() < y; });
    // From the first rectangle that is not wholly above p, the loop scans every tile whose top is
    // not below p; a point in a gap between tiles gives -1.
    for (auto it = first; it != m_rects.cend() && it->top() <= p.y(); ++it)
        if (it->contains(p))
            return static_cast<int>(it - m_rects.cbegin());
    return -1;
}

void RoomBoardView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const int top = verticalScrollBar()->value();
    const QRect visible(0, top, viewport()->width(), viewport()->height());
    // The same binary search finds the first tile reaching into view, and the loop stops at the
    // first one starting below it, so only visible tiles are painted.
    const auto first = std::lower_bound(m_rects.cbegin(), m_rects.cend(), visible.top(),
                                        [](const QRect& r, int y) { return r.bottom() < y; });
    const QFontMetrics metrics = painter.fontMetrics();
    for (auto it = first; it != m_rects.cend() && it->top() <= visible.bottom(); ++it) {
        const int index = static_cast<int>(it - m_rects.cbegin());
        const Tile& tile = m_tiles.at(index);
        const QRect r = it->translated(0, -top);
        if (index == m_current) {
            painter.fillRect(r, palette().highlight());
            painter.setPen(palette().highlightedText().color());
        } else {
            painter.setPen(palette().text().color());
        }
        const QPixmap image = Images::roomImage(tile.imageIndex);
        // The picture is centred vertically 2 pixels from the left; the text begins ImageWidth + 4
        // pixels from the left and ends 2 pixels before the right edge.
        painter.drawPixmap(r.left() + 2, r.top() + (r.height() - image.height()) / 2, image);
        const int textLeft = r.left() + ImageWidth + 4;
        const int textWidth = r.right() - 2 - textLeft;
        // The two text lines together are centred vertically in the tile.
        const int textTop = r.top() + (r.height() - 2 * metrics.height()) / 2;
        const QRect line1(textLeft, textTop, textWidth, metrics.height());
        const QRect line2 = line1.translated(0, metrics.height());
        painter.drawText(line1, Qt::AlignLeft,
                         metrics.elidedText(tile.caption, Qt::ElideRight, line1.width()));
        painter.drawText(line2, Qt::AlignLeft,
                         metrics.elidedText(tile.subtitle, Qt::ElideRight, line2.width()));
    }
}

void RoomBoardView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The column count and tile width depend on the width, so every resize lays the board out
    // again; the current tile stays.
    relayout();
    viewport()->update();
}

void RoomBoardView::mousePressEvent(QMouseEvent* event)
{
    // Any button sets the current tile, and a press on empty space clears it; only a left press on
    // a tile emits tileClicked.
    const int index = indexAt(event->position().toPoint());
    setCurrentIndex(index);
    if (index >= 0 && event->button() == Qt::LeftButton)
        Q_EMIT tileClicked(index);
}

void RoomBoardView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int index = indexAt(event->position().toPoint());
    if (index >= 0 && event->button() == Qt::LeftButton)
        Q_EMIT tileDoubleClicked(index);
}

void RoomBoardView::contextMenuEvent(QContextMenuEvent* event)
{
    // Emitted wherever the menu is asked for, even over empty space; the owner can read
    // currentIndex.
    Q_EMIT contextMenuWanted(event->globalPos());
}

int RoomBoardView::neighbour(int key) const
{
    if (m_tiles.isEmpty())
        return -1;
    // With no current tile, any navigation key picks the first tile.
    if (m_current < 0)
        return 0;
    const int last = count() - 1;
    switch (key) {
    case Qt::Key_Left:
        // Left and right follow tile order across rows and groups, and stop at the first and last
        // tile.
        return std::max(0, m_current - 1);
    case Qt::Key_Right:
        return std::min(last, m_current + 1);
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        return last;
    case Qt::Key_Up:
    case Qt::Key_Down:
        break;
    default:
        return m_current;
    }
    // The row above or below is the nearest one with another top; in it, the tile nearest in x.
    const QRect from = m_rects.at(m_current);
    const bool down = key == Qt::Key_Down;
    int rowTop = -1;
    int best = m_current;
    for (int step = down ? 1 : -1, i = m_current + step; i >= 0 && i <= last; i += step) {
        const QRect r = m_rects.at(i);
        if (r.top() == from.top())
            continue;
        if (rowTop < 0)
            rowTop = r.top();
        if (r.top() != rowTop)
            break;
        // best == m_current makes the first tile of the target row the starting candidate.
        if (best == m_current || std::abs(r.center().x() - from.center().x()) <
                                     std::abs(m_rects.at(best).center().x() - from.center().x()))
            best = i;
    }
    return best;
}

void RoomBoardView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End: {
        const int next = neighbour(event->key());
        setCurrentIndex(next);
        if (next >= 0) {
            // Keep the current tile in view.
            const QRect r = contentRect(next);
            QScrollBar* bar = verticalScrollBar();
            // The view scrolls just enough to show the tile with one gap around it; the scroll bar
            // keeps the value inside its range.
            if (r.top() - Gap < bar->value())
                bar->setValue(r.top() - Gap);
            else if (r.bottom() + Gap > bar->value() + viewport()->height())
                bar->setValue(r.bottom() + Gap - viewport()->height());
        }
        event->accept();
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter on the current tile emits the same signal as a double click.
        if (m_current >= 0)
            Q_EMIT tileDoubleClicked(m_current);
        event->accept();
        return;
    default:
        // Other keys, such as Page Up and Page Down, keep the scroll area's own handling.
        QAbstractScrollArea::keyPressEvent(event);
    }
}
