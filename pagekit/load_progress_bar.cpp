// The load pages' progress bar.
#include "pagekit/load_progress_bar.h"

namespace ts8840::pagekit {

LoadProgressBar::LoadProgressBar(QWidget* parent) : QProgressBar(parent) {
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
}

void LoadProgressBar::ShowNow(int position) {
    setValue(position);
    repaint();
}

}  // namespace ts8840::pagekit
