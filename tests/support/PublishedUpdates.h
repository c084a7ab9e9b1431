#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <utility>

// What a page reads of a presenter that gathers its model's changes into one update per
// event-loop turn, taken at the moments where a mix of before and after would show: inside
// the model's own change signals the presenter must still show its last update (`leaks`
// keeps every picture that differs), and inside the presenter's signals (its change signal,
// its rows' count) it shows one update whole (`shown`, for the test to check).
class PublishedUpdates
{
public:
    explicit PublishedUpdates(std::function<QStringList()> picture)
        : m_picture(std::move(picture)), m_published(m_picture())
    { }

    template <typename Sender, typename Signal>
    void watchModel(Sender *model, Signal signal)
    {
        QObject::connect(model, signal, &m_context, [this] {
            const QStringList now = m_picture();
            if (now != m_published)
                leaks << now;
        });
    }

    template <typename Sender, typename Signal>
    void watchPresenter(Sender *presenter, Signal signal)
    {
        QObject::connect(presenter, signal, &m_context, [this] {
            m_published = m_picture();
            shown << m_published;
        });
    }

    QList<QStringList> leaks;
    QList<QStringList> shown;

private:
    QObject m_context;
    std::function<QStringList()> m_picture;
    QStringList m_published;
};
