#pragma once

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QString>

#include <algorithm>
#include <utility>

// Images shared by every item and render thread, bounded in KiB. A missing image is made
// outside the lock; a null one is not kept.
class ImageCache
{
public:
    explicit ImageCache(qsizetype kibibytes) : m_images(kibibytes) { }

    template <typename Make>
    QImage image(const QString &key, Make &&make)
    {
        {
            QMutexLocker lock(&m_mutex);
            if (const QImage *found = m_images.object(key))
                return *found;
        }
        QImage made = std::forward<Make>(make)();
        if (made.isNull())
            return made;
        QMutexLocker lock(&m_mutex);
        m_images.insert(key, new QImage(made), std::max<qsizetype>(1, made.sizeInBytes() / 1024));
        return made;
    }

private:
    QMutex m_mutex;
    QCache<QString, QImage> m_images;
};
