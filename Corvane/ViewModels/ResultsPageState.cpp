/*
 * Keeps the results page's choices and announces real changes only. A setter returns early on an
 * equal value and otherwise stores it before emitting, so a slot reads the new one. The text
 * setters convert and hand over to the typed ones; text that names no case changes nothing. The
 * start of a followed scan clears the category and leaves the rest.
 */
#include "ViewModels/ResultsPageState.h"

#include "ViewModels/ScanController.h"

ResultsPageState::ResultsPageState(QObject *parent) : QObject(parent) { }

void ResultsPageState::follow(ScanController *scan)
{
    if (scan)
        connect(scan, &ScanController::scanStarted, this, [this] { setResultCategory(std::nullopt); });
}

void ResultsPageState::setResultCategory(const std::optional<JunkCategory> &category)
{
    if (category == m_resultCategory)
        return;
    m_resultCategory = category;
    emit resultCategoryChanged();
}

void ResultsPageState::setResultCategoryText(const QString &category)
{
    // Handled before the lookup, so that empty text clears the choice instead of being passed over
    // as an unknown category.
    if (category.isEmpty()) {
        setResultCategory(std::nullopt);
        return;
    }
    if (const auto value = fromRawValue<JunkCategory>(category))
        setResultCategory(*value);
}

void ResultsPageState::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
}

void ResultsPageState::setFilter(ResultFilter filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    emit filterChanged();
}

void ResultsPageState::setFilterText(const QString &filter)
{
    if (const auto value = fromRawValue<ResultFilter>(filter))
        setFilter(*value);
}

void ResultsPageState::setSort(JunkSorting sort)
{
    if (sort == m_sort)
        return;
    m_sort = sort;
    emit sortChanged();
}

void ResultsPageState::setSortText(const QString &sort)
{
    if (const auto value = fromRawValue<JunkSorting>(sort))
        setSort(*value);
}
