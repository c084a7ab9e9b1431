#pragma once

#include "ViewModels/MailAttachmentsModel.h"
#include "ViewModels/OncePerTurn.h"
#include "ViewModels/RecordListModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

class CleanController;

// One row of the attachment list, under the page's kind filter.
struct MailAttachmentRow
{
    QUuid id;
    QString path;
    QString name;
    QString folder;
    QString source; // looked up
    QString kindTitle;
    QString dateText; // empty without a modification date
    QString sizeText;
    bool selected = false;

    bool operator==(const MailAttachmentRow &) const = default;

    enum Role {
        IdRole = Qt::UserRole + 1,
        PathRole,
        NameRole,
        FolderRole,
        SourceRole,
        KindTitleRole,
        DateTextRole,
        SizeTextRole,
        SelectedRole,
    };
};

// What the Mail attachments page shows, worked out from its model: the main-area state, the
// toolbar's counts, the filtered rows, the action bar, the result line, the preview of one
// attachment and the two confirmations; and everything the page asks of the model. Finished
// cleans go to the shared history. The model's changes are gathered into one update per
// event-loop turn, which works out every value the page reads from one reading of the model;
// the getters return what it stored. What the page asks for publishes at once, its own
// choices (the filter, the preview, the confirmations) too.
class MailAttachmentsPagePresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(MailAttachmentsModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(CleanController *cleanController READ cleanController WRITE setCleanController NOTIFY modelChanged)
    Q_PROPERTY(RecordListModel *rows READ rows CONSTANT)
    Q_PROPERTY(int filter READ filter WRITE setFilter NOTIFY changed) // MailAttachmentKind
    Q_PROPERTY(QStringList filterTitles READ filterTitles CONSTANT)

    Q_PROPERTY(bool showsScanning READ showsScanning NOTIFY changed)
    Q_PROPERTY(bool showsList READ showsList NOTIFY changed)
    Q_PROPERTY(bool showsEmpty READ showsEmpty NOTIFY changed)
    Q_PROPERTY(bool permissionLimited READ permissionLimited NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(QString summaryText READ summaryText NOTIFY changed)
    Q_PROPERTY(bool selectAllEnabled READ selectAllEnabled NOTIFY changed)
    Q_PROPERTY(bool selectNoneEnabled READ selectNoneEnabled NOTIFY changed)
    Q_PROPERTY(QString selectionText READ selectionText NOTIFY changed)
    Q_PROPERTY(QString cleanTitle READ cleanTitle NOTIFY changed)
    Q_PROPERTY(bool cleanEnabled READ cleanEnabled NOTIFY changed)
    Q_PROPERTY(bool isCleaning READ isCleaning NOTIFY changed)
    Q_PROPERTY(double cleanProgress READ cleanProgress NOTIFY changed)
    Q_PROPERTY(QString lastMessage READ lastMessage NOTIFY changed)
    Q_PROPERTY(bool lastMessageIsWarning READ lastMessageIsWarning NOTIFY changed)

    Q_PROPERTY(bool previewing READ previewing NOTIFY pageStateChanged)
    Q_PROPERTY(QVariantMap preview READ preview NOTIFY pageStateChanged)
    Q_PROPERTY(bool confirmingClean READ confirmingClean NOTIFY pageStateChanged)
    Q_PROPERTY(bool confirmingPreviewDelete READ confirmingPreviewDelete NOTIFY pageStateChanged)

public:
    explicit MailAttachmentsPagePresenter(QObject *parent = nullptr);

    MailAttachmentsModel *model() const { return m_model; }
    void setModel(MailAttachmentsModel *model);
    CleanController *cleanController() const;
    void setCleanController(CleanController *controller);
    RecordListModel *rows() const { return m_rows; }
    int filter() const { return int(m_published.filter); }
    void setFilter(int filter);
    QStringList filterTitles() const;
    void setTimeZone(const QTimeZone &zone);

    bool showsScanning() const { return m_published.showsScanning; }
    bool showsList() const { return m_published.showsList; }
    bool showsEmpty() const { return !m_published.showsScanning && !m_published.showsList; }
    bool permissionLimited() const { return m_published.permissionLimited; }
    QString countText() const { return m_published.countText; }
    QString summaryText() const { return m_published.summaryText; }
    bool selectAllEnabled() const { return m_published.selectAllEnabled; }
    bool selectNoneEnabled() const { return m_published.selectNoneEnabled; }
    QString selectionText() const { return m_published.selectionText; }
    QString cleanTitle() const { return m_published.cleanTitle; }
    bool cleanEnabled() const { return m_published.cleanEnabled; }
    bool isCleaning() const { return m_published.isCleaning; }
    double cleanProgress() const { return m_published.cleanProgress; }
    QString lastMessage() const { return m_published.lastMessage; }
    bool lastMessageIsWarning() const { return m_published.lastMessageIsWarning; }

    bool previewing() const { return m_preview.has_value(); }
    // {path, name, folder, kindTitle, sizeText} of the previewed attachment.
    QVariantMap preview() const;
    bool confirmingClean() const { return m_confirmingClean; }
    bool confirmingPreviewDelete() const { return m_confirmingPreviewDelete; }

    // The page appeared: a scan starts.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void toggle(const QString &id);
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void selectNone();
    Q_INVOKABLE void showPreview(const QString &id);
    Q_INVOKABLE void closePreview();
    Q_INVOKABLE void requestClean();
    Q_INVOKABLE void cancelClean();
    Q_INVOKABLE void confirmClean();
    Q_INVOKABLE void requestPreviewDelete();
    Q_INVOKABLE void cancelPreviewDelete();
    Q_INVOKABLE void confirmPreviewDelete();
    Q_INVOKABLE void reveal(const QString &path) const;
    Q_INVOKABLE void openWithDefaultApp(const QString &path) const;

signals:
    void modelChanged();
    void changed();
    void pageStateChanged();

private:
    // Everything the page reads of the model, worked out in one update from one reading.
    struct Published
    {
        MailAttachmentKind filter = MailAttachmentKind::all; // the page's choice the rows follow
        bool showsScanning = false;
        bool showsList = false;
        bool permissionLimited = false;
        QString countText;
        QString summaryText;
        bool selectAllEnabled = false;
        bool selectNoneEnabled = false;
        QString selectionText;
        QString cleanTitle;
        bool cleanEnabled = false;
        bool isCleaning = false;
        double cleanProgress = 0;
        QString lastMessage;
        bool lastMessageIsWarning = false;

        bool operator==(const Published &) const = default;
    };

    void update();
    void clean(const QList<MailAttachmentsModel::Item> &items);
    QList<MailAttachmentsModel::Item> filteredItems() const;

    QPointer<MailAttachmentsModel> m_model;
    QPointer<CleanController> m_cleanController;
    QMetaObject::Connection m_connection;
    RecordList<MailAttachmentRow, QUuid> *m_rows;
    Published m_published;
    MailAttachmentKind m_filter = MailAttachmentKind::all;
    std::optional<MailAttachmentsModel::Item> m_preview;
    bool m_confirmingClean = false;
    bool m_confirmingPreviewDelete = false;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
    OncePerTurn m_turn{this, [this] { update(); }};
};
