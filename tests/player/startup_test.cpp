// Start-up, the windows of the player, a second start, and the two ways the player ends.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "face_reference.h"
#include "gdi/gdi_state.h"
#include "player_device.h"
#include "skin/face.h"
#include "skin/layout.h"
#include "support/read_file.h"

namespace gyrola::test {
namespace {

// The buffer is zero-filled and GetWindowTextW writes at most 63 characters and a terminator, so a
// window without text gives an empty string and a longer title is cut.
std::u16string WindowText(HWND hwnd) {
    WCHAR text[64] = {};
    GetWindowTextW(hwnd, text, 64);
    return text;
}

// The count covers the whole object table, whatever the kind, so it means something only as a
// difference between two moments of one test.
std::size_t LiveGdiObjects() {
    return device::Gdi().objects.LiveCount();
}

// A handle doesn't tell its kind, so it is looked up as each of the four kinds that
// StartUpHandles() mixes. It counts as live when one lookup finds an object; a null or freed
// handle finds none.
bool IsLiveGdiObject(HGDIOBJ handle) {
    device::HandleTable& objects = device::Gdi().objects;
    return objects.Get<device::BitmapObject>(handle) || objects.Get<device::DcObject>(handle) ||
           objects.Get<device::FontObject>(handle) || objects.Get<device::BrushObject>(handle);
}

TEST(AppStateTest, ResetGivesTheStartUpValues) {
    // Any non-null value will do here, as the handle is only compared and never given to a window
    // function. Fields are made dirty first so that the reset has something to undo.
    g_app.hwndMain = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x1234));
    g_app.skinColor = 0x91FDFE;
    g_app.viewState = VIEW_SEEK;
    g_app.volume = 70;
    g_app.thumbAngle = -340;
    StringCchCopyW(g_app.titleText, TEXT_CAPACITY, u"Playing");
    StringCchCopyW(g_app.browsePath, PATH_CAPACITY, u"\\Music\\");

    ResetAppState();

    EXPECT_EQ(g_app.hwndMain, nullptr);
    EXPECT_EQ(g_app.skinColor, 0xDEE7C6u);
    EXPECT_EQ(std::u16string(g_app.titleText), u"Gyrola");
    EXPECT_EQ(g_app.browsePath[0], u'\0');
    EXPECT_EQ(g_app.viewState, VIEW_LIST);
    EXPECT_EQ(g_app.listMode, LIST_MAIN_MENU);
    EXPECT_EQ(g_app.volume, 0);
    EXPECT_EQ(g_app.thumbAngle, 0);
    EXPECT_EQ(g_app.queueOrder, nullptr);
    EXPECT_EQ(g_app.queueCount, 0);
    EXPECT_EQ(g_app.tickTimer, 0u);
    EXPECT_EQ(g_app.skinBrush, nullptr);
}

TEST(StartupTest, DeferredInitIsTheFirstMessageAndTheFirstPaintShowsTheFace) {
    PlayerDevice player;
    ASSERT_TRUE(player.Launch());

    // The main window exists and ticks, but nothing of the deferred half is made yet.
    EXPECT_NE(g_app.tickTimer, 0u);
    // Launch() leaves the message queue unhandled, unlike Start() in the tests below, after which
    // the child windows exist.
    EXPECT_EQ(g_app.screenWidth, 240);
    EXPECT_EQ(g_app.screenHeight, 320);
    EXPECT_EQ(GetDlgItem(g_app.hwndMain, IDC_LIST), nullptr);
    EXPECT_EQ(g_app.hdcBack, nullptr);

    MSG msg;
    // No filter is given, so this takes whatever is first in the queue. It has to come before
    // Pump(), which would handle the message unseen.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_DEFERRED_INIT);
    EXPECT_EQ(msg.hwnd, g_app.hwndMain);
    // PM_REMOVE has taken the message off the queue, so it must be dispatched by hand or the
    // deferred half would never run.
    DispatchMessageW(&msg);
    EXPECT_NE(g_app.hdcBack, nullptr);
    EXPECT_NE(g_app.hdcMain, nullptr);

    // Nothing invalidates the face after its first paint, so what shows is that paint's work.
    player.Pump();
    // The reference is drawn for the skin that start-up chose and with the thumb at THUMB_START.
    // An empty result from CompareFace() means no difference.
    device::Image face = ReferenceFace(g_app.skin == SKIN_PLASTIC, THUMB_START);
    EXPECT_EQ(CompareFace(player.device().screen, face, LcdWindowRects()), "");
}

TEST(StartupTest, WindowsSitAtTheirPlacesWithTheirStyles) {
    PlayerDevice player;
    ASSERT_TRUE(player.Start());

    EXPECT_EQ(FindWindowW(u"Main Window", u"Gyrola"), g_app.hwndMain);
    RECT main;
    GetWindowRect(g_app.hwndMain, &main);
    EXPECT_EQ(main.left, 0);
    EXPECT_EQ(main.top, 0);
    EXPECT_EQ(main.right, 240);
    EXPECT_EQ(main.bottom, 320);

    // The rectangles are relative to the main window while GetWindowRect answers in screen
    // coordinates. They can be compared directly because the main window was just found to sit at
    // 0,0.
    struct Expected {
        int id;
        RECT rect;
        bool visible;
        bool border;
    };
    const Expected windows[] = {
        {IDC_LIST, LIST_PANEL, true, false},    {IDC_STATUS, STATUS_PANEL, true, false},
        {IDC_SCROLL, SCROLL_PANEL, true, true}, {IDC_TRACK, TRACK_PANEL, false, false},
        {IDC_PLAY, PLAY_PANEL, false, false},   {IDC_ABOUT, ABOUT_PANEL, false, false},
    };
    for (const Expected& want : windows) {
        SCOPED_TRACE(want.id);
        HWND hwnd = GetDlgItem(g_app.hwndMain, want.id);
        // A fatal check, as the calls below need a real window; it ends the whole test, not just
        // this round.
        ASSERT_NE(hwnd, nullptr);
        EXPECT_EQ(GetParent(hwnd), g_app.hwndMain);
        RECT rect;
        GetWindowRect(hwnd, &rect);
        EXPECT_EQ(rect.left, want.rect.left);
        EXPECT_EQ(rect.top, want.rect.top);
        EXPECT_EQ(rect.right, want.rect.right);
        EXPECT_EQ(rect.bottom, want.rect.bottom);
        // IsWindowVisible also needs the parent to be visible, so the panels expected to show
        // prove that the main window shows too.
        EXPECT_EQ(IsWindowVisible(hwnd) != 0, want.visible);
        LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
        EXPECT_EQ((style & WS_BORDER) != 0, want.border);
        if (want.id != IDC_LIST) {
            EXPECT_EQ(WindowText(hwnd), u"Gyrola");
        }
    }

    HWND list = GetDlgItem(g_app.hwndMain, IDC_LIST);
    // The whole style word is compared, so one bit more or less fails. The cast brings the
    // pointer-sized value down to the 32 bits that a style has.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(list, GWL_STYLE)), 0x50000183u);
    EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), 18);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)), g_app.hfontUi);

    LOGFONTW font = {};
    ASSERT_NE(GetObjectW(g_app.hfontUi, sizeof font, &font), 0);
    // A positive lfHeight asks for the height of the character cell; a negative one would ask for
    // that of the characters alone.
    EXPECT_EQ(font.lfHeight, 15);
    EXPECT_EQ(font.lfWeight, 700);
    EXPECT_EQ(font.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(std::u16string(font.lfFaceName), u"System");
}

// Every handle that start-up stores, for checking that quitting frees each of them.
std::vector<HGDIOBJ> StartUpHandles() {
    // The handles are copied by value, so the list still names them after quitting has changed
    // g_app. A new handle field has to be added here to be checked by name.
    return {g_app.bmpBack,        g_app.bmpForward,   g_app.bmpPlayPause, g_app.bmpMenu,
            g_app.bmpBorder,      g_app.bmpBattery,   g_app.bmpPause,     g_app.bmpPlay,
            g_app.bmpVolDown,     g_app.bmpShuffle,   g_app.bmpRptOne,    g_app.bmpRptAll,
            g_app.bmpThumb,       g_app.bmpSkip,      g_app.bmpBackDn,    g_app.bmpForwardDn,
            g_app.bmpPlayPauseDn, g_app.bmpMenuDn,    g_app.bmpBkgrd,     g_app.hdcBack,
            g_app.hbmBack,        g_app.hdcThumbSave, g_app.hbmThumbSave, g_app.hfontUi,
            g_app.skinBrush,      g_app.hdcMain};
}

TEST(StartupTest, QuitReleasesEveryHandleOnceAndEndsTheLoop) {
    PlayerDevice player;
    // Counted after the device is made but before Start(), so the difference at the end is what
    // start-up and quitting left behind.
    std::size_t before = LiveGdiObjects();
    ASSERT_TRUE(player.Start());
    HWND main = g_app.hwndMain;
    std::vector<HGDIOBJ> handles = StartUpHandles();
    // A null or unset field would pass the check after quitting for the wrong reason, so each
    // handle must be live first.
    for (HGDIOBJ handle : handles) EXPECT_TRUE(IsLiveGdiObject(handle));
    // Gives quitting a queue to clear, so that the null pointer and zero count expected below are
    // its work.
    g_app.queueOrder = static_cast<int*>(LocalAlloc(LPTR, 3 * sizeof(int)));
    g_app.queueCount = 3;

    // SendMessageW returns only after the handler has run. Pump() then meets the quit message and
    // answers false.
    SendMessageW(main, WM_COMMAND, MAKEWPARAM(IDM_QUIT, 0), 0);
    EXPECT_FALSE(player.Pump());

    EXPECT_TRUE(player.quit());
    EXPECT_FALSE(IsWindow(main));
    EXPECT_EQ(g_app.tickTimer, 0u);
    EXPECT_EQ(g_app.queueOrder, nullptr);
    EXPECT_EQ(g_app.queueCount, 0);
    for (HGDIOBJ handle : handles) EXPECT_FALSE(IsLiveGdiObject(handle));
    // What stays is the main class's icon, which lives as long as the class.
    EXPECT_EQ(LiveGdiObjects(), before + 1);
}

TEST(StartupTest, WinMainRunsTheLoopUntilTheQuitCommand) {
    PlayerDevice player;
    std::size_t before = LiveGdiObjects();
    // Runs inside WinMain's loop; the quit command queues behind the deferred start-up.
    device::input::PostTask(
        [] { PostMessageW(g_app.hwndMain, WM_COMMAND, MAKEWPARAM(IDM_QUIT, 0), 0); });

    // Returns only when the message loop ends, so the task has to be queued before this call.
    EXPECT_EQ(WinMain(PLAYER_INSTANCE, nullptr, nullptr, 0), 0);

    EXPECT_FALSE(IsWindow(g_app.hwndMain));
    // The skin was loaded, so the deferred start-up ran; and all it made is released again.
    EXPECT_EQ(g_app.rcWheel.right, WHEEL_AREA.right);
    EXPECT_EQ(LiveGdiObjects(), before + 1);
}

TEST(StartupTest, EndingWithoutTheQuitCommandSavesNothing) {
    // Each message gets its own PlayerDevice, so the second round does not see the first one's
    // registry or windows.
    for (UINT message : {WM_CLOSE, WM_REQUEST_CLOSE}) {
        SCOPED_TRACE(message);
        PlayerDevice player;
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Quillmere\\Gyrola", 0, nullptr, 0,
                                  0, nullptr, &key, nullptr),
                  static_cast<LSTATUS>(ERROR_SUCCESS));
        // Stored as 30 and set to 90 in the running player below, so a save on the way out would
        // change the file.
        DWORD volume = 30;
        RegSetValueExW(key, u"Volume", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&volume),
                       sizeof volume);
        RegCloseKey(key);
        std::filesystem::path file = player.test().config() / "registry.reg";
        std::string saved = ReadFile(file);
        // An empty text would also match a missing file at the end, and the comparison would prove
        // nothing.
        ASSERT_FALSE(saved.empty());

        ASSERT_TRUE(player.Start());
        HWND main = g_app.hwndMain;
        g_app.volume = 90;
        g_app.shuffle = TRUE;
        // Posted rather than sent, so the message is handled by the pump as in a real loop.
        PostMessageW(main, message, 0, 0);
        player.Pump();

        EXPECT_TRUE(player.quit());
        EXPECT_FALSE(IsWindow(main));
        EXPECT_EQ(ReadFile(file), saved);
    }
}

TEST(StartupTest, SecondStartShowsTheRunningPlayer) {
    PlayerDevice player;
    ASSERT_TRUE(player.Start());
    HWND main = g_app.hwndMain;
    // Hidden first, so that being visible afterwards can only be the second start's doing.
    ShowWindow(main, SW_HIDE);
    ASSERT_FALSE(IsWindowVisible(main));

    EXPECT_EQ(WinMain(PLAYER_INSTANCE, nullptr, nullptr, 0), 0);

    EXPECT_TRUE(IsWindowVisible(main));
    EXPECT_EQ(g_app.hwndMain, main);
    EXPECT_EQ(FindWindowW(u"Main Window", u"Gyrola"), main);
    MSG msg;
    // A second start that made its own window would have posted this message. The filter looks for
    // it alone and leaves the queue as it is.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_DEFERRED_INIT, WM_DEFERRED_INIT, PM_NOREMOVE));
}

// The running player lives in a child process; the test process starts a second player.
TEST(StartupTest, SecondProcessShowsTheFirstAndEnds) {
    // Both processes get this directory as their runtimeDir, which is how the second player finds
    // the first.
    TempDir runtime;
    std::filesystem::path ready = runtime.path() / "ready";
    // Forks before either device of this test is made, so each process builds its own.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child's exit code: 2 when the player did not start, 1 when it was never shown, 0
        // when it was shown.
        int shown = 2;
        {
            PlayerDevice first([&](device::Options& options) {
                options.runtimeDir = runtime.path();
                options.singleInstance = true;
            });
            if (first.Start()) {
                ShowWindow(g_app.hwndMain, SW_HIDE);
                // The temporary stream is closed at the end of the statement. The window is
                // already hidden by then, so the parent cannot start the second player too early.
                std::ofstream(ready).put('1');
                // Pumping lets the child answer the other process. 1000 rounds of 10 ms bound the
                // wait to about ten seconds plus the pumping.
                for (int i = 0; i < 1000 && !IsWindowVisible(g_app.hwndMain); ++i) {
                    first.Pump();
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                shown = IsWindowVisible(g_app.hwndMain) ? 0 : 1;
            }
        }
        // Leaves at once, so the child neither runs the remaining tests nor flushes output buffers
        // copied from the parent. No destructors run here, which is why the player sits in the
        // inner block.
        _exit(shown);
    }
    for (int i = 0; i < 1000 && !std::filesystem::exists(ready); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    int exitCode = -1;
    bool found = false;
    {
        PlayerDevice second([&](device::Options& options) {
            options.runtimeDir = runtime.path();
            options.singleInstance = true;
        });
        found = FindWindowW(u"Main Window", u"Gyrola") != nullptr;
        // Run only when the first player was found; otherwise WinMain would become a player itself
        // and its loop would wait for a quit that never comes.
        if (found) exitCode = WinMain(PLAYER_INSTANCE, nullptr, nullptr, 0);
        EXPECT_EQ(g_app.hwndMain, nullptr);
    }
    int status = 0;
    // Without a second player the child would wait out its whole loop, so it is ended here. It is
    // reaped before the fatal check below can leave the test.
    if (!found) kill(child, SIGKILL);
    waitpid(child, &status, 0);
    ASSERT_TRUE(found) << "no single-instance server answered";
    EXPECT_EQ(exitCode, 0);
    // WEXITSTATUS has a meaning only for a child that ended by itself, not for one ended by a
    // signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the first player was not shown";
}

TEST(StartupTest, LargerScreenGivesWindowAndBufferItsSizeAndKeepsTheFaceTopLeft) {
    PlayerDevice player([](device::Options& options) {
        options.width = 480;
        options.height = 640;
    });
    ASSERT_TRUE(player.Start());

    EXPECT_EQ(g_app.screenWidth, 480);
    EXPECT_EQ(g_app.screenHeight, 640);
    RECT main;
    GetWindowRect(g_app.hwndMain, &main);
    EXPECT_EQ(main.right, 480);
    EXPECT_EQ(main.bottom, 640);
    BITMAP back = {};
    // The buffer is measured through its bitmap, since it must grow with the screen while the
    // panels and the wheel keep their layout constants.
    ASSERT_NE(GetObjectW(g_app.hbmBack, sizeof back, &back), 0);
    EXPECT_EQ(back.bmWidth, 480);
    EXPECT_EQ(back.bmHeight, 640);

    RECT list;
    GetWindowRect(GetDlgItem(g_app.hwndMain, IDC_LIST), &list);
    EXPECT_EQ(list.left, LIST_PANEL.left);
    EXPECT_EQ(list.top, LIST_PANEL.top);
    EXPECT_EQ(g_app.rcWheel.left, WHEEL_AREA.left);
    EXPECT_EQ(g_app.rcWheel.bottom, WHEEL_AREA.bottom);
    // The same reference as on the 240 by 320 screen: the face is neither scaled nor centred.
    device::Image face = ReferenceFace(g_app.skin == SKIN_PLASTIC, THUMB_START);
    EXPECT_EQ(CompareFace(player.device().screen, face, LcdWindowRects()), "");
}

}  // namespace
}  // namespace gyrola::test
