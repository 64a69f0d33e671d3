#pragma once

// A lecture in memory, exported to a file in a temporary folder and read back.

#include "audio/audiomanager.h"
#include "audio/nullwavedevice.h"
#include "export/animation.h"
#include "export/exportdriver.h"
#include "model/headlesshost.h"
#include "model/scribbledoc.h"
#include "tests/export/swfreader.h"
#include "tests/model/soundfill.h"

#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace mirvane::test {

// A file's sound as ffmpeg decodes it, 16-bit mono at 22050 Hz; raw is a scratch file.
std::vector<std::int16_t> decodeWithFfmpeg(const QString& ffmpeg, const QString& file, const QString& raw);

class ExportFixture : public ::testing::Test {
protected:
    // One job unless a test asks for more: the movie is then the one a single encoder makes.
    ExportFixture() : doc(host, host, &backend)
    {
        doc.onNewDocument();
        animation::_anim_jobs = 1;
    }
    ~ExportFixture() override
    {
        if (animation::_anim_active)
            animation::anim_cancel();
        animation::_anim_jobs = 0;
    }

    void add(int board, int frame, int kind, int phase, int x, int y, int color = 1)
    {
        doc.boards[static_cast<std::size_t>(board)].append(makeEvent(frame, kind, phase, x, y, color));
    }

    QString path() const { return dir.filePath(QStringLiteral("movie.swf")); }

    bool start()
    {
        QString error;
        const bool ok = startExport(doc, path(), EXPORT_SWF, &error);
        EXPECT_TRUE(ok) << error.toStdString();
        return ok;
    }

    void finish()
    {
        for (int guard = 0; animation::_anim_active && guard < 1000000; ++guard)
            exportStep(doc);
    }

    // Exports the lecture and reads the movie back.
    Movie exportMovie()
    {
        if (start())
            finish();
        const QString error = takeExportError();
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return readMovieFile(path().toStdString());
    }

    HeadlessHost host;
    NullWaveBackend backend;
    CScribbleDoc doc;
    QTemporaryDir dir;
};

std::vector<int> codesOf(const std::vector<const Tag*>& tags);
// The drawing shapes (not the pointer or controls) and placements of a frame, in order.
std::vector<Shape> shapesIn(const std::vector<const Tag*>& frame);
std::vector<Place> placesIn(const std::vector<const Tag*>& frame);
std::optional<Place> placeAtDepth(const std::vector<const Tag*>& frame, int depth);

}  // namespace mirvane::test
