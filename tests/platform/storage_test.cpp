// The storage folder: device paths stay below it, whatever they or the links in it say.
#include <unistd.h>

#include "kernel/folders.h"
#include "kernel/path_resolver.h"
#include "kernel/storage.h"
#include "kernel_test_util.h"
#include "win/kernel.h"

namespace gyrola::test {
namespace {

namespace fs = std::filesystem;
using device::storage::SplitDevicePath;
using device::storage::ToHostPath;

// No storage folder is set up here, so the answer rests on the text of the path. A single trailing
// separator is dropped, while two in a row leave an empty component and the whole path is refused.
TEST(SplitDevicePathTest, AcceptsPlainPathsAndRefusesDotsAndEmptyComponents) {
    using Parts = std::vector<std::u16string_view>;
    const struct {
        // The last row passes its length, 4, because a view made from the literal alone would end
        // at the NUL and hold just \a.
        std::u16string_view path;
        // No value means the path is refused; an empty list is a valid answer and stands for the
        // root.
        std::optional<Parts> parts;
    } cases[] = {
        {u"\\", Parts{}},
        {u"\\Music\\", Parts{u"Music"}},
        {u"\\Music\\a.mp3", Parts{u"Music", u"a.mp3"}},
        {u"Music\\a.mp3", Parts{u"Music", u"a.mp3"}},  // no leading "\": still from the root
        {u"\\a/b", Parts{u"a", u"b"}},                 // "/" separates too
        {u"\\...\\x", Parts{u"...", u"x"}},            // only "." and ".." are special
        {u"", std::nullopt},
        {u"\\..", std::nullopt},
        {u"\\Music\\..\\..\\etc", std::nullopt},
        {u"\\.\\a", std::nullopt},
        {u"..\\x", std::nullopt},
        {u"\\a\\\\b", std::nullopt},
        {u"\\\\", std::nullopt},
        {u"\\a/../b", std::nullopt},
        {std::u16string_view(u"\\a\0b", 4), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parts = SplitDevicePath(c.path);
        // Asserted, not expected: the lists are compared below only once both sides are known to
        // agree on having one.
        ASSERT_EQ(parts.has_value(), c.parts.has_value())
            << std::string(c.path.begin(), c.path.end());
        if (parts) {
            EXPECT_EQ(*parts, *c.parts);
        }
    }
}

// The executable names its storage folder once; a device booting (every test, every
// benchmark) says nothing.
TEST(StorageBootTest, ABootPrintsNothing) {
    // Capturing has to start before the device exists, and the inner block destroys the device
    // before the text is read, so output from shutting down counts as well as output from booting.
    testing::internal::CaptureStderr();
    { TestDevice device; }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Adds nothing to its base; it gives these tests a suite name of their own.
class StorageTest : public KernelTest {};

TEST_F(StorageTest, RootIsTheCanonicalStorageFolder) {
    // The root is in canonical form, with links in the temporary folder's own path already
    // resolved. The tests below build their expected paths from Root() for that reason.
    EXPECT_EQ(device::storage::Root(), fs::canonical(storage()));
    EXPECT_EQ(*ToHostPath(u"\\"), device::storage::Root());
}

TEST_F(StorageTest, PathsNeverLeaveTheStorageFolder) {
    MakeFile("Music/a.mp3", "x");
    const fs::path root = device::storage::Root();
    // A parent component, as a registry value might carry it, is refused outright.
    for (const auto* path :
         {u"\\..\\..\\etc\\passwd", u"\\Music\\..\\..\\", u"..", u"\\Music\\.."}) {
        // Cleared on every round, so that the code checked below comes from this call and not from
        // the path before it. Even \Music\.. is refused, although it would end at the root itself.
        SetLastError(0);
        EXPECT_FALSE(ToHostPath(path).has_value());
        EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    }
    // A host's absolute path is just a path below the root.
    EXPECT_EQ(*ToHostPath(u"/etc/passwd"), root / "etc" / "passwd");
    // An ordinary path still resolves after the refusals.
    EXPECT_EQ(*ToHostPath(u"\\Music\\a.mp3"), root / "Music" / "a.mp3");
}

// The user's own links are followed wherever they lead, to a folder or a file on another disk;
// one that leads nowhere, or round in a loop, resolves to nothing. The device's own paths
// cannot climb out: they have no "..".
TEST_F(StorageTest, LinksAreFollowedWhereverTheyLead) {
    TempDir outside;
    std::ofstream(outside.path() / "song.mp3") << "s";
    MakeFile("Music/a.mp3", "x");
    const fs::path root = device::storage::Root();
    const fs::path other = fs::canonical(outside.path());
    fs::create_directory_symlink(outside.path(), root / "out");
    fs::create_symlink(outside.path() / "song.mp3", root / "song.mp3");
    fs::create_directory_symlink("Music", root / "in");
    fs::create_symlink("Music/missing", root / "dangling");
    fs::create_symlink("loop", root / "loop");

    EXPECT_EQ(*ToHostPath(u"\\out\\song.mp3"), other / "song.mp3");
    EXPECT_EQ(*ToHostPath(u"\\song.mp3"), other / "song.mp3");
    EXPECT_EQ(*ToHostPath(u"\\in\\a.mp3"), root / "Music" / "a.mp3");
    EXPECT_FALSE(ToHostPath(u"\\dangling"));
    EXPECT_FALSE(ToHostPath(u"\\loop"));
    EXPECT_FALSE(ToHostPath(u"\\..\\etc"));
    HANDLE file = CreateFileW(u"\\song.mp3", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
}

TEST_F(StorageTest, NamesResolveIgnoringCase) {
    MakeFile("Music/Song.mp3", "x");
    const fs::path root = device::storage::Root();
    // The answer carries the spelling found on disk, not the one asked for.
    EXPECT_EQ(*ToHostPath(u"\\MUSIC\\song.MP3"), root / "Music" / "Song.mp3");
    // A path that does not exist yet resolves to where it would be.
    EXPECT_EQ(*ToHostPath(u"\\music\\New\\x.mp3"), root / "Music" / "New" / "x.mp3");
}

// The folder choice, on a made-up home folder.
class FolderChoiceTest : public ::testing::Test {
  protected:
    // Apart from the home folder itself, none of these folders exists yet; each test creates the
    // ones it wants found.
    FolderChoiceTest() {
        env.home = home.path();
        env.exeDir = home.path() / "bin";
        env.installedDemo = home.path() / "share" / "gyrola" / "demo";
        env.sourceDir = home.path() / "src";
    }
    // Each call replaces the whole file. The comment and the desktop entry come first, so a reader
    // has to pass over lines it has no use for, and $HOME is written literally for the reader to
    // expand.
    void WriteUserDirs(const std::string& line) {
        fs::create_directories(home.path() / ".config");
        std::ofstream(home.path() / ".config" / "user-dirs.dirs")
            << "# written by a test\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
            << line << "\n";
    }
    TempDir home;
    device::HostEnvironment env;
};

TEST_F(FolderChoiceTest, MusicFolderFollowsUserDirs) {
    EXPECT_FALSE(device::XdgMusicFolder(env));  // nothing exists yet
    fs::create_directories(home.path() / "Music");
    EXPECT_EQ(*device::XdgMusicFolder(env), home.path() / "Music");

    // Both Music and Tunes exist from here on, so the answer shows that the file outranks the
    // default.
    fs::create_directories(home.path() / "Tunes");
    WriteUserDirs("XDG_MUSIC_DIR=\"$HOME/Tunes\"");
    EXPECT_EQ(*device::XdgMusicFolder(env), home.path() / "Tunes");

    WriteUserDirs("XDG_MUSIC_DIR=\"" + (home.path() / "Tunes").string() + "\"");
    EXPECT_EQ(*device::XdgMusicFolder(env), home.path() / "Tunes");

    // The home folder itself means the music folder is switched off: ~/Music is used.
    WriteUserDirs("XDG_MUSIC_DIR=\"$HOME/\"");
    EXPECT_EQ(*device::XdgMusicFolder(env), home.path() / "Music");

    WriteUserDirs("XDG_MUSIC_DIR=\"$HOME/Gone\"");
    // A configured folder that is missing gives no answer; the existing Music folder does not step
    // in.
    EXPECT_FALSE(device::XdgMusicFolder(env));

    env.xdgConfigHome = home.path() / "elsewhere";  // user-dirs.dirs is read from there
    // The new folder holds no user-dirs.dirs, so the default applies again, although the file
    // under .config still names Gone.
    EXPECT_EQ(*device::XdgMusicFolder(env), home.path() / "Music");
}

// Folders are added from the lowest rank to the highest and none is removed, so each new one must
// win over all those before it. The final order is the given path, the music folder, demo beside
// the executable, the installed demo, then the source tree's demo.
TEST_F(FolderChoiceTest, StorageFallsBackToTheDemoLibrary) {
    EXPECT_EQ(device::ChooseStorageFolder("/given", env), "/given");
    // The last resort is returned even though the folder was never created.
    EXPECT_EQ(device::ChooseStorageFolder({}, env), home.path() / "src" / "demo");
    fs::create_directories(env.installedDemo);
    EXPECT_EQ(device::ChooseStorageFolder({}, env), env.installedDemo);
    fs::create_directories(home.path() / "bin" / "demo");
    EXPECT_EQ(device::ChooseStorageFolder({}, env), home.path() / "bin" / "demo");
    fs::create_directories(home.path() / "Music");
    EXPECT_EQ(device::ChooseStorageFolder({}, env), home.path() / "Music");
}

TEST_F(FolderChoiceTest, ConfigAndRuntimeFolders) {
    EXPECT_EQ(device::ChooseConfigFolder("/given", env), "/given");
    EXPECT_EQ(device::ChooseConfigFolder({}, env), home.path() / ".config" / "gyrola");
    env.xdgConfigHome = "/xdg/config";
    EXPECT_EQ(device::ChooseConfigFolder({}, env), "/xdg/config/gyrola");

    // The session's runtime folder is used only when it is this user's and closed to others;
    // it is never made. Otherwise the fallback, said once.
    const fs::path fallback = "/tmp/gyrola-" + std::to_string(getuid());
    std::string problem;
    EXPECT_EQ(device::ChooseRuntimeFolder({}, env, &problem), fallback);
    EXPECT_EQ(problem, "");
    const fs::path run = home.path() / "run";
    fs::create_directory(run);
    fs::permissions(run, fs::perms::owner_all);
    env.xdgRuntimeDir = run;
    EXPECT_EQ(device::ChooseRuntimeFolder({}, env, &problem), run / "gyrola");
    EXPECT_EQ(problem, "");
    for (const fs::path& bad : {fs::path("/nonexistent/run"), home.path()}) {
        fs::permissions(home.path(),
                        fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
        env.xdgRuntimeDir = bad;
        problem.clear();
        EXPECT_EQ(device::ChooseRuntimeFolder({}, env, &problem), fallback) << bad;
        EXPECT_NE(problem.find(bad.string()), std::string::npos) << problem;
    }
    EXPECT_FALSE(fs::exists("/nonexistent")) << "nothing was made";
}

TEST_F(FolderChoiceTest, PrivateFolderIsMadeClosedAndRefusedWhenNot) {
    std::string why;
    const fs::path dir = home.path() / "a" / "b";
    // Neither a nor b exists yet, so the missing parent has to be made too.
    ASSERT_TRUE(device::EnsurePrivateFolder(dir, true, &why)) << why;
    // The mask leaves the nine permission bits, which must come to 0700: everything for the owner,
    // nothing for the group or others.
    EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all);

    // Mode 0750 lets the group list and enter the folder, which is enough for a refusal.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_FALSE(device::EnsurePrivateFolder(dir, true, &why));

    fs::create_directory_symlink(dir, home.path() / "link");
    EXPECT_FALSE(device::EnsurePrivateFolder(home.path() / "link", true, &why));
}

}  // namespace
}  // namespace gyrola::test
