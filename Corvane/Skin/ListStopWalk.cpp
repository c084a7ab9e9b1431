/*
 * Catches key presses on the view's window before the focused item gets them and moves the focus
 * between list rows by index. eventFilter() hands the key to handle(), which has placeOf()
 * classify the focused item and Qt's next stop, lets the static step() choose a move from those
 * places and the row count, and then carries it out. setView() and watchWindow() keep the filter
 * and the focus connection on the window the view is in. followFocus() brings the view's current
 * index into line with the focus, whichever way the focus moved.
 */
#include "Skin/ListStopWalk.h"

#include <QKeyEvent>
#include <QMetaEnum>
#include <QQuickWindow>

namespace {
// Climbs the visual parents. An item counts as inside itself, and a null item is inside nothing.
bool inside(const QQuickItem *item, const QQuickItem *container)
{
    for (const QQuickItem *at = item; at; at = at->parentItem()) {
        if (at == container)
            return true;
    }
    return false;
}

// Reads through the property system because the view is known here as a plain QQuickItem. The
// result is null when the property is missing or holds no item.
QQuickItem *itemProperty(const QQuickItem *object, const char *name)
{
    return object->property(name).value<QQuickItem *>();
}
} // namespace

ListStopWalk::ListStopWalk(QObject *parent) : QObject(parent) { }

void ListStopWalk::setView(QQuickItem *view)
{
    if (m_view == view)
        return;
    // This has to come before m_view is overwritten, or the old view's windowChanged would go on
    // calling watchWindow().
    if (m_view)
        disconnect(m_view, nullptr, this, nullptr);
    m_view = view;
    if (m_view)
        connect(m_view, &QQuickItem::windowChanged, this, &ListStopWalk::watchWindow);
    // Called directly as well, since a view that is already in a window need not emit
    // windowChanged again.
    watchWindow();
    emit viewChanged();
}

void ListStopWalk::watchWindow()
{
    QQuickWindow *window = m_view ? m_view->window() : nullptr;
    if (m_window == window)
        return;
    // Both the filter and the connection are taken off the old window. Otherwise focus changes
    // there would still call followFocus().
    if (m_window) {
        m_window->removeEventFilter(this);
        disconnect(m_window, nullptr, this, nullptr);
    }
    m_window = window;
    if (m_window) {
        m_window->installEventFilter(this);
        connect(m_window, &QQuickWindow::activeFocusItemChanged, this, &ListStopWalk::followFocus);
    }
}

void ListStopWalk::followFocus()
{
    const Place place = placeOf(m_window ? m_window->activeFocusItem() : nullptr);
    // placeOf() gives Row only when there is a view, so m_view is not null on the right of the &&.
    // The comparison keeps walking() from being emitted when the row is already current.
    if (place.part == Place::Row && m_view->property("currentIndex").toInt() != place.row)
        makeCurrent(place.row);
}

void ListStopWalk::makeCurrent(int row)
{
    emit walking();
    m_view->setProperty("currentIndex", row);
}

bool ListStopWalk::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (handle(key->key(), key->modifiers())) {
            event->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

ListStopWalk::Step ListStopWalk::step(int key, Qt::KeyboardModifiers modifiers, Place from, Place next, int count)
{
    // Arrow keys on the keypad carry KeypadModifier, which is dropped so that they count as plain
    // arrows.
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    const bool inRows = from.part == Place::Row && count > 0;
    const bool sameRow = next.part == Place::Row && next.row == from.row;

    // Tab as Qt takes it: Backtab or Shift+Tab back, Tab forward, never with Control or Alt.
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !(held & (Qt::ControlModifier | Qt::AltModifier))) {
        const bool forward = key == Qt::Key_Tab && !(held & Qt::ShiftModifier);
        if (count <= 0)
            return {};
        if (from.part == Place::Row) {
            // With 10 rows, Tab in row 3 gives the first stop of row 4 and Shift+Tab the last stop
            // of row 2. In row 9, Tab gives 10, which is out of range, so the key passes and Qt
            // leaves the rows.
            const int to = from.row + (forward ? 1 : -1);
            if (sameRow || to < 0 || to >= count)
                return {};
            return {Step::Row, to, !forward};
        }
        // On the way into the rows, wherever Qt's order would land for want of built rows.
        const bool entering =
            forward ? (from.part == Place::Header && next.part != Place::Header)
                          || (from.part == Place::Outside && (next.part == Place::Row || next.part == Place::Footer))
                    : (from.part == Place::Footer && next.part != Place::Footer)
                          || (from.part == Place::Outside && (next.part == Place::Row || next.part == Place::Header));
        if (!entering)
            return {};
        // With 5 rows, Tab enters at row 0 on its first stop and Shift+Tab at row 4 on its last.
        return {Step::Row, forward ? 0 : count - 1, !forward};
    }
    if ((key == Qt::Key_Down || key == Qt::Key_Up) && held == Qt::NoModifier && inRows) {
        const bool forward = key == Qt::Key_Down;
        if (sameRow)
            return {Step::Neighbour};
        const int to = from.row + (forward ? 1 : -1);
        // Unlike Tab, an arrow at either end is taken without moving, so it does not reach the
        // focused control.
        if (to < 0 || to >= count)
            return {Step::Stay};
        return {Step::Row, to, !forward};
    }
    // lastStop is false for both keys, so End lands on the first stop of the last row.
    if ((key == Qt::Key_Home || key == Qt::Key_End) && held == Qt::NoModifier && inRows)
        return {Step::Row, key == Qt::Key_Home ? 0 : count - 1, false};
    return {};
}

bool ListStopWalk::handle(int key, Qt::KeyboardModifiers modifiers)
{
    // Tested first, so ordinary typing costs no focus chain or property lookups.
    if (key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_Home
        && key != Qt::Key_End)
        return false;
    QQuickItem *focus = m_window ? m_window->activeFocusItem() : nullptr;
    if (!m_view || !focus || !m_view->isVisible() || !m_view->isEnabled())
        return false;
    // Home and End count as forward merely to settle the focus reason. step() picks their row
    // without looking at the neighbouring stop.
    const bool forward = key == Qt::Key_Down || (key == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier))
                         || key == Qt::Key_Home || key == Qt::Key_End;
    QQuickItem *next = focus->nextItemInFocusChain(forward);
    const Qt::FocusReason reason = forward ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    const Step chosen = step(key, modifiers, placeOf(focus), placeOf(next), m_view->property("count").toInt());
    switch (chosen.kind) {
    case Step::Pass:
        return false;
    case Step::Stay:
        return true;
    case Step::Neighbour:
        // Neighbour is chosen only when `next` was found in a row, so it cannot be null here.
        next->forceActiveFocus(reason);
        return true;
    case Step::Row:
        break;
    }
    // Brought into view, which builds it, the row takes the keys.
    makeCurrent(chosen.row);
    // The mode's number is looked up by name in the view's own meta-object, since no list view
    // type is included here.
    const QMetaObject *type = m_view->metaObject();
    const QMetaEnum modes = type->enumerator(type->indexOfEnumerator("PositionMode"));
    QMetaObject::invokeMethod(m_view, "positionViewAtIndex", Q_ARG(int, chosen.row),
                              Q_ARG(int, modes.keyToValue("Contain")));
    // Stays null if the call fails or the view has no item for the row, which stopIn() accepts.
    QQuickItem *rowItem = nullptr;
    QMetaObject::invokeMethod(m_view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, rowItem), Q_ARG(int, chosen.row));
    QQuickItem *stop = stopIn(rowItem, chosen.lastStop);
    if (!stop)
        return false;
    stop->forceActiveFocus(reason);
    return true;
}

ListStopWalk::Place ListStopWalk::placeOf(QQuickItem *item) const
{
    const QQuickItem *content = m_view ? itemProperty(m_view, "contentItem") : nullptr;
    if (!content)
        return {};
    // Climbs until it reaches a direct child of the content item. A button deep in a row thus
    // leads to the row's own item, which can be compared with the header, the footer and the
    // current item.
    for (QQuickItem *at = item; at; at = at->parentItem()) {
        if (at->parentItem() != content)
            continue;
        if (at == itemProperty(m_view, "headerItem"))
            return {Place::Header};
        if (at == itemProperty(m_view, "footerItem"))
            return {Place::Footer};
        // The current row stays built out of view, where the view no longer looks for rows.
        if (at == itemProperty(m_view, "currentItem"))
            return {Place::Row, m_view->property("currentIndex").toInt()};
        // `at` is a child of the content item, so its position is already in the content
        // coordinates that indexAt() expects. The middle keeps clear of the edges shared with
        // neighbouring rows.
        const QPointF middle = at->position() + QPointF(at->width() / 2, at->height() / 2);
        int row = -1;
        QMetaObject::invokeMethod(m_view, "indexAt", Q_RETURN_ARG(int, row), Q_ARG(qreal, middle.x()),
                                  Q_ARG(qreal, middle.y()));
        return row >= 0 ? Place{Place::Row, row} : Place{};
    }
    return {};
}

QQuickItem *ListStopWalk::stopIn(QQuickItem *rowItem, bool last)
{
    // Asking the chain from the row's own item gives the first stop in it. An answer outside the
    // row, or the row itself, means that it holds none.
    QQuickItem *first = rowItem ? rowItem->nextItemInFocusChain(true) : nullptr;
    if (!first || first == rowItem || !inside(first, rowItem))
        return nullptr;
    QQuickItem *stop = first;
    // Goes forward until the chain leaves the row. With stops A, B and C this ends at C, while
    // without `last` A is returned at once. The test against `first` ends the loop if the chain
    // comes round again.
    while (last) {
        QQuickItem *after = stop->nextItemInFocusChain(true);
        if (!after || after == first || !inside(after, rowItem))
            break;
        stop = after;
    }
    return stop;
}
