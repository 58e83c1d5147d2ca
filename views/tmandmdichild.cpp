#include "views/tmandmdichild.h"

#include <algorithm>
#include <cstdlib>

#include "effects/make3d.h"
#include "effects/pal_anim.h"
#include "files/any_view_file.h"
#include "files/deep_view_file.h"
#include "files/file_messages.h"
#include "files/getfile_n.h"
#include "files/view_file.h"
#include "palette/count_map.h"
#include "palette/flat_image.h"
#include "palette/make_pal.h"
#include "palette/view_settings.h"
#include "platform/animation_pump.h"
#include "platform/message_box.h"
#include "platform/sys_clock.h"
#include "platform/wait_cursor.h"
#include "views/tmandmdiclient.h"

namespace {

constexpr int overview_bitmap = 1;    // bitmap resource of the overview picture
constexpr int overview_size = 500;    // pixels, both directions
constexpr int min_drag = 3;           // pixels a selection must span in each direction
constexpr int min_frame_width = 128;  // pixels
constexpr int min_frame_height = TMDIChild::frame_height_allowance + 64;  // pixels

}  // namespace

TMandMDIChild::TMandMDIChild(TMandMDIClient& parent, const char* title)
    : TMDIChild(parent, title), client(&parent) {
    take_settings();
    Scroller->SetUnits(scroll_unit, scroll_unit);
    Scroller->SetRange(0, 0);
}

TMandMDIChild::~TMandMDIChild() {
    if (client) client->MDIClose(hwnd);
    if (HasCapture()) ReleaseCapture();
}

void TMandMDIChild::take_settings() {
    const view_settings s = view_settings::snapshot(client->contpal, client->palcont, client->gval,
                                                    client->wval, client->interval, client->height3d);
    contpal = s.contpal;
    gfac = s.gfac;
    wfac = s.wfac;
    interval = s.interval;
    height3d = s.height3d;
    palcont = s.palcont;
}

bool TMandMDIChild::draw_mand(const Md_Rect& region, bool first) {
    rect = region;
    if (first) {
        dib = TDib::LoadResource(overview_bitmap);
        sizex = overview_size;
        sizey = overview_size;
        if (dib) pal = std::make_unique<TPalette>(dib->data().rgb_table().data(), 256);
        Scroller->SetTotalExtent(overview_size, overview_size);
    } else {
        sizey = static_cast<int>(show->get_sizey());
        sizex = static_cast<int>(show->get_sizex());
        get_map(false);
        Scroller->SetRange(0, 0);
    }
    showwin(false);
    return true;
}

bool TMandMDIChild::get_map(bool quarter) {
    if (!show) return false;
    // New settings may make the relief too tall to draw: the view shows its flat image instead.
    if (quarter && !relief_fits(show->get_sizex(), show->get_sizey(), height3d)) {
        message_box::show(GetHandle(), relief_too_large_message, "エラー", message_box::icon::exclamation);
        quarter = false;
        on3d = 0;
    }
    cmap = set_pal(*show, contpal, gfac, wfac);
    pal = make_pal();
    if (quarter) {
        make3d();
        return true;
    }
    dib = std::make_unique<TDib>(make_flat(*show, cmap));
    Scroller->SetTotalExtent(dib->Width(), dib->Height());
    adjust();
    return true;
}

void TMandMDIChild::make3d() {
    if (!show) return;
    wait_cursor busy;
    dib.reset();
    dib = std::make_unique<TDib>(::make3d(*show, cmap, height3d));
    Scroller->SetTotalExtent(dib->Width(), dib->Height());
    adjust();
}

void TMandMDIChild::change3d(int before) {
    get_map(before == 0);
    // The new image starts unscrolled and without the old one's scroll bars, as a new view does, so
    // that switching back gives the first geometry again.
    Scroller->SetRange(0, 0);
    showwin(true);
}

bool TMandMDIChild::anime(int mode) {
    if (!show || !pal) return false;
    pal_anim run(cmap);
    if (!run.enough()) {
        message_box::show(GetHandle(), "使われている色が少なすぎます", "Error",
                          message_box::icon::exclamation);
        return false;
    }
    anim_rand& rng = client->rng;
    rng.srand(anim_rand::seed_from_elapsed_ms(sys_clock::elapsed_ms()));
    run.start(mode, rng);
    TClientDC dc(*this);
    if (interval == 0) interval = pal_anim::auto_interval(run.used_count());
    view_palette entries{};
    pal->GetPaletteEntries(0, view_palette_size, entries.data());
    {
        // Input waits until the stop click; the worker's messages are handled meanwhile.
        animation_pump pump(*this);
        bool stop = false;
        while (!stop) {
            run.pass(rng);
            for (int s = 0; s < run.used_count() && !stop; ++s) {
                anime_show(run, s, entries.data(), dc);
                sys_clock::sleep_ms(interval);
                stop = pump.pump();
            }
            UpdateWindow();
        }
    }
    anime_cnv(run.used());
    return true;
}

void TMandMDIChild::anime_show(const pal_anim& run, int step, pal_entry* entries, TDC& dc) {
    run.fill_step(step, entries);
    // The view shows the new colours before this returns; its image stays as it is.
    pal->AnimatePalette(axis_first_entry, axis_positions, entries + axis_first_entry);
    dc.SelectObject(*pal, false);
    dc.RealizePalette();
    dc.RestorePalette();
}

bool TMandMDIChild::anime_cnv(const std::array<bool, 202>& used) {
    view_palette shown{};
    pal->GetPaletteEntries(0, view_palette_size, shown.data());
    return ::anime_cnv(used, shown.data(), palcont, client->palcont, client->stockcol);
}

bool TMandMDIChild::ioview(bool save) {
    if (save && !show) return false;
    // A deep view is saved as a deep view file; the load dialog offers both kinds, and the file's first
    // bytes tell them apart.
    if (!getfile_n(save, save && deep ? 3 : 2, GetHandle())) return false;
    any_view loaded;
    const view_file_result r =
        save ? (deep ? write_deep_view(szName, *show, *deep) : write_view_file(szName, *show, rect))
             : read_any_view(szName, loaded);
    if (r != view_file_result::ok) {
        message_box::show(GetHandle(), view_file_message(r), file_error_caption,
                          message_box::icon::exclamation);
        return false;
    }
    if (save) return true;
    if (loaded.is_deep) {
        sizex = static_cast<int>(loaded.deep.show->get_sizex());
        sizey = static_cast<int>(loaded.deep.show->get_sizey());
        rect = loaded.deep.region.to_md_rect();
        deep = std::move(loaded.deep.region);
        show = std::move(loaded.deep.show);
    } else {
        sizex = static_cast<int>(loaded.flat.sizex);
        sizey = static_cast<int>(loaded.flat.sizey);
        rect = loaded.flat.rect;
        deep.reset();
        show = std::move(loaded.flat.show);
    }
    precision.reset();
    get_map(false);
    showwin(false);
    return true;
}

std::unique_ptr<TPalette> TMandMDIChild::make_pal() const {
    const view_palette entries = ::make_pal(palcont);
    return std::make_unique<TPalette>(entries.data(), view_palette_size);
}

void TMandMDIChild::set_newpal() {
    take_settings();
    get_map(on3d != 0);
    Invalidate(true);
}

void TMandMDIChild::showwin(bool fromdib) {
    ShowWindow(SW_SHOWNORMAL);
    SetFocus();
    const TSize area = client->GetClientSize();
    const bool use_dib = fromdib && dib;
    const int iw = use_dib ? dib->Width() : sizex;
    const int ih = use_dib ? dib->Height() : sizey;
    const TRect w = GetWindowRect();
    int width = std::min(area.cx, iw + frame_width_allowance) - w.left;
    int height = std::min(area.cy, ih + frame_height_allowance) - w.top;
    // A view whose corner lies far right or low would be left with no size at all: it keeps at
    // least a small frame (never more than the image needs).
    width = std::max(width, std::min(iw + frame_width_allowance, min_frame_width));
    height = std::max(height, std::min(ih + frame_height_allowance, min_frame_height));
    SetWindowPos(w.left, w.top, width, height);
}

void TMandMDIChild::EvSize(unsigned sizeType, const TSize& size) {
    if (sizeType == SIZE_RESTORED || sizeType == SIZE_MAXIMIZED) adjust();
    TMDIChild::EvSize(sizeType, size);
}

void TMandMDIChild::adjust() {
    if (!HasFocus() || adjusting) return;
    adjusting = true;
    const TSize area = GetClientSize();
    const int iw = dib ? dib->Width() : 0;
    const int ih = dib ? dib->Height() : 0;
    // Up to 4 pixels of a larger image stay out of reach: the range is in whole units.
    Scroller->SetRange(std::max(0, iw - area.cx) / scroll_unit, std::max(0, ih - area.cy) / scroll_unit);
    Invalidate(true);
    adjusting = false;
}

void TMandMDIChild::Paint(TDC& dc, bool /*erase*/, TRect& /*rect*/) {
    if (!dib) return;
    const bool realise = pal && IsTopmost();
    if (realise) {
        dc.SelectObject(*pal, false);
        dc.RealizePalette();
    }
    // Every view shows its own palette's colours on this display, realised or not.
    dc.SetDIBitsToDevice(0, 0, *dib, pal.get());
    if (realise) dc.RestorePalette();
}

bool TMandMDIChild::EvQueryNewPalette() {
    if (!pal) return true;
    TClientDC dc(*this);
    dc.SelectObject(*pal, false);
    if (dc.RealizePalette() > 0) Invalidate(true);
    dc.RestorePalette();
    return true;
}

void TMandMDIChild::EvPaletteChanged(HWND changedBy) {
    if (changedBy == GetHandle() || !pal) return;
    TClientDC dc(*this);
    dc.SelectObject(*pal, false);
    if (dc.RealizePalette() > 0) dc.UpdateColors();
    dc.RestorePalette();
}

TRect TMandMDIChild::span(const TPoint& p, const TPoint& q) {
    return TRect{std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
}

TPoint TMandMDIChild::scroll_offset() const { return TPoint{Scroller->XOffset(), Scroller->YOffset()}; }

void TMandMDIChild::EvLButtonDown(unsigned /*modKeys*/, const TPoint& point) {
    if (dragdc || on3d) return;
    SetCapture();
    const TPoint off = scroll_offset();
    imgorg = TPoint{point.x + off.x, point.y + off.y};
    dragdc = std::make_unique<TClientDC>(*this);
    dragorg = std::make_unique<TPoint>(point);
    lastpt = point;
}

void TMandMDIChild::EvMouseMove(unsigned /*modKeys*/, const TPoint& point) {
    if (!dragdc) return;
    // The new band first, then the old one away.
    dragdc->DrawFocusRect(span(*dragorg, point));
    dragdc->DrawFocusRect(span(*dragorg, lastpt));
    lastpt = point;
}

void TMandMDIChild::EvLButtonUp(unsigned /*modKeys*/, const TPoint& point) {
    if (!dragdc) {
        Invalidate(false);
        return;
    }
    if (std::abs(point.x - dragorg->x) < min_drag || std::abs(point.y - dragorg->y) < min_drag) {
        dragdc->DrawFocusRect(span(*dragorg, point));
        ReleaseCapture();
        dragdc.reset();
        dragorg.reset();
        BringWindowToTop();
        Invalidate(false);
        return;
    }
    const TPoint off = scroll_offset();
    sel = span(imgorg, TPoint{point.x + off.x, point.y + off.y});
    ReleaseCapture();
    dragdc.reset();
    dragorg.reset();
    // The band stays on screen as a mark of the selection until the next repaint.
    client->NextView(hwnd);
}
