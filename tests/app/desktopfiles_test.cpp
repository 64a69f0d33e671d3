/*
 * Checks the two files that introduce the program to a Linux desktop, the desktop entry and the
 * MIME type description, as they stand in the resources folder. Each test parses its file, gathers
 * the interesting values and compares them with fixed texts. The magic number is compared with
 * LECTURE_MAGIC from the lecture file code instead, so the description cannot drift away from the
 * constant unnoticed.
 */
#include "model/lecturefile.h"

#include <QFile>
#include <QMap>
#include <QTest>
#include <QXmlStreamReader>

using namespace mirvane;

namespace {

QString resource(const char* name)
{
    return QStringLiteral(MIRVANE_RESOURCES_DIR "/") + QLatin1String(name);
}

}  // namespace

class DesktopFilesTest : public QObject {
    Q_OBJECT

private slots:
    void desktopEntry()
    {
        QFile file(resource("mirvane.desktop"));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        // Reads the group header off the file, so the loop below starts at the first key.
        QVERIFY(file.readLine().trimmed() == "[Desktop Entry]");
        QMap<QString, QString> keys;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            const qsizetype eq = line.indexOf(u'=');
            // Skips lines without an equals sign or with nothing before it. "Name=Mirvane" has it
            // at 4, giving the key "Name" and the value from 5 on.
            if (eq > 0)
                keys.insert(line.left(eq), line.mid(eq + 1));
        }
        QCOMPARE(keys.value("Type"), QStringLiteral("Application"));
        QCOMPARE(keys.value("Name"), QStringLiteral("Mirvane"));
        QCOMPARE(keys.value("Exec"), QStringLiteral("mirvane %f"));
        QCOMPARE(keys.value("Icon"), QStringLiteral("mirvane"));
        QCOMPARE(keys.value("MimeType"), QStringLiteral("application/x-mirvane-lecture;"));
        QCOMPARE(keys.value("Categories"), QStringLiteral("Education;"));
        QCOMPARE(keys.value("Terminal"), QStringLiteral("false"));
    }

    // The file type is known by its extension and by the magic number the
    // lecture writer puts first.
    void lectureFileType()
    {
        QFile file(resource("mirvane-mime.xml"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QString type, comment, glob, matchType, matchValue, matchOffset;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const auto a = xml.attributes();
            if (xml.name() == u"mime-type")
                type = a.value("type").toString();
            else if (xml.name() == u"comment")
                comment = xml.readElementText();
            else if (xml.name() == u"glob")
                glob = a.value("pattern").toString();
            else if (xml.name() == u"match") {
                matchType = a.value("type").toString();
                matchValue = a.value("value").toString();
                matchOffset = a.value("offset").toString();
            }
        }
        // atEnd() also turns true on a parse error, so a broken file ends the loop quietly and is
        // caught only here.
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(type, QStringLiteral("application/x-mirvane-lecture"));
        QCOMPARE(comment, QStringLiteral("Lecture Document"));
        QCOMPARE(glob, QStringLiteral("*.lec"));
        QCOMPARE(matchType, QStringLiteral("little32"));
        QCOMPARE(matchOffset, QStringLiteral("0"));
        bool ok = false;
        // Base 0 lets the prefix decide, so a value written with 0x is read as hexadecimal. A text
        // that does not fit an int gives 0 and clears ok.
        QCOMPARE(matchValue.toInt(&ok, 0), LECTURE_MAGIC);
        QVERIFY(ok);
    }
};

QTEST_MAIN(DesktopFilesTest)
#include "desktopfiles_test.moc"
