// results_rows [ITEMS]
//
// Cost of the results list's recomputations for a large scan (default 10,000 items in 11
// categories and a few hundred groups): search, grouping, flattening into rows, and the row
// model's updates for a filter change, collapsing one category, collapsing everything and a
// selection change. Each step runs several times; the program prints the median in
// milliseconds. The grouping is the same work the plain item list would need, so the
// flattening and model steps are printed as a share of it.

#include "ViewModels/ResultsLogic.h"
#include "ViewModels/ResultsRowModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Apart from the random ids, every field is computed from the index, so two runs with the same
// count get the same categories, rules, paths and sizes.
QList<JunkItem> makeItems(int count)
{
    QList<JunkItem> items;
    items.reserve(count);
    const auto categories = allCases<JunkCategory>();
    for (int i = 0; i < count; ++i) {
        JunkItem item;
        item.id = QUuid::createUuid();
        item.category = categories[size_t(i) % categories.size()];
        // 7 and 300 share no factor, so 300 consecutive items hit 300 different rules: item 1 gets
        // 7, item 43 gets 301 % 300 = 1. With fewer than 300 items there are only as many rules as
        // items.
        const int group = (i * 7) % 300;
        item.ruleID = QStringLiteral("bench.rule.%1").arg(group);
        item.ruleTitle = QStringLiteral("Rule %1").arg(group);
        // The part number runs from 0 to 16, so the text "part-3" that main searches for occurs in
        // the path of one item in 17; "part-13" does not contain it.
        item.url = QStringLiteral("/home/bench/.cache/tool-%1/part-%2/file-%3.bin").arg(group).arg(i % 17).arg(i);
        // The unsigned product wraps and scatters the sizes between 1 and 5000 blocks of 4096
        // bytes. Item 0 gets 4096 bytes; item 1 gets 2654435761 % 5000 = 761, so 762 blocks or
        // 3,121,152 bytes.
        item.allocatedSize = qint64(4096) * (1 + (i * 2654435761u) % 5000);
        item.risk = Risk(i % 3);
        items.append(item);
    }
    return items;
}

// Needs at least one run, since the median is read from the sorted samples by index.
double medianMs(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    // For nine runs this is index 4, the fifth smallest; an even count would give the upper of the
    // two middle values.
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // atoi yields 0 for text that is not a number, which the lower bound turns into a single item.
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 10'000;
    const QString home = QStringLiteral("/home/bench");
    const QList<JunkItem> items = makeItems(count);
    constexpr int runs = 9;

    QList<JunkCategoryGroup> sections;
    const double search =
        medianMs(runs, [&] { (void)ResultsLogic::searchMatchedItems(items, QStringLiteral("part-3")); });
    // The last run's sections stay in place and feed every later step except the selection, so
    // this has to come first.
    const double grouping =
        medianMs(runs, [&] { sections = ResultsLogic::groupedResults(items, JunkSorting::size, home); });
    QList<ResultsLogic::Row> rows;
    const double flatten = medianMs(runs, [&] { rows = ResultsLogic::flatten(sections, {}, {}); });

    ResultsRowModel model;
    const double fill = medianMs(runs,
                                 [&] {
                                     // Emptying the model first makes each run fill it from
                                     // nothing instead of setting the same content again.
                                     model.setContent({}, {}, {}, home);
                                     model.setContent(sections, {}, {}, home);
                                 })
                        / 2;
    // Each run collapses and expands again, so the next starts from the same expanded state;
    // halving gives the average of the two updates.
    const double collapseOne = medianMs(runs,
                                        [&] {
                                            model.setContent(sections, {sections.first().category}, {}, home);
                                            model.setContent(sections, {}, {}, home);
                                        })
                               / 2;
    const auto allCategories = ResultsLogic::allCategories(sections);
    const auto allGroups = ResultsLogic::allGroupIDs(sections);
    const double collapseAll = medianMs(runs,
                                        [&] {
                                            model.setContent(sections, allCategories, allGroups, home);
                                            model.setContent(sections, {}, {}, home);
                                        })
                               / 2;
    QSet<QUuid> half;
    // Takes every second item, 5,000 of 10,000.
    for (int i = 0; i < items.size(); i += 2)
        half.insert(items.at(i).id);
    // Runs on the fully expanded content that the previous step leaves in the model.
    const double select = medianMs(runs,
                                   [&] {
                                       model.setSelection(half);
                                       model.setSelection({});
                                   })
                          / 2;

    std::printf("results_rows: %d items, %lld sections, %lld rows\n", count, qint64(sections.size()),
                qint64(rows.size()));
    std::printf("  search            %8.2f ms\n", search);
    std::printf("  grouping          %8.2f ms\n", grouping);
    std::printf("  flatten           %8.2f ms  (%.2f of grouping)\n", flatten, flatten / grouping);
    std::printf("  model fill        %8.2f ms  (%.2f of grouping)\n", fill, fill / grouping);
    std::printf("  collapse one      %8.2f ms  (%.2f of grouping)\n", collapseOne, collapseOne / grouping);
    std::printf("  collapse all      %8.2f ms  (%.2f of grouping)\n", collapseAll, collapseAll / grouping);
    std::printf("  selection change  %8.2f ms  (%.2f of grouping)\n", select, select / grouping);
    return 0;
}
