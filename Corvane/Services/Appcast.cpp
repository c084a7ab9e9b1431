/*
 * Pulls a version text and a download address out of an update feed in one streaming pass, and
 * ranks dotted version texts by number. read() fills a Reading as elements go by, so values found
 * early survive a later parse error, with complete left false. isNewer() splits both of its texts
 * through versionComponents(). isWebAddress() is a separate check: read() accepts any valid URL
 * and looks at neither scheme nor host.
 */
#include "Services/Appcast.h"

#include <QXmlStreamReader>

#include <limits>

namespace Appcast {

Reading read(const QByteArray &document)
{
    Reading reading;
    QXmlStreamReader xml(document);
    // With namespace processing off, qualifiedName() keeps the prefix as written, which the
    // comparison with "sparkle:shortVersionString" relies on.
    xml.setNamespaceProcessing(false);
    xml.setEntityExpansionLimit(1024);
    QString buffer;
    int depth = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            // Feeds declare no entities; a document type is where entity bombs live.
            return reading;
        case QXmlStreamReader::StartElement: {
            if (++depth > maximumDepth)
                return reading;
            buffer.clear();
            if (xml.qualifiedName() != QLatin1String("enclosure") || reading.downloadURL)
                break;
            const QXmlStreamAttributes attributes = xml.attributes();
            if (!attributes.hasAttribute(QLatin1String("url")))
                break;
            const QUrl url(attributes.value(QLatin1String("url")).toString(), QUrl::StrictMode);
            if (url.isValid() && !url.isEmpty())
                reading.downloadURL = url;
            break;
        }
        case QXmlStreamReader::Characters:
            if (!xml.isCDATA())
                buffer.append(xml.text());
            break;
        case QXmlStreamReader::EndElement: {
            --depth;
            if (reading.shortVersion)
                break;
            const QStringView name = xml.qualifiedName();
            if (name != QLatin1String("shortVersionString") && name != QLatin1String("sparkle:shortVersionString"))
                break;
            const QString version = buffer.trimmed();
            // A blank element leaves shortVersion unset, so a later one can still supply it.
            if (!version.isEmpty())
                reading.shortVersion = version;
            break;
        }
        default:
            break;
        }
    }
    reading.complete = !xml.hasError();
    return reading;
}

QList<qint64> versionComponents(const QString &version)
{
    QList<qint64> components;
    for (const QString &piece : version.split(u'.', Qt::SkipEmptyParts)) {
        qsizetype end = 0;
        // isNumber() also accepts numerals outside ASCII, so the run is checked again below: "12b"
        // gives 12, but "1²" gives 0.
        while (end < piece.size() && piece.at(end).isNumber())
            ++end;
        qint64 value = 0;
        for (qsizetype i = 0; i < end; ++i) {
            const QChar c = piece.at(i);
            if (c < u'0' || c > u'9') {
                value = 0;
                break;
            }
            const int digit = c.unicode() - u'0';
            // Tested before multiplying, as signed overflow is undefined: 922337203685477580 can
            // still take a 7, giving the qint64 maximum, while an 8 turns the piece into 0.
            if (value > (std::numeric_limits<qint64>::max() - digit) / 10) {
                value = 0;
                break;
            }
            value = value * 10 + digit;
        }
        components.append(value);
    }
    return components;
}

// The first differing component decides: 1.10 beats 1.9 because 10 > 9, while 1.2 against 1.2.0 is
// a tie and gives false.
bool isNewer(const QString &candidate, const QString &reference)
{
    const QList<qint64> c = versionComponents(candidate);
    const QList<qint64> r = versionComponents(reference);
    for (qsizetype i = 0; i < std::max(c.size(), r.size()); ++i) {
        const qint64 a = i < c.size() ? c.at(i) : 0;
        const qint64 b = i < r.size() ? r.at(i) : 0;
        if (a != b)
            return a > b;
    }
    return false;
}

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
           && !url.host().isEmpty();
}

} // namespace Appcast
