#include "platform/tcontrolbar.h"

#include <QFont>

#include "platform/tbuttongadget.h"
#include "platform/tdecoratedmdiframe.h"
#include "platform/tip_text.h"

TControlBar::TControlBar(TDecoratedMDIFrame& parent, int fontPoints) : QToolBar(&parent), frame_(parent) {
    setOrientation(Qt::Horizontal);
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(16, 16));
    QFont f = font();
    f.setPointSize(fontPoints);
    f.setBold(false);
    f.setItalic(false);
    setFont(f);
    toggleViewAction()->setEnabled(false);
}

TControlBar::~TControlBar() = default;

void TControlBar::Insert(TGadget* gadget) {
    gadgets_.emplace_back(gadget);
    if (auto* b = dynamic_cast<TButtonGadget*>(gadget)) b->set_sender(&frame_);
    gadget->append_to(*this);
    if (auto* b = dynamic_cast<TButtonGadget*>(gadget); b && b->button())
        b->button()->setToolTip(QString::fromStdString(tip_text(frame_.menu_text(b->GetId()))));
}
