#include "platform/tseparatorgadget.h"

#include <QToolBar>

void TSeparatorGadget::append_to(QToolBar& bar) { bar.addSeparator(); }
