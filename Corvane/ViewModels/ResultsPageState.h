#pragma once

#include "Models/JunkGrouping.h"
#include "Models/JunkItem.h"
#include "Models/ResultFilter.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class ScanController;

// What the results page keeps while the page itself comes and goes: the chosen category
// ("" for all), the search text, the filter ("all", "selected", "safe", "caution") and the
// order ("size", "name"). The shell keeps one for the whole run; the results presenter reads
// and writes it, the overview's presenter prepares it before opening the page. A new scan
// clears the category.
class ResultsPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The shell keeps the results page's state.")
    Q_PROPERTY(QString resultCategory READ resultCategoryText WRITE setResultCategoryText NOTIFY resultCategoryChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QString filter READ filterText WRITE setFilterText NOTIFY filterChanged)
    Q_PROPERTY(QString sort READ sortText WRITE setSortText NOTIFY sortChanged)

public:
    explicit ResultsPageState(QObject *parent = nullptr);

    // Clears the category whenever `scan` starts a scan.
    void follow(ScanController *scan);

    const std::optional<JunkCategory> &resultCategory() const { return m_resultCategory; }
    void setResultCategory(const std::optional<JunkCategory> &category);
    QString resultCategoryText() const { return m_resultCategory ? rawValue(*m_resultCategory) : QString(); }
    void setResultCategoryText(const QString &category);
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    ResultFilter filter() const { return m_filter; }
    void setFilter(ResultFilter filter);
    QString filterText() const { return rawValue(m_filter); }
    void setFilterText(const QString &filter);
    JunkSorting sort() const { return m_sort; }
    void setSort(JunkSorting sort);
    QString sortText() const { return rawValue(m_sort); }
    void setSortText(const QString &sort);

signals:
    void resultCategoryChanged();
    void queryChanged();
    void filterChanged();
    void sortChanged();

private:
    std::optional<JunkCategory> m_resultCategory;
    QString m_query;
    ResultFilter m_filter = ResultFilter::all;
    JunkSorting m_sort = JunkSorting::size;
};
