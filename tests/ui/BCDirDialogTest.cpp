// The folder chooser on template 1536: only the folders show, "Create Dir"
// makes a folder in the current one, and the chosen folder comes back
// without the dummy file name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/ctl/WinControls.h"
#include "platform/system/WinFiles.h"
#include "resources/ids.h"
#include "support/PrivateHome.h"
#include "ui/BCDirDialog.h"
#include "SmallDialogsFixture.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCreateDirButton = 4;

class DirDialog : public smalldialogstest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    m_folder = testsupport::PrivateHomePath() + "/Мои файлы";
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    m_winFolder = platform::WinPath(m_folder);
  }

  // A chooser opened in the folder (in the program's form).
  static void OpenIn(BCDirDialog& dialog, const std::string& folder) { dialog.m_ofn.lpstrInitialDir = folder.c_str(); }

  // Clicks "Create Dir" and types the name into the input dialog; a refused
  // name is told in a box, after which the input is cancelled. Answers the
  // box's text, empty when there was none.
  std::string CreateDir(HWND chooser, const std::string& typed, bool refused) {
    std::string box;
    if (refused)
      m_desktop->OnModal(0, [&](HWND b) {
        box = m_desktop->WindowTree();
        EndDialog(b, IDOK);
      });
    m_desktop->OnModal(IDD_INPUT, [&](HWND input) {
      char caption[32] = "";
      GetWindowText(input, caption, sizeof caption);
      EXPECT_STREQ(caption, "Create Dir");
      EXPECT_EQ(m_desktop->Control(input, IDC_INPUT_PROMPT).text, "Enter directory name");
      m_desktop->Type(typed);
      m_desktop->Key(VK_RETURN);
      if (refused) m_desktop->Key(VK_ESCAPE);
    });
    ClickControl(chooser, kCreateDirButton);
    return box;
  }

  std::string m_folder;
  std::string m_winFolder;
};

TEST_F(DirDialog, ShowsOnlyTheFoldersWithTheFirstSelected) {
  BCDirDialog dialog(FALSE);
  OpenIn(dialog, m_winFolder);
  m_desktop->OnModal(IDD_FILE_CREATE, [&](HWND d) {
    for (int id : {stc2, stc3, edt1, lst1, cmb1}) EXPECT_FALSE(m_desktop->Control(d, id).visible) << id;
    EXPECT_TRUE(m_desktop->Control(d, lst2).visible);
    EXPECT_EQ(m_desktop->Control(d, edt1).text, "Junk");
    EXPECT_EQ(m_desktop->Control(d, stc1).text, m_winFolder);
    m_desktop->Pump();
    EXPECT_EQ(SendDlgItemMessage(d, lst2, LB_GETCURSEL, 0, 0), 0) << "the first paint selects the first folder";
    EXPECT_EQ(m_desktop->Control(d, kCreateDirButton).text, "Create Dir");
    Snapshot(d, "dir-dialog");
    ClickControl(d, IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// The folders take the whole dialog, the current folder shows as this
// system writes it, shortened in its middle when it does not fit, and the
// caption says what the dialog is for.
TEST_F(DirDialog, TheFoldersFillTheDialogAndTheFolderShowsAsTheHostWritesIt) {
  const std::string deep = m_folder + "/a folder with a rather long name/and another one below it/Мои файлы";
  fs::create_directories(deep);
  BCDirDialog dialog(FALSE);
  const std::string winDeep = platform::WinPath(deep);
  OpenIn(dialog, winDeep);
  m_desktop->OnModal(IDD_FILE_CREATE, [&](HWND d) {
    char caption[64] = "";
    GetWindowText(d, caption, sizeof caption);
    EXPECT_STREQ(caption, "Choose Folder");
    m_desktop->Pump();
    RECT client{}, list{}, label{}, ok{};
    GetClientRect(d, &client);
    GetWindowRect(GetDlgItem(d, lst2), &list);
    GetWindowRect(GetDlgItem(d, stc1), &label);
    GetWindowRect(GetDlgItem(d, IDOK), &ok);
    MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&list), 2);
    MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&label), 2);
    MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&ok), 2);
    EXPECT_LT(list.left, client.right / 10) << "no empty left half";
    EXPECT_EQ(label.left, list.left);
    EXPECT_LT(list.right, ok.left);
    EXPECT_GT(list.bottom, client.bottom * 3 / 4);
    std::string shown;
    for (const auto& e : m_desktop->LastPaint(GetDlgItem(d, stc1)))
      if (e.primitive == "DrawText") shown = e.text;
    EXPECT_EQ(shown.find('\\'), std::string::npos) << shown;
    EXPECT_EQ(shown.rfind("/tmp", 0), 0u) << shown;
    EXPECT_NE(shown.find("..."), std::string::npos) << shown;
    const std::string last = "/Мои файлы";
    ASSERT_GE(shown.size(), last.size());
    EXPECT_EQ(shown.substr(shown.size() - last.size()), last) << "the folder's own name stays whole";
    Snapshot(d, "dir-dialog-deep");
    ClickControl(d, IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(DirDialog, CreateDirMakesAFolderWithSpacesInTheCurrentOne) {
  BCDirDialog dialog(FALSE);
  OpenIn(dialog, m_winFolder);
  m_desktop->OnModal(IDD_FILE_CREATE, [&](HWND d) {
    EXPECT_EQ(CreateDir(d, "  Новая папка №1", false), "");
    EXPECT_TRUE(fs::is_directory(m_folder + "/Новая папка №1")) << "leading blanks are not part of the name";
    EXPECT_TRUE(IsWindowVisible(d));
    ClickControl(d, IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(std::string(dialog.GetChosenFolder()), m_winFolder);
}

TEST_F(DirDialog, CreateDirRefusesANameThatIsNoFileName) {
  BCDirDialog dialog(FALSE);
  OpenIn(dialog, m_winFolder);
  m_desktop->OnModal(IDD_FILE_CREATE, [&](HWND d) {
    std::string box = CreateDir(d, "a/b", true);
    EXPECT_NE(box.find("A filename cannot contain any of the following characters: "), std::string::npos) << box;
    ClickControl(d, IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(fs::is_empty(m_folder)) << "nothing was made";
}

struct RootRow {
  const char* name;
  const char* folder;  // null: the test's folder
  const char* chosen;  // null: the test's folder
};

const RootRow kRootRows[] = {
    {"a folder", nullptr, nullptr},
    {"the host's root", "\\", "/"},
    {"a drive's root", "C:\\", "C:"},
};

TEST_F(DirDialog, TheChosenFolderLosesTheDummyName) {
  for (const RootRow& row : kRootRows) {
    SCOPED_TRACE(row.name);
    const std::string folder = row.folder ? row.folder : m_winFolder;
    BCDirDialog dialog(FALSE);
    OpenIn(dialog, folder);
    m_desktop->OnModal(IDD_FILE_CREATE, [&](HWND d) { ClickControl(d, IDOK); });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(std::string(dialog.GetChosenFolder()), row.chosen ? row.chosen : m_winFolder);
  }
}

}  // namespace
