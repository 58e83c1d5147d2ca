#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QThread>

#include "engine/deep_rect.h"
#include "engine/dib8.h"
#include "platform/jobmeter.h"
#include "platform/message_box.h"
#include "platform/resources.h"
#include "platform/tcommandenabler.h"
#include "platform/tgauge.h"
#include "views/tmandmdichild.h"
#include "views/tmandmdiclient.h"

// Makes the region the next job's region as a zoom over the whole image of a deep view of it would, through
// the view manager's own NextView on `view` (which is left as it was).
inline void select_deep(TMandMDIClient& client, TMandMDIChild* view, const deep_rect& region) {
    std::optional<deep_rect> keep = std::move(view->deep);
    const TRect keep_sel = view->sel;
    view->deep = region;
    view->sel = TRect{0, 0, view->sizex, view->sizey};
    client.NextView(view->hwnd);
    view->deep = std::move(keep);
    view->sel = keep_sel;
}

// Records what the view manager decides for one command.
class recording_enabler : public TCommandEnabler {
  public:
    explicit recording_enabler(unsigned id) : TCommandEnabler(id) {}
    void Enable(bool enable) override { enabled = enable ? 1 : 0; }
    void SetCheck(int state) override { check = state; }
    int enabled = -1;  // -1 = not decided
    int check = -1;    // -1 = not touched
};

// What a view manager's jobs did, kept by the test so that it can be read after the manager is gone:
// the progress points the workers reached (written on the job's thread) and the end messages the
// manager handled (UI thread).
struct job_trace {
    std::atomic<unsigned> points{0};    // progress points passed, one per five rows
    std::atomic<unsigned> last_row{0};  // the row of the last one
    int ends = 0;                       // end messages (finished or cancelled) handled

    // After the manager that ran a job of `rows` rows was destroyed: the worker stopped early (fewer
    // than half the rows reached), no end message was handled, and nothing moves any more.
    void expect_stopped_early(unsigned rows) const {
        EXPECT_EQ(ends, 0);
        const unsigned seen = points.load();
        EXPECT_LT(last_row.load(), rows / 2);
        EXPECT_LT(seen * 5, rows / 2);
        QThread::msleep(20);
        EXPECT_EQ(points.load(), seen);  // the worker is gone
    }
};

// A view manager that records its jobs in a job_trace (UI thread).
class watched_client : public TMandMDIClient {
  public:
    explicit watched_client(job_trace& trace) : trace_(trace) {
        set_progress_hook(&watched_client::hook, &trace);
    }
    long calc_end(unsigned wParam, long lParam) override {
        if (wParam < 2) ++trace_.ends;
        return TMandMDIClient::calc_end(wParam, lParam);
    }

  private:
    static void hook(void* ctx, unsigned row) {
        auto* t = static_cast<job_trace*>(ctx);
        t->points.fetch_add(1);
        t->last_row.store(row);
    }
    job_trace& trace_;
};

// A view manager shown at 1000 x 800 with a job meter, a stand-in overview picture (values vary with
// x and y, so that a rubber band shows) and message boxes recorded instead of shown. Jobs are kept
// small through the manager's lim and basesize.
class views_test : public ::testing::Test {
  protected:
    void SetUp() override {
        resources::register_bitmap(1, [] {
            dib8 d(500, 500);
            for (int y = 0; y < 500; ++y)
                for (int x = 0; x < 500; ++x) d.row(y)[x] = static_cast<std::uint8_t>(10 + (x + y) % 200);
            std::array<pal_entry, 256> table{};
            for (int i = 0; i < 256; ++i)
                table[i] = pal_entry{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                     static_cast<std::uint8_t>(i / 2), 0};
            d.set_rgb_table(table);
            return d;
        });
        old_hook_ = message_box::set_hook([this](const message_box::record& r) { boxes.push_back(r); });
        gauge = std::make_unique<TGauge>("", 31, 0, 2, 100, 0, true, 1);
        gauge->SetRange(0, 100);
        jobmeter = gauge.get();
        client = new TMandMDIClient;
        client->lim = 100;
        client->basesize = 40;
        client->resize(1000, 800);
        client->show();
        QApplication::setActiveWindow(client);
        QApplication::processEvents();
    }

    void TearDown() override {
        delete client;
        jobmeter = nullptr;
        gauge.reset();
        message_box::set_hook(old_hook_);
    }

  public:
    // Processes events until pred holds; false after 60 s.
    static bool wait_for(const std::function<bool()>& pred) {
        QElapsedTimer t;
        t.start();
        while (!pred()) {
            if (t.elapsed() > 60000) return false;
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
        return true;
    }

  protected:
    // Waits until the running job has been handled to its end.
    bool wait_job_end() {
        return wait_for([this] { return !client->is_running(); });
    }

    // Opens the overview and returns it.
    TMandMDIChild* open_overview() {
        const int before = client->get_kidcount();
        client->CmFileNew();
        EXPECT_EQ(client->get_kidcount(), before + 1);
        return client->get_view(client->get_kidcount() - 1);
    }

  public:
    // Mouse actions on a view's client area, as the user makes them.
    static void mouse(TMandMDIChild* v, QEvent::Type type, int x, int y, Qt::MouseButtons held) {
        const QPointF p(x, y);
        QMouseEvent e(type, p, v->viewport()->mapToGlobal(p),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(v->viewport(), &e);
    }
    static void press(TMandMDIChild* v, int x, int y) {
        mouse(v, QEvent::MouseButtonPress, x, y, Qt::LeftButton);
    }
    static void move(TMandMDIChild* v, int x, int y) { mouse(v, QEvent::MouseMove, x, y, Qt::LeftButton); }
    static void release(TMandMDIChild* v, int x, int y) {
        mouse(v, QEvent::MouseButtonRelease, x, y, Qt::NoButton);
    }
    static void drag(TMandMDIChild* v, int x0, int y0, int x1, int y1) {
        press(v, x0, y0);
        move(v, (x0 + x1) / 2, (y0 + y1) / 2);
        move(v, x1, y1);
        release(v, x1, y1);
    }

  protected:
    int decide(unsigned id, int* check = nullptr) {
        recording_enabler ce(id);
        client->EvCommandEnable(ce);
        if (check) *check = ce.check;
        return ce.enabled;
    }

    TMandMDIClient* client = nullptr;
    std::unique_ptr<TGauge> gauge;
    std::vector<message_box::record> boxes;

  private:
    message_box::hook old_hook_;
};
