#include "platform/tbuttongadget.h"

#include <QAction>
#include <QToolBar>

#include "platform/resources.h"
#include "platform/tdecoratedmdiframe.h"

TButtonGadget::TButtonGadget(int glyphId, unsigned command) : glyph_(glyphId), command_(command) {}

void TButtonGadget::append_to(QToolBar& bar) {
    auto* b = new QToolButton(&bar);
    b->setIcon(QIcon(resources::glyph(glyph_)));
    b->setIconSize(QSize(16, 16));
    b->setAutoRaise(true);
    // Checkable only so that a checked command is drawn pressed; a click never toggles it.
    b->setCheckable(true);
    b->setChecked(false);
    b->setEnabled(false);
    QObject::connect(b, &QToolButton::clicked, b, [this](bool) {
        if (button_) button_->setChecked(check_ != 0);
        if (frame_) frame_->send_command(command_);
    });
    bar.addWidget(b);
    button_ = b;
}

void TButtonGadget::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (button_) button_->setEnabled(enabled);
}

void TButtonGadget::SetCheck(int state) {
    check_ = state ? 1 : 0;
    if (button_) button_->setChecked(check_ != 0);
}
