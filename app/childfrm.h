#pragma once

// The frame of one board window inside the main window. Its title is the
// board view's to set; closing it asks the lecture, which may refuse.

#include <QMdiSubWindow>

namespace mirvane {

class BoardWidget;
class LectureDocument;

class CChildFrame : public QMdiSubWindow {
public:
    explicit CChildFrame(LectureDocument& lecture);
    ~CChildFrame() override;

    BoardWidget& board() const { return *board_; }
    LectureDocument& lecture() const { return lecture_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    LectureDocument& lecture_;
    BoardWidget* board_;
};

}  // namespace mirvane
