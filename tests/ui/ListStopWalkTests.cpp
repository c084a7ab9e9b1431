/*
 * Checks ListStopWalk::step, which turns a key, its modifiers, the place the focus is in, the
 * place Qt would go next and the number of rows into the step to take. The tests hand it plain
 * values and compare the returned Step, so they need no window, focus or event loop. One table
 * covers a list of five rows; a second test covers the limits of no rows and of a single one. The
 * small helpers build the places and expected steps so that a case reads as one line.
 */
#include "Skin/ListStopWalk.h"

#include <gtest/gtest.h>

#include <ostream>

// Writes a step in words for GoogleTest's failure messages: toLast(4) comes out as "Row 4 last
// stop", pass() as "Pass".
void PrintTo(const ListStopWalk::Step &step, std::ostream *out)
{
    // Indexed by the value of the kind, so the names must stand in the order in which Step
    // declares its kinds. A kind added there needs a name here, or the lookup reads past the
    // array.
    const char *kinds[] = {"Pass", "Stay", "Neighbour", "Row"};
    *out << kinds[step.kind];
    // The row and the stop are printed for this kind alone; the other expected steps are built
    // without them.
    if (step.kind == ListStopWalk::Step::Row)
        *out << " " << step.row << (step.lastStop ? " last stop" : " first stop");
}

namespace {
using Place = ListStopWalk::Place;
using Step = ListStopWalk::Step;

// One value stands for both sides of the list. The direction of the key tells them apart: from
// outside, Tab is expected to enter at row 0 and Shift+Tab at row 4.
const Place outside{Place::Outside};
const Place header{Place::Header};
const Place footer{Place::Footer};
// Rows count from zero, so of five rows the last is row(4).
Place row(int index)
{
    return {Place::Row, index};
}

// The walk does not step in and the key keeps Qt's own handling.
Step pass()
{
    return {Step::Pass};
}
// Expected when a row is entered going forward, and for Home and End.
Step toFirst(int index)
{
    return {Step::Row, index, false};
}
// Expected when a row is entered going back, so that Shift+Tab and Up meet its stops in reverse
// order.
Step toLast(int index)
{
    return {Step::Row, index, true};
}
} // namespace

// Five rows; `next` is where Qt's own order would go, which knows only the rows built.
TEST(ListStopWalk, StepsThroughTheModel)
{
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    // When `from` and `next` are the same row, Qt's next stop is still inside it and the row is
    // not being left. Row 1 with next row 1 passes on Tab, while row 1 with next footer means that
    // its stops are used up, and the model's next row, 1 + 1 = 2, is expected.
    const struct
    {
        // Printed when the case fails, as the loop's line number is the same for all of them.
        const char *what;
        int key;
        Qt::KeyboardModifiers modifiers;
        Place from;
        Place next;
        Step step;
    } cases[] = {
        // Tab inside a row keeps Qt's order; out of it, to the next row by the model, built or not.
        {"Tab inside a row", Qt::Key_Tab, none, row(1), row(1), pass()},
        {"Tab to a row not built", Qt::Key_Tab, none, row(1), footer, toFirst(2)},
        {"Tab to a row built", Qt::Key_Tab, none, row(1), row(2), toFirst(2)},
        {"Tab past a row Qt skips", Qt::Key_Tab, none, row(1), row(3), toFirst(2)},
        {"Tab out of the last row", Qt::Key_Tab, none, row(4), footer, pass()},
        {"Tab out of the last row, no footer", Qt::Key_Tab, none, row(4), outside, pass()},
        {"Shift+Tab inside a row", Qt::Key_Backtab, shift, row(3), row(3), pass()},
        {"Shift+Tab to a row not built", Qt::Key_Backtab, shift, row(3), header, toLast(2)},
        {"Shift+Tab as Tab with Shift", Qt::Key_Tab, shift, row(3), header, toLast(2)},
        {"Shift+Tab out of the first row", Qt::Key_Backtab, shift, row(0), header, pass()},
        // On the way into the rows: the first row forward, the last one back.
        {"Tab from the header, first row not built", Qt::Key_Tab, none, header, footer, toFirst(0)},
        {"Tab from the header to a later row", Qt::Key_Tab, none, header, row(2), toFirst(0)},
        {"Tab from the header, nothing built after it", Qt::Key_Tab, none, header, outside, toFirst(0)},
        {"Tab inside the header", Qt::Key_Tab, none, header, header, pass()},
        {"Tab from before the list, header without stops", Qt::Key_Tab, none, outside, row(1), toFirst(0)},
        {"Tab from before the list into the header", Qt::Key_Tab, none, outside, header, pass()},
        {"Shift+Tab from the footer", Qt::Key_Backtab, shift, footer, row(1), toLast(4)},
        {"Shift+Tab from the footer, nothing built", Qt::Key_Backtab, shift, footer, header, toLast(4)},
        {"Shift+Tab inside the footer", Qt::Key_Backtab, shift, footer, footer, pass()},
        {"Shift+Tab from after the list", Qt::Key_Backtab, shift, outside, row(2), toLast(4)},
        {"Shift+Tab from after the list, nothing built", Qt::Key_Backtab, shift, outside, header, toLast(4)},
        {"Shift+Tab from after the list into the footer", Qt::Key_Backtab, shift, outside, footer, pass()},
        {"Shift+Tab from the header", Qt::Key_Backtab, shift, header, outside, pass()},
        {"Tab from the footer", Qt::Key_Tab, none, footer, outside, pass()},
        {"Tab elsewhere", Qt::Key_Tab, none, outside, outside, pass()},
        {"Control+Tab", Qt::Key_Tab, Qt::ControlModifier, row(1), footer, pass()},
        {"Alt+Shift+Tab", Qt::Key_Backtab, Qt::AltModifier | shift, row(3), header, pass()},
        // The arrows walk the stops as Tab does and stay inside the rows.
        {"Down inside a row", Qt::Key_Down, none, row(1), row(1), {Step::Neighbour}},
        {"Down to the next row", Qt::Key_Down, none, row(1), footer, toFirst(2)},
        {"Down at the last stop", Qt::Key_Down, none, row(4), footer, {Step::Stay}},
        {"Up inside a row", Qt::Key_Up, none, row(2), row(2), {Step::Neighbour}},
        {"Up to the previous row", Qt::Key_Up, none, row(2), header, toLast(1)},
        {"Up at the first stop", Qt::Key_Up, none, row(0), header, {Step::Stay}},
        {"Down on the keypad", Qt::Key_Down, Qt::KeypadModifier, row(1), footer, toFirst(2)},
        {"Shift+Down", Qt::Key_Down, shift, row(1), footer, pass()},
        {"Down in the header", Qt::Key_Down, none, header, header, pass()},
        {"Up in the footer", Qt::Key_Up, none, footer, row(4), pass()},
        // Home and End: the first stop of the first and of the last row.
        {"Home", Qt::Key_Home, none, row(3), row(3), toFirst(0)},
        {"End", Qt::Key_End, none, row(1), row(1), toFirst(4)},
        {"End in the last row", Qt::Key_End, none, row(4), row(4), toFirst(4)},
        {"Home in the header", Qt::Key_Home, none, header, header, pass()},
        {"Control+End", Qt::Key_End, Qt::ControlModifier, row(1), row(1), pass()},
        {"another key", Qt::Key_Right, none, row(1), footer, pass()},
    };
    // The count 5 makes row 4 the last one. EXPECT rather than ASSERT lets the remaining cases run
    // after a failure.
    for (const auto &c : cases)
        EXPECT_EQ(ListStopWalk::step(c.key, c.modifiers, c.from, c.next, 5), c.step) << c.what;
}

// Without rows there is nowhere to go: every key keeps Qt's way; with one row, its ends are
// the list's.
TEST(ListStopWalk, EmptyAndSingleRowModels)
{
    // With rows, Tab from the header towards the footer would go to row 0. With a count of 0 that
    // row does not exist, so the count has to be considered before a target is picked.
    for (const int key : {Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Down, Qt::Key_Up, Qt::Key_Home, Qt::Key_End}) {
        EXPECT_EQ(ListStopWalk::step(key, Qt::NoModifier, header, footer, 0), pass()) << key;
        EXPECT_EQ(ListStopWalk::step(key, Qt::NoModifier, footer, header, 0), pass()) << key;
    }
    // Row 0 is both the first and the last row here: Tab and Shift+Tab leave the list in Qt's
    // order, while Down and Up stay where they are.
    EXPECT_EQ(ListStopWalk::step(Qt::Key_Tab, Qt::NoModifier, row(0), footer, 1), pass());
    EXPECT_EQ(ListStopWalk::step(Qt::Key_Backtab, Qt::ShiftModifier, row(0), header, 1), pass());
    EXPECT_EQ(ListStopWalk::step(Qt::Key_Down, Qt::NoModifier, row(0), footer, 1), (Step{Step::Stay}));
    EXPECT_EQ(ListStopWalk::step(Qt::Key_Up, Qt::NoModifier, row(0), header, 1), (Step{Step::Stay}));
    // End moves even within the row it is already in, back to its first stop.
    EXPECT_EQ(ListStopWalk::step(Qt::Key_End, Qt::NoModifier, row(0), row(0), 1), toFirst(0));
    EXPECT_EQ(ListStopWalk::step(Qt::Key_Tab, Qt::NoModifier, header, footer, 1), toFirst(0));
    // The last row is 1 - 1 = 0, entered at its last stop because the way leads back.
    EXPECT_EQ(ListStopWalk::step(Qt::Key_Backtab, Qt::ShiftModifier, footer, header, 1), toLast(0));
}
