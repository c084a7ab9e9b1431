/*
 * Prepares the details sheet of one installed app from the uninstaller page. Each change signalled
 * by the page runs update(), which builds a complete Published value and swaps it in only if it
 * differs from the last one. Two apps matter here: the one shown in the details and the one chosen
 * on the page, and appear() brings them together. The open confirmation is the one state kept
 * apart from that value, and the uninstall itself is handed to the page.
 */
#include "ViewModels/UninstallerDetailPresenter.h"

#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"
#include "ViewModels/UninstallerPagePresenter.h"

#include <algorithm>

namespace {

// Looks up the template before its placeholders are filled, so the key does not vary with the
// numbers.
QString lookup(const char *key)
{
    return localizedText(QString::fromUtf8(key));
}

} // namespace

UninstallerDetailPresenter::UninstallerDetailPresenter(QObject *parent) : QObject(parent)
{
    update();
}

void UninstallerDetailPresenter::setPage(UninstallerPagePresenter *page)
{
    if (m_page == page)
        return;
    // Without this the previous page would keep triggering updates of a sheet that now follows
    // another one.
    for (const QMetaObject::Connection &connection : m_pageConnections)
        disconnect(connection);
    m_pageConnections.clear();
    m_page = page;
    if (m_page) {
        // The page has gathered its models' changes already: the sheet follows at once.
        m_pageConnections << connect(m_page, &UninstallerPagePresenter::changed, this, [this] { update(); });
        m_pageConnections << connect(m_page, &UninstallerPagePresenter::detailsChanged, this, [this] { update(); });
        // The page's models may arrive after the page itself.
        m_pageConnections << connect(m_page, &UninstallerPagePresenter::modelsChanged, this, [this] {
            update();
            // Repeated because leftovers() reads through the page and may return a different list
            // once the models are there.
            emit pageChanged();
        });
    }
    // Runs before the signal, so handlers of pageChanged() already read values from the new page.
    update();
    emit pageChanged();
}

RecordListModel *UninstallerDetailPresenter::leftovers() const
{
    return m_page ? m_page->leftovers() : nullptr;
}

void UninstallerDetailPresenter::update()
{
    // Starts from defaults each time, so nothing of a previously shown app can carry over.
    Published p;
    const std::optional<InstalledApp> shown = m_page ? m_page->detailApp() : std::nullopt;
    const UninstallerPagePresenter::Choice choice = m_page ? m_page->choice() : UninstallerPagePresenter::Choice();
    const bool hasModel = m_page && m_page->model();
    if (shown) {
        p.name = shown->name;
        p.path = shown->path;
        p.iconPath = shown->iconPath;
        p.bundleID = shown->bundleID;
        p.identityLine = shown->bundleID + QStringLiteral(" · ") + uninstallerVersionText(*shown);
        p.isRunning = shown->isRunning;
        // The choice's size, retry flag and move refusal belong to the chosen app, so they are
        // used below only when the ids match.
        p.chosenIsShown = choice.app && choice.app->id == shown->id;
        // The chosen app's size is preferred once it is positive. With 0 there and 300 in the
        // shown record, the result is 300.
        p.displayedBytes = p.chosenIsShown && choice.app->bytes > 0 ? choice.app->bytes : shown->bytes;
        p.hasLastUse = shown->lastUsed && shown->lastUsed->isValid();
        // A count of zero is a record and reads "0 次"; only a missing count leaves the text empty
        // for the fallback below.
        if (shown->useCount)
            p.useCountText = formatText(lookup("%lld 次"), {qint64(*shown->useCount)});
        // The page pointer needs no check here, because a shown app can only have come from it.
        p.uninstallEnabled = !shown->isRunning && m_page->cardsEnabled();
        // What the page's uninstall of the chosen app would do, which is this one.
        p.confirmation =
            UninstallerPagePresenter::confirmationFor(*shown, choice.tickedCount, p.chosenIsShown && choice.retry,
                                                      p.chosenIsShown ? choice.moveRefusal : std::nullopt);
    }
    // Anything below one byte reads as still being calculated, which also keeps negative values
    // out of the unsigned conversion.
    p.sizeText = p.displayedBytes < 1 ? lookup("计算中…") : formatByteCount(quint64(p.displayedBytes));
    // This system keeps no usage records, so an app without a date has no record at all.
    p.lastUseText =
        p.hasLastUse ? formatDateTime(*shown->lastUsed) + QStringLiteral(" · ") + relativeDayTimeText(*shown->lastUsed)
                     : lookup("无记录");
    if (p.useCountText.isEmpty())
        p.useCountText = lookup("无记录");
    // Three of five ticked reads "3/5 项" followed by the ticked size, with a negative size taken
    // as zero.
    p.countLine =
        formatText(lookup("%lld/%lld 项 · %@"), {choice.tickedCount, qint64(choice.leftoverCount),
                                                 formatByteCount(quint64(std::max<qint64>(choice.tickedBytes, 0)))});
    // An empty list means nothing while the search is running or the model is absent, so both
    // cases hold the message back.
    p.showsNoLeftovers = hasModel && !choice.isSearchingLeftovers && choice.leftoverCount == 0;
    p.leftoversEnabled = m_page && m_page->cardsEnabled();
    // Gives the confirmation general wording when there is no app to name.
    if (!shown)
        p.confirmation = {lookup("卸载这个应用？"), {}, lookup("移入废纸篓"), false};

    // Page signals often concern something else; comparing whole values keeps those from making
    // the bindings evaluate again.
    if (p == m_published)
        return;
    m_published = std::move(p);
    emit changed();
}

void UninstallerDetailPresenter::appear()
{
    // Selects the shown app on the page, unless it is already chosen, in which case the present
    // choice is left alone. The effect returns through the page's signals and update().
    if (m_page && m_page->detailApp() && !m_published.chosenIsShown)
        m_page->selectApp(m_page->detailApp()->id);
}

void UninstallerDetailPresenter::toggle(const QString &leftoverID)
{
    if (m_page)
        m_page->toggleLeftover(leftoverID);
}

void UninstallerDetailPresenter::requestUninstall()
{
    // A second request while the confirmation is open is ignored.
    if (!uninstallEnabled() || m_confirming)
        return;
    // Refused before the confirmation; the page behind says why.
    if (m_page && m_page->refusesWithoutHistory()) {
        m_page->closeDetails();
        return;
    }
    // Comes before the confirmation opens. A refusal found in the page's choice reaches the
    // dialog's text through update(), which uses it only for the chosen app, hence the condition.
    if (m_page && m_published.chosenIsShown)
        m_page->checkMove();
    m_confirming = true;
    emit confirmingChanged();
}

void UninstallerDetailPresenter::cancelConfirmation()
{
    // Lets confirm() and close() call this without checking, and keeps confirmingChanged() to real
    // changes.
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
    // The call names no app, so it is made while the details are still open; closing comes after
    // it.
    m_page->uninstallDetails();
    m_page->closeDetails();
}

void UninstallerDetailPresenter::close()
{
    // The confirmation is dropped first, so it does not remain set when the sheet is opened for
    // another app.
    cancelConfirmation();
    if (m_page)
        m_page->closeDetails();
}
