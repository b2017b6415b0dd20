// LoadProgressBar: the bar of a load that runs on the GUI thread, 0 to 100 without its text, starting at 0.
#pragma once

#include <QProgressBar>

namespace ts8840::pagekit {

class LoadProgressBar : public QProgressBar {
public:
    explicit LoadProgressBar(QWidget* parent = nullptr);

    // The load runs on this thread: the bar paints itself at once, without a pass through the event loop.
    void ShowNow(int position);
};

}  // namespace ts8840::pagekit
