// The uninstaller's removal after a real installation into a temporary
// home: exactly what the setup wrote goes, the data folders stay, and
// entries of another installation are left alone.

#include "SetupTestHome.h"

#include "ChildEnvironment.h"

#include "UDeskLink.h"
#include "UInstallation.h"
#include "URegistry.h"
#include "USetupTextConst.h"
#include "UUninstall.h"

#include <QDirIterator>

#include <gtest/gtest.h>

#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tv;

namespace {

// Each test gets a fresh temporary home. Install runs the real installation into it. It then adds
// the folders and files the program makes beside itself, which the uninstaller must leave.
class UninstallTest : public ::testing::Test {
protected:
    void Install(unsigned lang)
    {
        SetLangText(lang);
        TMemoView view;
        TInstallation steps(view);
        // The close-the-program step reports success at once, so the installation never stops at a
        // running program.
        steps.CloseProgram = [](const std::string&) { return true; };
        steps.Install({Home.Folder(), lang, true, true});
        // What the program makes beside itself.
        for (const char* folder : {"Data", "Hist/2026-12-10", "Export"})
            QDir().mkpath(QString::fromStdString(Home.Folder() + folder));
        TSetupTestHome::Write(Home.Folder() + "Data/store.dat", "goods");
        TSetupTestHome::Write(Home.Folder() + "Hist/2026-12-10/moves.dat", "moves");
    }

    // Names of a folder's direct entries, without "." and "..", sorted by name, so they compare
    // stably with literal lists.
    QStringList Entries(const std::string& folder) const
    {
        QStringList all;
        QDir dir(QString::fromStdString(folder));
        for (const QString& name : dir.entryList(QDir::NoDotAndDotDot | QDir::AllEntries, QDir::Name))
            all << name;
        return all;
    }

    TSetupTestHome Home;
};

TEST_F(UninstallTest, RemovesWhatTheSetupWroteAndKeepsTheData)
{
    Install(langUkrainian);
    TUninstallation uninstallation(Home.Folder());
    EXPECT_TRUE(uninstallation.RegisteredHere());
    EXPECT_EQ(uninstallation.InstallLang(), unsigned{langUkrainian});
    // Remove returns the paths it could not remove, so an empty list means everything went; with
    // false the configuration file stays, as the listing below shows.
    EXPECT_TRUE(uninstallation.Remove(false).empty());
    EXPECT_EQ(Entries(Home.Folder()), QStringList({"Data", "Export", "Hist", "tarnovell.cfg"}));
    EXPECT_EQ(TSetupTestHome::Read(Home.Folder() + "Data/store.dat"), "goods");
    EXPECT_EQ(TSetupTestHome::Read(Home.Folder() + "Hist/2026-12-10/moves.dat"), "moves");
    // The group, the merged menu file, the menu directory file and the desktop link are all checks
    // that the setup's menu and desktop entries are gone.
    EXPECT_FALSE(TSetupTestHome::Exists(Home.Group())) << "the emptied group goes";
    EXPECT_FALSE(TSetupTestHome::Exists(MergedMenuFile()));
    EXPECT_FALSE(TSetupTestHome::Exists(MenuDirectoryFile()));
    EXPECT_FALSE(TSetupTestHome::Exists(Home.Desktop() + "Tarnovell.desktop"));
    TRegistry reg;
    EXPECT_FALSE(reg.KeyExists(UninstallKey));
    EXPECT_FALSE(uninstallation.RegisteredHere());
    // With the registration gone, the language falls back to English.
    EXPECT_EQ(uninstallation.InstallLang(), unsigned{langEnglish});
}

// The home is reached through a link, and the folder through another; the
// uninstaller knows itself by the resolved path. The test starts itself
// again with HOME on the link; TV_LINKED_HOME gives that run the folder the
// link leads to.
TEST(UninstallThroughLinks, NothingOfTheInstallationIsLeft)
{
    // The variable is unset in the first run, which builds the links and reruns this test as a
    // child; the child sees it and takes the installing branch.
    const char* linked = std::getenv("TV_LINKED_HOME");
    if (!linked) {
        const TSetupTestHome own;
        const std::string real = own.Home() + "/real";
        const std::string home = own.Home() + "/home";
        QDir().mkpath(QString::fromStdString(real + "/shop"));
        // The home link leads to real, and a link inside real leads to real/shop. So the folder
        // named through the home link resolves to real/shop.
        ASSERT_EQ(::symlink(real.c_str(), home.c_str()), 0);
        ASSERT_EQ(::symlink((real + "/shop").c_str(), (real + "/Tarnovell").c_str()), 0);
        // The child runs with HOME and the XDG folders on the link, so the setup writes its menu,
        // desktop and registry store through the link.
        testkit::TChildEnvironment env({{"TV_LINKED_HOME", real},
                                        {"HOME", home},
                                        {"XDG_CONFIG_HOME", home + "/.config"},
                                        {"XDG_DATA_HOME", home + "/.local/share"}});
        // The filter makes the child run only this test.
        char filter[] = "--gtest_filter=UninstallThroughLinks.NothingOfTheInstallationIsLeft";
        // /proc/self/exe is the running test binary on Linux, so the child is this same program.
        char self[] = "/proc/self/exe";
        char* argv[] = {self, filter, nullptr};
        pid_t child = 0;
        int status = 0;
        // No file actions or spawn attributes are given; env.Data() is the child's environment
        // array.
        ASSERT_EQ(::posix_spawn(&child, self, nullptr, nullptr, argv, env.Data()), 0);
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The child's failures show only through its exit status, which gtest makes nonzero on a
        // failed test.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run on the linked home failed";
        return;
    }
    const std::string real = linked;
    const std::string home = std::getenv("HOME");
    const std::string folder = home + "/Tarnovell/";

    SetLangText(langRussian);
    TMemoView view;
    TInstallation steps(view);
    steps.CloseProgram = [](const std::string&) { return true; };
    steps.Install({folder, 0, true, true});
    ASSERT_TRUE(TSetupTestHome::Exists(home + "/.config/menus/applications-merged/tarnovell.menu"));

    // The uninstaller is given the resolved path, yet must report the folder as it was named at
    // installation.
    TUninstallation uninstallation(real + "/shop/");
    EXPECT_EQ(uninstallation.Folder(), folder) << "the folder as the user named it";
    EXPECT_TRUE(uninstallation.RegisteredHere());
    EXPECT_EQ(uninstallation.InstallLang(), unsigned{langRussian});
    EXPECT_TRUE(uninstallation.Remove(true).empty());

    // Only the folders the setup did not make itself stay, and the store.
    QStringList left;
    // Walks every entry, hidden ones included, without following linked folders. Plain folders are
    // skipped, so only files and links are listed, relative to real with a leading slash. The link
    // to shop is kept because isSymLink holds even though isDir does too.
    QDirIterator it(QString::fromStdString(real), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        if (!entry.isDir() || entry.isSymLink())
            left << entry.filePath().mid(static_cast<int>(real.size()));
    }
    left.sort();
    EXPECT_EQ(left, QStringList({"/.config/tarnovell/registry", "/Tarnovell"}));
    // The store keeps no empty key of the removed entry.
    EXPECT_EQ(TSetupTestHome::Read(real + "/.config/tarnovell/registry").find("SOFTWARE"), std::string::npos)
        << TSetupTestHome::Read(real + "/.config/tarnovell/registry");
}

// A value written into a sibling key before installation must survive the removal of the setup's
// own key.
TEST_F(UninstallTest, KeysBesideTheEntryStay)
{
    {
        TRegistry reg;
        // The second argument lets OpenKey create the key; the later calls pass false to open an
        // existing one.
        ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", true));
        reg.WriteString("Other", "x");
    }
    Install(langEnglish);
    TUninstallation uninstallation(Home.Folder());
    EXPECT_TRUE(uninstallation.Remove(false).empty());
    TRegistry reg;
    EXPECT_FALSE(reg.KeyExists("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"));
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", false));
    EXPECT_EQ(reg.ReadString("Other"), "x");
}

// With the program's data folders removed, only the setup's files and the configuration remain.
// Remove(true) takes the configuration too, and then the emptied folder itself.
TEST_F(UninstallTest, ConfigurationGoesOnlyWhenAskedAndAnEmptyFolderWithIt)
{
    Install(langRussian);
    QDir(QString::fromStdString(Home.Folder() + "Data")).removeRecursively();
    QDir(QString::fromStdString(Home.Folder() + "Hist")).removeRecursively();
    QDir(QString::fromStdString(Home.Folder() + "Export")).removeRecursively();
    TUninstallation uninstallation(Home.Folder());
    EXPECT_TRUE(uninstallation.Remove(true).empty());
    EXPECT_FALSE(TSetupTestHome::Exists(Home.Folder()));
}

// Another installation now owns the desktop link, the group's uninstall link and the registered
// UninstallString. The uninstaller must not count itself registered and must leave those alone,
// yet still remove its own files.
TEST_F(UninstallTest, EntriesAndRegistrationOfAnotherInstallationStay)
{
    Install(langEnglish);
    // Another installation took the menu, the desktop and the entry since.
    const std::string other = Home.Home() + "/Other/";
    std::string link;
    ASSERT_TRUE(CreateShellLink(other + "tarnovell", ProgramLinkName, "", "", link, Home.Desktop()));
    ASSERT_TRUE(CreateShellLink(other + "uninstall", UninstallLinkName, "", "", link, Home.Group()));
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(UninstallKey, false));
        reg.WriteString("UninstallString", other + "uninstall");
    }
    TUninstallation uninstallation(Home.Folder());
    EXPECT_FALSE(uninstallation.RegisteredHere());
    EXPECT_TRUE(uninstallation.Remove(true).empty());
    // The other installation's uninstall link stays in the group, while this installation's
    // entries there go.
    EXPECT_EQ(Entries(Home.Group()), QStringList({"Uninstall.desktop"}));
    EXPECT_TRUE(TSetupTestHome::Exists(MergedMenuFile())) << "the other installation's group keeps its submenu";
    EXPECT_TRUE(LinkStarts(Home.Desktop() + "Tarnovell.desktop", other + "tarnovell"));
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(UninstallKey, false));
    EXPECT_EQ(reg.ReadString("UninstallString"), other + "uninstall");
    // Remove(true) took the configuration file here, so only the data folders are left.
    EXPECT_EQ(Entries(Home.Folder()), QStringList({"Data", "Export", "Hist"}));
}

// A folder in place of the icon file cannot be unlinked. Remove must report exactly that path and
// still remove the other files.
TEST_F(UninstallTest, FileThatCannotGoIsReported)
{
    Install(langEnglish);
    // A folder where the program's icon should be cannot be unlinked.
    ::unlink((Home.Folder() + "tarnovell.png").c_str());
    QDir().mkpath(QString::fromStdString(Home.Folder() + "tarnovell.png"));
    TUninstallation uninstallation(Home.Folder());
    EXPECT_EQ(uninstallation.Remove(false), std::vector<std::string>{Home.Folder() + "tarnovell.png"});
    EXPECT_FALSE(TSetupTestHome::Exists(Home.Folder() + "tarnovell"));
    EXPECT_FALSE(TSetupTestHome::Exists(Home.Folder() + "uninstall"));
}

} // namespace
