#pragma once

#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QtQml/qqmlregistration.h>

// Files and folders whose names are given as bytes, for QML tests of names that are not
// UTF-8: QML strings cannot spell such a name, so a test names it by its bytes in hex and
// gets the program's text for it (NativePath) back. Everything lies in a temporary folder,
// removed by the bytes on destruction.
//
//   ByteNamesFixture { id: names }
//   const folder = names.makeFolder("", "63 61 66 e9")   // "caf\xe9" in the fixture folder
//   names.hexOf(picker.browser.chosen[0])                 // the bytes a path stands for
class ByteNamesFixture : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString path READ path CONSTANT)

public:
    explicit ByteNamesFixture(QObject *parent = nullptr);
    ~ByteNamesFixture() override;

    QString path() const;

    // Makes the entry named by `hexName` inside `folder` (the fixture folder when empty) and
    // returns its path; empty on failure. A file holds `content`; an image file a 40 × 30
    // PNG of one colour, a PDF file one empty A6 page.
    Q_INVOKABLE QString makeFolder(const QString &folder, const QString &hexName);
    Q_INVOKABLE QString makeFile(const QString &folder, const QString &hexName, const QString &content = QString());
    Q_INVOKABLE QString makeImage(const QString &folder, const QString &hexName);
    Q_INVOKABLE QString makePdf(const QString &folder, const QString &hexName);
    // Removes an entry made elsewhere (in another fixture's folder) by its bytes.
    Q_INVOKABLE bool remove(const QString &path);
    // The bytes of a path, in hex with a space between bytes.
    Q_INVOKABLE QString hexOf(const QString &path) const;
    // The text a name given in hex stands for.
    Q_INVOKABLE QString nameOf(const QString &hexName) const;

private:
    QString write(const QString &folder, const QString &hexName, const QByteArray &content);

    QTemporaryDir m_root; // text path: fixture
};
