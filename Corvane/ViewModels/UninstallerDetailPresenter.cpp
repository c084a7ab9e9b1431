#include "ViewModels/UninstallerDetailPresenter.h"

#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"
#include "ViewModels/UninstallerPagePresenter.h"

#include <algorithm>

namespace {

QString lookup(const char *key)
{
    return localizedText(QString::fromUtf8(key));
}

} // namespace

UninstallerDetailPresenter::UninstallerDetailPresenter(QObject *parent)
    : QObject(parent), m_update(this, [this] { emit changed(); })
{ }

void UninstallerDetailPresenter::setPage(UninstallerPagePresenter *page)
{
    if (m_page == page)
        return;
    for (const QMetaObject::Connection &connection : m_pageConnections)
        disconnect(connection);
    m_pageConnections.clear();
    m_page = page;
    if (m_page) {
        m_pageConnections << connect(m_page, &UninstallerPagePresenter::changed, this, [this] { m_update.schedule(); });
        // The page's models may arrive after the page itself.
        m_pageConnections << connect(m_page, &UninstallerPagePresenter::modelsChanged, this, [this] {
            emit pageChanged();
            m_update.schedule();
        });
    }
    emit pageChanged();
    m_update.schedule();
}

UninstallerModel *UninstallerDetailPresenter::model() const
{
    return m_page ? m_page->model() : nullptr;
}

RecordListModel *UninstallerDetailPresenter::leftovers() const
{
    return m_page ? m_page->leftovers() : nullptr;
}

bool UninstallerDetailPresenter::chosenIsShown() const
{
    const UninstallerModel *apps = model();
    return apps && m_page->detailApp() && apps->selected() && apps->selected()->id == m_page->detailApp()->id;
}

QString UninstallerDetailPresenter::name() const
{
    return m_page && m_page->detailApp() ? m_page->detailApp()->name : QString();
}

QString UninstallerDetailPresenter::path() const
{
    return m_page && m_page->detailApp() ? m_page->detailApp()->path : QString();
}

QString UninstallerDetailPresenter::iconPath() const
{
    return m_page && m_page->detailApp() ? m_page->detailApp()->iconPath : QString();
}

QString UninstallerDetailPresenter::bundleID() const
{
    return m_page && m_page->detailApp() ? m_page->detailApp()->bundleID : QString();
}

QString UninstallerDetailPresenter::identityLine() const
{
    if (!m_page || !m_page->detailApp())
        return {};
    return m_page->detailApp()->bundleID + QStringLiteral(" · ") + uninstallerVersionText(*m_page->detailApp());
}

bool UninstallerDetailPresenter::isRunning() const
{
    return m_page && m_page->detailApp() && m_page->detailApp()->isRunning;
}

qint64 UninstallerDetailPresenter::displayedBytes() const
{
    if (!m_page || !m_page->detailApp())
        return 0;
    if (chosenIsShown() && model()->selected()->bytes > 0)
        return model()->selected()->bytes;
    return m_page->detailApp()->bytes;
}

QString UninstallerDetailPresenter::sizeText() const
{
    const qint64 bytes = displayedBytes();
    return bytes < 1 ? lookup("计算中…") : formatByteCount(quint64(bytes));
}

bool UninstallerDetailPresenter::hasLastUse() const
{
    return m_page && m_page->detailApp() && m_page->detailApp()->lastUsed && m_page->detailApp()->lastUsed->isValid();
}

QString UninstallerDetailPresenter::lastUseText() const
{
    // This system keeps no usage records, so an app without a date has no record at all.
    if (!hasLastUse())
        return lookup("无记录");
    const QDateTime &date = *m_page->detailApp()->lastUsed;
    return formatDateTime(date) + QStringLiteral(" · ") + relativeDayTimeText(date);
}

QString UninstallerDetailPresenter::useCountText() const
{
    if (!m_page || !m_page->detailApp() || !m_page->detailApp()->useCount)
        return lookup("无记录");
    return formatText(lookup("%lld 次"), {qint64(*m_page->detailApp()->useCount)});
}

QString UninstallerDetailPresenter::countLine() const
{
    const UninstallerModel *apps = model();
    const qint64 ticked = apps ? apps->selectedLeftoverCount() : 0;
    const qint64 total = apps ? apps->leftovers().size() : 0;
    const qint64 bytes = apps ? apps->selectedLeftoverBytes() : 0;
    return formatText(lookup("%lld/%lld 项 · %@"),
                      {ticked, total, formatByteCount(quint64(std::max<qint64>(bytes, 0)))});
}

bool UninstallerDetailPresenter::showsNoLeftovers() const
{
    const UninstallerModel *apps = model();
    return apps && !apps->isSearchingLeftovers() && apps->leftovers().isEmpty();
}

bool UninstallerDetailPresenter::leftoversEnabled() const
{
    return model() && !model()->isWorking();
}

bool UninstallerDetailPresenter::uninstallEnabled() const
{
    return m_page && m_page->detailApp() && !isRunning() && model() && !model()->isWorking();
}

QString UninstallerDetailPresenter::confirmationMessage() const
{
    const UninstallerModel *apps = model();
    if (!m_page || !m_page->detailApp())
        return {};
    const qint64 ticked = apps ? apps->selectedLeftoverCount() : 0;
    return UninstallerPagePresenter::confirmationText(*m_page->detailApp(), ticked, false);
}

QString UninstallerDetailPresenter::confirmTitle() const
{
    return m_page && m_page->detailApp() ? UninstallerPagePresenter::confirmTitleFor(*m_page->detailApp())
                                         : lookup("移入废纸篓");
}

void UninstallerDetailPresenter::appear()
{
    if (m_page && m_page->detailApp() && !chosenIsShown())
        m_page->selectApp(m_page->detailApp()->id);
}

void UninstallerDetailPresenter::toggle(const QString &leftoverID)
{
    if (m_page)
        m_page->toggleLeftover(leftoverID);
}

void UninstallerDetailPresenter::requestUninstall()
{
    if (!uninstallEnabled() || m_confirming)
        return;
    // Refused before the confirmation; the page behind says why.
    if (m_page && m_page->refusesWithoutHistory()) {
        m_page->closeDetails();
        return;
    }
    m_confirming = true;
    emit confirmingChanged();
}

void UninstallerDetailPresenter::cancelConfirmation()
{
    if (!m_confirming)
        return;
    m_confirming = false;
    emit confirmingChanged();
}

void UninstallerDetailPresenter::confirm()
{
    cancelConfirmation();
    if (!m_page)
        return;
    m_page->uninstallDetails();
    m_page->closeDetails();
}

void UninstallerDetailPresenter::close()
{
    cancelConfirmation();
    if (m_page)
        m_page->closeDetails();
}
