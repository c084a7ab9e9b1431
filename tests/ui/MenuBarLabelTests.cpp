/*
 * Feeds MenuBarLabelInputs through MenuBarLabel::items and compares the resulting row with
 * literals, then checks what is derived from such a row: its signature, the lead text, the warning
 * flag and the tooltip. Those helpers take the item list, not the inputs, so a change to the row
 * also reaches the compact form. The row table compares flattened strings, which leave out point
 * sizes and offsets; a separate test pins those numbers.
 */
#include "ViewModels/MenuBarLabel.h"

#include <gtest/gtest.h>

namespace {

using Item = MenuBarLabelItem;

// The row as "[symbol]" and texts, with tints other than primary after the symbol.
QString describe(const QList<Item> &items)
{
    QStringList parts;
    for (const Item &item : items) {
        // Text items leave here, so a tint set on a text never appears in the string and cannot
        // fail a row comparison.
        if (item.kind == Item::Text) {
            parts << item.value;
            continue;
        }
        QString part = QLatin1Char('[') + item.value;
        // A tint without a branch prints like primary, as a bare "[cpu]". A new tint needs its own
        // word here, or the row tests cannot tell it from primary.
        if (item.tint == Item::Orange)
            part += QStringLiteral(" orange");
        else if (item.tint == Item::Green)
            part += QStringLiteral(" green");
        else if (item.tint == Item::Secondary)
            part += QStringLiteral(" dim");
        parts << part + QLatin1Char(']');
    }
    return parts.join(QLatin1Char(' '));
}

// Starts from default inputs and runs the change after the metric is set, so a case states just
// what differs. The cases with an empty change therefore also pin what the defaults give.
MenuBarLabelInputs with(MenuBarMetric metric, auto &&change)
{
    MenuBarLabelInputs in;
    in.metric = metric;
    change(in);
    return in;
}

TEST(MenuBarLabel, RowPerMetric)
{
    using M = MenuBarMetric;
    using In = MenuBarLabelInputs;
    const struct
    {
        const char *name;
        In inputs;
        const char *row;
    } cases[] = {
        {"cpu before a sample", with(M::cpu, [](In &) {}), "[cpu] — [arrow.down] 0"},
        {"cpu",
         with(M::cpu,
              [](In &i) {
                  // The load is the part that is not idle: 1 - 0.634 = 0.366, rounded to 37%.
                  i.cpuIdle = 0.634;
                  // Rates drop the remainder instead of rounding: 1999 is 1K, not 2K.
                  i.downloadRate = 1999;
              }),
         "[cpu] 37% [arrow.down] 1K"},
        {"cpu fast download",
         with(M::cpu,
              [](In &i) {
                  i.cpuIdle = 1;
                  // Millions keep one decimal, whereas thousands have none.
                  i.downloadRate = 2.5e6;
              }),
         "[cpu] 0% [arrow.down] 2.5M"},
        {"cpu slow download",
         with(M::cpu,
              [](In &i) {
                  i.cpuIdle = 0;
                  // A rate under 1000 shows as a bare 0, with no unit.
                  i.downloadRate = 999;
              }),
         "[cpu] 100% [arrow.down] 0"},
        {"memory without total", with(M::memory, [](In &) {}), "[memorychip] 0%"},
        {"memory 75%",
         with(M::memory,
              [](In &i) {
                  // Used share: (16 - 4) / 16 = 75%.
                  i.memoryTotal = 16'000'000'000;
                  i.memoryAvailable = 4'000'000'000;
              }),
         "[memorychip] 75%"},
        {"memory available above total",
         with(M::memory,
              [](In &i) {
                  // Used memory would be 100 - 200, a negative share; the row must stop at 0%.
                  i.memoryTotal = 100;
                  i.memoryAvailable = 200;
              }),
         "[memorychip] 0%"},
        {"memory half rounds up",
         with(M::memory,
              [](In &i) {
                  // (200 - 99) / 200 is 50.5%, which goes up to 51%; the percentage rounds
                  // although rates truncate.
                  i.memoryTotal = 200;
                  i.memoryAvailable = 99;
              }),
         "[memorychip] 51%"},
        {"storage", with(M::storage, [](In &i) { i.storageAvailable = 245'000'000'000; }), "[internaldrive] 245G"},
        {"storage negative", with(M::storage, [](In &i) { i.storageAvailable = -5; }), "[internaldrive] 0B"},
        {"power without reading", with(M::power, [](In &) {}), "[bolt.fill] —"},
        {"power", with(M::power, [](In &i) { i.powerDraw = 12.34; }), "[bolt.fill] 12.3W"},
        {"vpn never connected", with(M::vpn, [](In &) {}), "[lock.shield dim] —"},
        {"vpn connected, no traffic", with(M::vpn, [](In &i) { i.vpnConnected = true; }),
         "[lock.shield green] [arrow.down] 0B [arrow.up] 0B"},
        {"vpn disconnected after traffic",
         with(M::vpn,
              [](In &i) {
                  // Totals from an earlier connection keep the arrows visible after a disconnect,
                  // and only the dim shield tells the state. Without totals the row falls back to
                  // a dash.
                  i.vpnReceived = 1'500'000'000;
                  // Totals are written in bytes below 1000, so 980 is "980B", where a rate of that
                  // size would read 0.
                  i.vpnSent = 980;
              }),
         "[lock.shield dim] [arrow.down] 1.5G [arrow.up] 980B"},
        {"network",
         with(M::network,
              [](In &i) {
                  i.downloadRate = 12'345'678;
                  // 1000 is the smallest rate that leaves 0 and reads 1K.
                  i.uploadRate = 1000;
              }),
         "[arrow.down] 12.3M [arrow.up] 1K"},
        {"disk low comes first", with(M::memory, [](In &i) { i.isDiskLow = true; }),
         "[exclamationmark.triangle.fill orange] [memorychip] 0%"},
        {"disk low with network", with(M::network, [](In &i) { i.isDiskLow = true; }),
         "[exclamationmark.triangle.fill orange] [arrow.down] 0 [arrow.up] 0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(describe(MenuBarLabel::items(c.inputs)), QString::fromUtf8(c.row)) << c.name;
}

TEST(MenuBarLabel, SymbolSizesAndOffsets)
{
    // The metric is left at its default, which yields the cpu row.
    MenuBarLabelInputs in;
    in.isDiskLow = true;
    const QList<Item> cpu = MenuBarLabel::items(in);
    // Stops the test before the indexes below could run past the list. The five items are
    // triangle, cpu symbol, load, arrow and rate.
    ASSERT_EQ(cpu.size(), 5);
    EXPECT_EQ(cpu[0], (Item{Item::Symbol, QStringLiteral("exclamationmark.triangle.fill"), 10.5, 0.5, Item::Orange}));
    EXPECT_EQ(cpu[1], (Item{Item::Symbol, QStringLiteral("cpu"), 10.5, 0.5, Item::Primary}));
    EXPECT_EQ(cpu[2].pointSize, 12);
    EXPECT_EQ(cpu[3], (Item{Item::Symbol, QStringLiteral("arrow.down"), 9.5, 0.3, Item::Primary}));

    in.metric = MenuBarMetric::vpn;
    in.isDiskLow = false;
    // Needed to get an arrow at index 1: with neither a connection nor traffic, the vpn row has a
    // dash there.
    in.vpnConnected = true;
    const QList<Item> vpn = MenuBarLabel::items(in);
    // The same arrow is smaller here than in the cpu row, 9 against 9.5 points, while its offset
    // stays 0.3.
    EXPECT_EQ(vpn[1].pointSize, 9);
    EXPECT_EQ(vpn[1].offsetY, 0.3);
}

TEST(MenuBarLabel, SignatureChangesOnlyWithWhatIsDrawn)
{
    MenuBarLabelInputs a;
    a.cpuIdle = 0.5;
    a.downloadRate = 1500;
    MenuBarLabelInputs b = a;
    b.downloadRate = 1999; // still "1K"
    b.uploadRate = 5e6;    // not shown for cpu
    EXPECT_EQ(MenuBarLabel::signature(MenuBarLabel::items(a)), MenuBarLabel::signature(MenuBarLabel::items(b)));
    // Crosses to "2K", so one visible text differs and the signature must follow.
    b.downloadRate = 2000;
    EXPECT_NE(MenuBarLabel::signature(MenuBarLabel::items(a)), MenuBarLabel::signature(MenuBarLabel::items(b)));

    MenuBarLabelInputs vpnOff;
    vpnOff.metric = MenuBarMetric::vpn;
    // Traffic makes both vpn rows show the same arrows and texts, 10B and 0B. The shield's tint is
    // then the one difference, which proves that the signature covers tints and not just values.
    vpnOff.vpnReceived = 10;
    MenuBarLabelInputs vpnOn = vpnOff;
    vpnOn.vpnConnected = true;
    EXPECT_NE(MenuBarLabel::signature(MenuBarLabel::items(vpnOff)),
              MenuBarLabel::signature(MenuBarLabel::items(vpnOn)));
}

// A square tray slot gets one reading in large type and the row as the tooltip; only a slot
// half again as wide as high, and known, shows the row.
TEST(MenuBarLabel, CompactFormForSquareSlots)
{
    // The limit is inclusive: a height of 24 needs a width of 24 * 1.5 = 36, so 35 fails and 36
    // passes. A zero or negative side counts as unknown and gets no row, even at 80 by 0.
    const struct
    {
        int width;
        int height;
        bool row;
    } slotSizes[] = {
        {22, 26, false}, {24, 24, false}, {35, 24, false}, {36, 24, true},
        {120, 22, true}, {0, 0, false},   {-1, -1, false}, {80, 0, false},
    };
    for (const auto &slot : slotSizes)
        EXPECT_EQ(MenuBarLabel::slotFitsRow(slot.width, slot.height), slot.row) << slot.width << "x" << slot.height;

    using M = MenuBarMetric;
    const struct
    {
        const char *name;
        MenuBarLabelInputs in;
        // Equals the first text of the row in these cases, so vpn leads with the received total
        // and network with the download rate.
        const char *lead;
        // Has to be found in the items themselves, since the inputs are not passed along.
        bool warns;
        // Symbols become words or arrows. A symbol and the text after it form one part, and parts
        // are joined by a middle dot; the connected shield has an arrow next, so "VPN" stands
        // alone.
        const char *toolTip;
    } cases[] = {
        {"cpu",
         with(M::cpu,
              [](auto &in) {
                  in.cpuIdle = 0.77;
                  // Truncated as in the row: 12,500 gives 12K, not 13K.
                  in.downloadRate = 12'500;
              }),
         "23%", false, "CPU 23% · ↓ 12K"},
        {"cpu, disk low",
         with(M::cpu,
              [](auto &in) {
                  in.cpuIdle = 0.5;
                  in.isDiskLow = true;
              }),
         "50%", true, "磁盘空间不足 · CPU 50% · ↓ 0"},
        {"memory",
         with(M::memory,
              [](auto &in) {
                  in.memoryTotal = 100;
                  // (100 - 59) / 100 = 41% used.
                  in.memoryAvailable = 59;
              }),
         "41%", false, "内存 41%"},
        {"storage", with(M::storage, [](auto &in) { in.storageAvailable = 120'000'000'000; }), "120G", false,
         "可用 120G"},
        {"power unknown", with(M::power, [](auto &) {}), "—", false, "功耗 —"},
        {"vpn off", with(M::vpn, [](auto &) {}), "—", false, "VPN —"},
        {"vpn on",
         with(M::vpn,
              [](auto &in) {
                  in.vpnConnected = true;
                  // The decimal stays even when it is zero, hence "2.0M".
                  in.vpnReceived = 2'000'000;
              }),
         "2.0M", false, "VPN · ↓ 2.0M · ↑ 0B"},
        {"network",
         with(M::network,
              [](auto &in) {
                  in.downloadRate = 3'000;
                  in.uploadRate = 1'500'000;
              }),
         "3K", false, "↓ 3K · ↑ 1.5M"},
    };
    for (const auto &c : cases) {
        const QList<Item> items = MenuBarLabel::items(c.in);
        EXPECT_EQ(MenuBarLabel::leadText(items), QString::fromUtf8(c.lead)) << c.name;
        EXPECT_EQ(MenuBarLabel::warns(items), c.warns) << c.name;
        EXPECT_EQ(MenuBarLabel::toolTipText(items), QString::fromUtf8(c.toolTip)) << c.name;
    }
    // A row without items has nothing to lead with and gives an empty string, not the dash used
    // for an unknown reading.
    EXPECT_EQ(MenuBarLabel::leadText({}), QString());
    EXPECT_EQ(MenuBarLabel::toolTipText({}), QString());
}

} // namespace
