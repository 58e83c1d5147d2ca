#include "views/tmandmdiclient.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include <QDialog>
#include <QPointer>

#include "effects/make3d.h"
#include "engine/deep_worker.h"
#include "engine/mandelbro.h"
#include "files/bmp_export.h"
#include "files/data_path.h"
#include "files/file_messages.h"
#include "files/getfile_n.h"
#include "files/png_export.h"
#include "palette/change_col.h"
#include "palette/pal_file.h"
#include "platform/help_viewer.h"
#include "platform/jobmeter.h"
#include "platform/message_box.h"
#include "platform/modal_seam.h"
#include "platform/resources.h"
#include "platform/tdc.h"
#include "platform/tgauge.h"
#include "views/command_ids.h"
#include "views/tmandmdichild.h"

namespace {

constexpr int small_icon = 401;

void set_meter(int value) {
    if (jobmeter) jobmeter->SetValue(value);
}

// The active view when it has a grid, else nullptr: the view the file commands act on.
TMandMDIChild* view_with_grid(TMandMDIClient& client) {
    TMandMDIChild* v = client.get_kidcount() != 0 ? client.get_kid() : nullptr;
    return v && v->show ? v : nullptr;
}

// Writes the view's current image (the relief while the quarter view is shown) with the colours of
// its logical palette: PNG for a name ending in ".png", else BMP.
bool export_picture(TMandMDIChild& v, const std::string& path) {
    const TDib* dib = v.get_dib();
    if (!dib) return false;
    std::vector<pal_entry> colours(v.pal ? static_cast<std::size_t>(v.pal->GetNumEntries()) : 0);
    if (!colours.empty()) v.pal->GetPaletteEntries(0, static_cast<int>(colours.size()), colours.data());
    if (!is_png_name(path)) return bmp_export(path, dib->data(), colours.data(), colours.size());
    // A deep view's picture carries its region exactly.
    if (v.deep)
        return png_export(path, dib->data(), colours.data(), colours.size(),
                          deep_picture_notes{*v.deep, v.show->get_lim()});
    // A view opened from a file does not know its precision: a zoom into its region would use this one.
    const working_precision precision =
        v.precision ? *v.precision : zoom_precision(v.rect, v.show->get_basesize()).precision;
    return png_export(path, dib->data(), colours.data(), colours.size(),
                      picture_notes{v.rect, v.show->get_lim(), precision});
}

}  // namespace

TMandMDIClient::TMandMDIClient() {
    palcont = startup_palette("default.pal");
    startup_swatches(palcont, stockcol);
    init_prim();
    currentdir_.clear();
    if (char* cwd = getcwd(nullptr, 0)) {
        currentdir_ = cwd;
        std::free(cwd);
    }

    SetCommand(CM_FILENEW, [this] { CmFileNew(); });
    SetCommand(CM_ABST, [this] { CmAbst(); });
    SetCommand(CM_CANCEL, [this] { CmCancel(); });
    SetCommand(CM_CHOOSEPAL, [this] { CmChoosePal(); });
    SetCommand(CM_PALETTELD, [this] { CmPaletteLd(); });
    SetCommand(CM_PALETTESV, [this] { CmPaletteSv(); });
    SetCommand(CM_ANIMATION, [this] { CmAnimation(); });
    SetCommand(CM_ANIMATIONN, [this] { CmAnimationn(); });
    SetCommand(CM_ON3D, [this] { CmOn3D(); });
    SetCommand(CM_LDVIEW, [this] { CmLdView(); });
    SetCommand(CM_SVVIEW, [this] { CmSvView(); });
    SetCommand(CM_BMPSAVE, [this] { CmBMPSave(); });
    SetCommand(CM_HELPINDEX, [this] { CmHelpIndex(); });
    SetCommand(CM_ABOUT, [this] { CmAbout(); });
}

TMandMDIClient::~TMandMDIClient() {
    // Each view's destructor takes it out of the table.
    for (int i = kidcount - 1; i >= 0; --i) {
        TMandMDIChild* v = kid[i];
        v->Destroy(0);
        delete v;
    }
    // The worker sends nothing more once it sees 2.
    if (worker) {
        worker->stop.store(2);
        worker->wait_finished();
        worker.reset();
    }
    if (deepworker) {
        deepworker->stop.store(2);
        deepworker->wait_finished();
        deepworker.reset();
    }
    jobshow.reset();
}

TMDIChild* TMandMDIClient::InitChild() {
    if (kidcount >= max_kids) return nullptr;
    auto* v = new TMandMDIChild(*this, "Window");
    kid[kidcount] = v;
    v->SetIconSm(small_icon);
    v->ShowWindow(SW_HIDE);
    return v;
}

bool TMandMDIClient::childbirth() {
    if (kidcount == max_kids) {
        MessageBox("ウィンドウが多すぎます。どれかを閉じてください。", "guidance",
                   message_box::icon::exclamation);
        return false;
    }
    if (!CreateChild()) return false;
    kid[kidcount]->hwnd = kid[kidcount]->GetHandle();
    return true;
}

int TMandMDIClient::find_id(HWND h) const {
    int i = 0;
    while (i < kidcount && kid[i]->hwnd != h) ++i;
    return i;
}

TMandMDIChild* TMandMDIClient::get_kid() {
    if (TMDIChild* active = GetActiveMDIChild()) {
        const int i = find_id(active->GetHandle());
        // A window that is not (or no longer) in the table counts as no active view.
        if (i < kidcount) return kid[i];
    }
    return kid[0];
}

void TMandMDIClient::MDIClose(HWND h) {
    const int i = find_id(h);
    if (i == kidcount) return;
    for (int j = i; j + 1 < kidcount; ++j) kid[j] = kid[j + 1];
    kid[kidcount - 1] = nullptr;
    --kidcount;
    Invalidate(true);
}

void TMandMDIClient::init_prim() {
    nextrect = Md_Rect{0, 0, 1, 1};
    nextdeep = deep_rect::from_md_rect(nextrect);
}

// Below the extended limit the job no longer runs the extended worker, whose neighbouring pixels would
// share their coordinates and make blocks: it computes a deep view of the exact region (a deliberate
// change; the warning stays). A deep view's next region comes from its own region exactly; one that is
// above the limit again is computed by the ordinary worker, rounded to extended precision.
void TMandMDIClient::NextView(HWND h) {
    const int i = find_id(h);
    if (i == kidcount) return;
    TMandMDIChild* v = kid[i];
    const zoom_choice choice = zoom_selection(v->rect, v->deep ? &*v->deep : nullptr, v->sel, v->sizex,
                                              v->sizey, basesize, nextrect, nextdeep);
    precision = choice.precision;
    deepnext = choice.beyond_extended;
    ready = true;
    if (choice.beyond_extended) MessageBox("精度の限界です", "エラー", message_box::icon::exclamation);
}

void TMandMDIClient::CmFileNew() {
    init_prim();
    if (childbirth()) {
        ++kidcount;
        kid[kidcount - 1]->draw_mand(nextrect, true);
    }
}

void TMandMDIClient::CmAbst() {
    if (is_running()) return;  // one job at a time
    if (deepnext) {
        // A deep region too elongated for any image, or deeper than a deep region goes, cannot be computed.
        unsigned sx = 0, sy = 0;
        if (!deep_grid_size(nextdeep, basesize, sx, sy)) {
            MessageBox("この領域は計算できません", "エラー", message_box::icon::exclamation);
            return;
        }
        jobrect = nextrect;
        jobdeep = nextdeep;
        jobshow = std::make_unique<show_obj>(lim, basesize, sx, sy);
        deepworker = std::make_unique<deep_worker>(jobdeep, jobshow->get_count(), lim, sx, sy,
                                                   &GetNotifySink(), threads_);
        if (progress_hook_) deepworker->set_progress_hook(progress_hook_, progress_ctx_);
        deepworker->Start();
        return;
    }
    // A region too thin for extended precision, or too elongated for any image, cannot be computed.
    if (!grid_fits(nextrect, basesize)) {
        MessageBox("この領域は計算できません", "エラー", message_box::icon::exclamation);
        return;
    }
    jobrect = nextrect;
    jobshow = std::make_unique<show_obj>(lim, basesize, 0, 0);
    const Md_Rect inf = jobshow->get_inf(jobrect);
    worker = std::make_unique<mandelbro>(inf, jobshow->get_count(), lim, precision, jobshow->get_sizex(),
                                         jobshow->get_sizey(), &GetNotifySink(), threads_);
    if (progress_hook_) worker->set_progress_hook(progress_hook_, progress_ctx_);
    worker->Start();
}

void TMandMDIClient::CmCancel() {
    if (worker) worker->stop.store(1);
    if (deepworker) deepworker->stop.store(1);
}

long TMandMDIClient::calc_end(unsigned wParam, long /*lParam*/) {
    if (wParam >= 2) {
        set_meter(static_cast<int>(wParam - 2));
        return 0;
    }
    if (!is_running()) return 0;
    // The end message is the worker's last action: this wait is short.
    std::optional<working_precision> job_precision;
    if (worker) {
        worker->wait_finished();
        job_precision = worker->get_precision();
        worker.reset();
    }
    std::optional<deep_rect> job_deep;
    if (deepworker) {
        deepworker->wait_finished();
        deepworker.reset();
        job_deep = std::move(jobdeep);
    }
    // The grid leaves the job before any message box can run a nested loop, so that a job started
    // from there keeps its own grid.
    std::unique_ptr<show_obj> grid = std::move(jobshow);
    const Md_Rect region = job_deep ? job_deep->to_md_rect() : jobrect;
    if (wParam == 0 && childbirth()) {
        ++kidcount;
        TMandMDIChild* v = kid[kidcount - 1];
        v->show = std::move(grid);
        v->precision = job_precision;
        v->deep = std::move(job_deep);
        v->draw_mand(region, false);
    }
    grid.reset();
    ready = false;
    set_meter(0);
    return 0;
}

void TMandMDIClient::CmAnimation() { anim_call(true); }
void TMandMDIClient::CmAnimationn() { anim_call(false); }

void TMandMDIClient::anim_call(bool free) {
    if (!TDC::IsPaletteDevice()) {
        MessageBox("256色モードで使用してください", "guidance", message_box::icon::information);
        return;
    }
    TMandMDIChild* v = view_with_grid(*this);
    if (!v) return;
    // The tint is drawn before the run seeds the generator afresh.
    const int mode = free ? 0 : rng.rand() % 3 + 1;
    v->anime(mode);
}

void TMandMDIClient::CmOn3D() {
    TMandMDIChild* v = view_with_grid(*this);
    if (!v) return;
    // A relief too large for memory is refused before anything is made for it.
    if (!v->on3d && !relief_fits(v->show->get_sizex(), v->show->get_sizey(), v->height3d)) {
        MessageBox(relief_too_large_message, "エラー", message_box::icon::exclamation);
        return;
    }
    const int before = v->on3d;
    v->on3d = before ? 0 : 1;
    v->change3d(before);
}

void TMandMDIClient::CmPaletteLd() {
    if (!getfile_n(false, 1, GetHandle())) return;
    Pal_Contents loaded;
    const pal_file_result r = load_palette(szName, loaded);
    if (r != pal_file_result::ok) {
        MessageBox(pal_file_message(r), file_error_caption, message_box::icon::exclamation);
        return;
    }
    palcont = loaded;
    // The active view alone takes the new settings; the others keep their colours.
    if (TMandMDIChild* v = view_with_grid(*this)) v->set_newpal();
}

void TMandMDIClient::CmPaletteSv() { filesv(true); }

void TMandMDIClient::CmBMPSave() { filesv(false); }

void TMandMDIClient::filesv(bool palette) {
    QPointer<TMandMDIChild> v = view_with_grid(*this);
    if (!v) return;
    if (!getfile_n(true, palette ? 1 : 0, GetHandle())) return;
    if (!v || !v->show) return;  // the view went away while the dialog was open
    const bool ok =
        palette ? save_palette(szName, v->palcont) == pal_file_result::ok : export_picture(*v, szName);
    if (!ok) MessageBox(file_msg_cannot_open, file_error_caption, message_box::icon::exclamation);
}

void TMandMDIClient::CmSvView() {
    if (TMandMDIChild* v = view_with_grid(*this)) v->ioview(true);
}

void TMandMDIClient::CmLdView() {
    if (!childbirth()) return;
    // The hidden window holds its place in the table while the dialog is open, so that a job
    // ending meanwhile opens its view in the next entry.
    ++kidcount;
    QPointer<TMandMDIChild> v = kid[kidcount - 1];
    if (v->ioview(false) || !v) return;
    v->Destroy(0);
    delete v.data();  // leaves the table
}

void TMandMDIClient::CmChoosePal() {
    constexpr int settings_dialog = 5;
    ChangeCol dialog(manager_settings{contpal, wval, palcont, stockcol, gval, interval, lim, basesize,
                                      height3d, custcolors, help_file_path(currentdir_)},
                     GetHandle(), settings_dialog);
    if (dialog.Execute() != IDOK) return;
    // The active view alone takes the new settings, when it has a grid.
    if (TMandMDIChild* v = view_with_grid(*this)) v->set_newpal();
}

void TMandMDIClient::CmHelpIndex() { help_viewer::show_contents(GetHandle(), help_file_path(currentdir_)); }

// Dialog 3 is the About box, registered by the application.
void TMandMDIClient::CmAbout() {
    if (std::unique_ptr<QDialog> box = resources::dialog(3, GetHandle())) modal_seam::exec(*box);
}

void TMandMDIClient::EvCommandEnable(TCommandEnabler& ce) {
    const unsigned id = ce.GetId();
    if (id == CM_CANCEL) {
        ce.Enable(is_running());
        return;
    }
    if (id == CM_ABST) {
        ce.Enable(ready && !is_running());
        return;
    }
    if (id >= CM_ANIMATION && id <= CM_ON3D) {
        TMandMDIChild* v = kidcount != 0 ? get_kid() : nullptr;
        if (!v || !v->show) {
            ce.Enable(false);
            return;
        }
        if (id == CM_ON3D) ce.SetCheck(v->on3d ? 1 : 0);
        ce.Enable(true);
        return;
    }
    DefaultCommandEnable(ce);
}
