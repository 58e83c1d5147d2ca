#include "platform/tcontrolgadget.h"

#include <QToolBar>

void TControlGadget::append_to(QToolBar& bar) {
    if (control_) bar.addWidget(control_);
}
