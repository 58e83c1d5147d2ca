#include "platform/modal_seam.h"

#include <QDialog>

namespace {
modal_seam::hook& current_hook() {
    static modal_seam::hook h;
    return h;
}
}  // namespace

int modal_seam::exec(QDialog& dialog) {
    if (current_hook()) return current_hook()(dialog);
    return dialog.exec();
}

modal_seam::hook modal_seam::set_hook(hook h) {
    hook old = std::move(current_hook());
    current_hook() = std::move(h);
    return old;
}
