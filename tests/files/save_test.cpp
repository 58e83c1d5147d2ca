#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/show_obj.h"
#include "files/ofpstream.h"
#include "files/save_file.h"
#include "files/view_file.h"
#include "tests/files/temp_dir.h"

namespace {

using bytes = std::vector<unsigned char>;

// Runs fn in a child process and returns its exit status (or -1 when it did not exit normally).
template <class F>
int in_child(F fn) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(fn());
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

constexpr int skip_status = 77;

// In the child: make `folder` read-only for this process alone. Root ignores permission bits, so
// root gets a read-only bind mount in a private mount namespace; others get chmod.
bool make_read_only(const std::string& folder) {
    if (::geteuid() != 0) return ::chmod(folder.c_str(), 0555) == 0;
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

show_obj small_grid() {
    show_obj show(9, 64, 64, 64);
    for (int i = 0; i < 64 * 64; ++i) show.get_count()[i] = static_cast<std::uint16_t>(1 + i % 9);
    return show;
}

TEST(safe_save, read_only_folder_fails_and_keeps_the_old_file) {
    temp_dir dir;
    const std::string path = dir.file("old.viw");
    write_all(path, {1, 2, 3});
    const int status = in_child([&] {
        if (!make_read_only(dir.path())) return skip_status;
        show_obj show = small_grid();
        const view_file_result r = write_view_file(path, show, Md_Rect{0, 0, 1, 1});
        ofpstream out(dir.file("new.pal"));
        return r == view_file_result::cannot_open && out.fail() ? 0 : 1;
    });
    ::chmod(dir.path().c_str(), 0755);
    if (status == skip_status) GTEST_SKIP() << "cannot make a folder read-only here";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_all(path), (bytes{1, 2, 3}));
    EXPECT_EQ(dir.entries().size(), 1u);
}

TEST(safe_save, full_disk_fails_and_keeps_the_old_file) {
    temp_dir dir;
    const std::string path = dir.file("old.viw");
    write_all(path, {1, 2, 3});
    // a file size limit makes the writes fail like a full disk does
    const int status = in_child([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit lim{4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) return skip_status;
        show_obj show = small_grid();  // 77 + 8192 bytes
        return write_view_file(path, show, Md_Rect{0, 0, 1, 1}) == view_file_result::write_failed ? 0 : 1;
    });
    if (status == skip_status) GTEST_SKIP() << "no file size limit";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_all(path), (bytes{1, 2, 3}));
    EXPECT_EQ(dir.entries().size(), 1u);  // the temporary file is gone
}

TEST(safe_save, replaces_the_old_file_and_keeps_its_permissions) {
    temp_dir dir;
    const std::string path = dir.file("old.viw");
    write_all(path, bytes(100000, 5));
    ::chmod(path.c_str(), 0640);
    show_obj show = small_grid();
    ASSERT_EQ(write_view_file(path, show, Md_Rect{0, 0, 1, 1}), view_file_result::ok);
    EXPECT_EQ(read_all(path).size(), 77u + 2 * 64 * 64);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(dir.entries().size(), 1u);
}

// A target the system could not open for writing is not replaced by the rename either: a pipe (or a
// device) stays what it is, and a file this user may not write keeps its bytes.
TEST(safe_save, targets_that_cannot_be_written_are_left_alone) {
    temp_dir dir;
    const std::string pipe = dir.file("pipe.viw");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
    const std::string locked = dir.file("locked.viw");
    write_all(locked, {1, 2, 3});
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
    ::chmod(dir.path().c_str(), 0777);  // the folder itself stays writable for the unprivileged child
    struct target {
        const std::string& path;
        bool drop_root;  // root may write any file: check the locked one as an ordinary user
    };
    for (const target& t : {target{pipe, false}, target{locked, true}}) {
        SCOPED_TRACE(t.path);
        const int status = in_child([&] {
            if (t.drop_root && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                return skip_status;
            show_obj show = small_grid();
            ofpstream out(t.path);
            save_file raw(t.path);
            return write_view_file(t.path, show, Md_Rect{0, 0, 1, 1}) == view_file_result::cannot_open &&
                           out.fail() && !raw.open()
                       ? 0
                       : 1;
        });
        if (status == skip_status) continue;
        EXPECT_EQ(status, 0);
    }
    struct stat st;
    ASSERT_EQ(::stat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(read_all(locked), (bytes{1, 2, 3}));
    EXPECT_EQ(dir.entries().size(), 2u);
}

// A name as long as the folder allows still saves: the temporary file cannot take the target's name
// plus a suffix.
TEST(safe_save, longest_file_name_saves) {
    temp_dir dir;
    const std::string path = dir.file(std::string(251, 'a') + ".viw");
    show_obj show = small_grid();
    ASSERT_EQ(write_view_file(path, show, Md_Rect{0, 0, 1, 1}), view_file_result::ok);
    EXPECT_EQ(read_all(path).size(), 77u + 2 * 64 * 64);
    EXPECT_EQ(dir.entries().size(), 1u);
    EXPECT_EQ(write_view_file(path, show, Md_Rect{0, 0, 1, 1}), view_file_result::ok);  // and replaces it
    EXPECT_EQ(dir.entries().size(), 1u);
}

TEST(safe_save, save_file_without_open_never_commits) {
    temp_dir dir;
    save_file g(dir.file("never"));
    EXPECT_FALSE(g.write("x", 1));
    EXPECT_FALSE(g.commit());
    EXPECT_TRUE(g.failed());
    EXPECT_TRUE(dir.entries().empty());
}

}  // namespace
