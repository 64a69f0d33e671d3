#include "fakehosts.h"
#include "soundfill.h"

#include "model/nativepath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

namespace mirvane {
namespace {

using test::addSound;
using test::DocFixture;

// Names as a shell or another program may hand them over: not all UTF-8.
const QByteArray kNames[] = {
    "caf\xc3\xa9.lec",          // UTF-8
    "a\xff.lec",                // a byte that never starts UTF-8
    "caf\xe9.lec",              // Latin-1
    "\xc3.lec",                 // a sequence cut short
    "\xed\xa0\x80.lec",         // an encoded surrogate
    "\xe0\x80\xaf.lec",         // an overlong form
    "\xf0\x9f\x82\x80\xdc.lec", // a character whose low half is U+DC80, then a stray byte
};

TEST(NativePath, EveryNameTurnsBackIntoItsOwnBytesAndUtf8ReadsAsQtReadsIt)
{
    for (const QByteArray& bytes : kNames) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        const QString name = fileNameFromNative(bytes);
        EXPECT_EQ(nativeFileName(name), bytes);
        if (QString::fromUtf8(bytes).toUtf8() == bytes)
            EXPECT_EQ(name, QFile::decodeName(bytes));
        else
            EXPECT_NE(name, fileNameFromNative(QString::fromUtf8(bytes).toUtf8()));
    }
}

QList<QByteArray> namesIn(const QByteArray& folder)
{
    QList<QByteArray> names;
    if (DIR* d = ::opendir(folder.constData())) {
        while (const dirent* e = ::readdir(d))
            if (qstrcmp(e->d_name, ".") != 0 && qstrcmp(e->d_name, "..") != 0)
                names.append(e->d_name);
        ::closedir(d);
    }
    return names;
}

TEST(NativePath, ALectureIsSavedAndOpenedUnderTheBytesOfItsName)
{
    for (const QByteArray& bytes : kNames) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        const QString path = fileNameFromNative(folder + '/' + bytes);
        DocFixture f;
        addSound(*f.doc.audio, 0, 3, 1);
        QString error;
        ASSERT_TRUE(f.doc.onSaveDocument(path, &error)) << error.toStdString();
        EXPECT_EQ(namesIn(folder), QList<QByteArray>{bytes});
        // Saved again, it replaces itself and leaves nothing beside it.
        ASSERT_TRUE(f.doc.onSaveDocument(path, &error)) << error.toStdString();
        EXPECT_EQ(namesIn(folder), QList<QByteArray>{bytes});
        DocFixture g;
        ASSERT_TRUE(g.doc.onOpenDocument(path, &error)) << error.toStdString();
        g.doc.audio->selectBoard(0);
        EXPECT_EQ(g.doc.audio->boardChunkCount(), 3);
        EXPECT_EQ(g.doc.path, path);
        // QTemporaryDir cannot name it to remove it.
        ::unlink((folder + '/' + bytes).constData());
    }
}

}  // namespace
}  // namespace mirvane
