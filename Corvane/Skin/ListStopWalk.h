#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

// The keys' way through a ListView whose rows each hold several stops (buttons, check boxes)
// and exist only while in view. Qt's Tab order knows only the rows that exist, so it would
// leave the rows after the last one built; this walks them through the model instead:
// - Tab from a row's last stop goes to the next row's first stop, Shift+Tab from a row's
//   first stop to the previous row's last one, each row brought into view first; Tab out of
//   the last row and Shift+Tab out of the first go on as before (the footer, the header).
// - Tab on the way into the rows (from the header, or from before the list) starts at the
//   first row, Shift+Tab on the way in (from the footer, or from after the list) at the last.
// - Down and Up walk the rows' stops as Tab and Shift+Tab do, and stay at the first and the
//   last stop; Home and End go to the first stop of the first and of the last row.
// Stops inside a row keep Qt's order. The keys are taken before the focused control sees them,
// only while the focus lies inside `view` or Tab would take it there. The row holding the keys
// is made the view's current row.
//
//   ListStopWalk { view: list; onWalking: list.keepsTop = false }
class ListStopWalk : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged)

public:
    // Where an item lies with respect to the view.
    struct Place
    {
        enum Part { Outside, Header, Row, Footer };
        Part part = Outside;
        // The row's index in the model, for Row.
        int row = -1;
        bool operator==(const Place &) const = default;
    };

    // What a key does: nothing of ours (Pass: the event goes on as if we were not there),
    // nothing at all (Stay: the event is taken), the focus to Qt's next stop in the key's
    // direction (Neighbour), or to the first or the last stop of the row `row` (Row).
    struct Step
    {
        enum Kind { Pass, Stay, Neighbour, Row };
        Kind kind = Pass;
        int row = -1;
        bool lastStop = false;
        bool operator==(const Step &) const = default;
    };

    explicit ListStopWalk(QObject *parent = nullptr);

    QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view);

    // The rule: what `key` with `modifiers` does with the focus at `from`, where `next` is the
    // place of the stop that Qt's order gives in the key's direction (Tab or Down: forward;
    // Shift+Tab or Up: backward), over a model of `count` rows.
    static Step step(int key, Qt::KeyboardModifiers modifiers, Place from, Place next, int count);

signals:
    void viewChanged();
    // Right before the walk moves the view to bring a row into view (or makes the row that took
    // the keys current, which the view shows whole where it can).
    void walking();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow();
    // The row holding the keys is the view's current one, which the view keeps built however
    // its rows move and settle (a row it no longer shows would otherwise take the keys away
    // with it).
    void followFocus();
    void makeCurrent(int row);
    bool handle(int key, Qt::KeyboardModifiers modifiers);
    Place placeOf(QQuickItem *item) const;
    // The first or the last stop inside a row's item, or null when it has none.
    static QQuickItem *stopIn(QQuickItem *rowItem, bool last);

    QPointer<QQuickItem> m_view;
    QPointer<QQuickWindow> m_window;
};
