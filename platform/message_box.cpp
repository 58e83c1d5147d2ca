#include "platform/message_box.h"

#include <QMessageBox>
#include <QString>

#include "platform/modal_seam.h"

namespace {
message_box::hook& current_hook() {
    static message_box::hook h;
    return h;
}
}  // namespace

void message_box::show(HWND owner, const std::string& text, const std::string& caption, icon kind) {
    if (current_hook()) {
        current_hook()(record{owner, text, caption, kind});
        return;
    }
    QMessageBox box(owner);
    box.setWindowTitle(QString::fromStdString(caption));
    box.setText(QString::fromStdString(text));
    switch (kind) {
        case icon::exclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case icon::information:
            box.setIcon(QMessageBox::Information);
            break;
        case icon::stop:
            box.setIcon(QMessageBox::Critical);
            break;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    modal_seam::exec(box);
}

message_box::hook message_box::set_hook(hook h) {
    hook old = std::move(current_hook());
    current_hook() = std::move(h);
    return old;
}
