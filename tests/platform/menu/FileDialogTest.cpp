/*
 * Exercises the open and save dialogs against a real temporary folder, including names with spaces
 * and accented UTF-8 letters. The fixture builds that folder and a ready OPENFILENAME; each dialog
 * test adjusts the structure, registers a handler that works the controls, and then opens the
 * dialog. The handler runs inside that call, and the path, offsets and error code are checked
 * after it. A last test checks the file pattern matcher without a dialog.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/HeadlessDesktop.h"
#include "platform/dlg/WinFileDialogs.h"
#include "platform/res/WinResourceLoad.h"
#include "platform/system/WinFiles.h"
#include "resources/ids.h"

namespace fs = std::filesystem;

namespace {

// root_ is the folder as the host writes it, for std::filesystem; folder_ is the same place in
// Windows form, for the dialogs. Mixing them up breaks the path comparisons.
class FileDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    desktop_ = std::make_unique<platform::HeadlessDesktop>();
    // mkdtemp writes the final name over the X's, so the pattern must be a writable array and not
    // a literal.
    char pattern[] = "/tmp/zel-filedlg-XXXXXX";
    root_ = mkdtemp(pattern);
    fs::create_directory(root_ + "/my notes");
    fs::create_directory(root_ + "/my notes/d\xC3\xA9j\xC3\xA0 vu");  // "déjà vu"
    std::ofstream(root_ + "/my notes/r\xC3\xA9sum\xC3\xA9 one.txt") << "x";
    std::ofstream(root_ + "/my notes/other.log") << "y";
    folder_ = platform::WinPath(root_ + "/my notes");
  }
  // Pending messages are handled while the desktop exists, and the files go last, when no dialog
  // can still be listing them.
  void TearDown() override {
    desktop_->Pump();
    desktop_.reset();
    fs::remove_all(root_);
  }
  // The structure points into the fixture's own file_ and folder_, so the answer lands in file_
  // and the structure must not outlive the fixture. The filter is a list of null-ended pairs
  // closed by an extra null, which the literal's own terminator supplies.
  OPENFILENAME Ofn() {
    OPENFILENAME o{};
    o.lStructSize = sizeof(o);
    o.lpstrFile = file_;
    o.nMaxFile = sizeof(file_);
    o.lpstrInitialDir = folder_.c_str();
    o.lpstrFilter = "Text files\0*.txt\0All files\0*.*\0";
    o.nFilterIndex = 1;
    return o;
  }
  // LB_GETTEXT takes no length, so a row must fit in 256 bytes. A bad index leaves the buffer
  // empty and gives an empty string.
  static std::string Item(HWND dialog, int list, int index) {
    char buf[256] = "";
    SendDlgItemMessage(dialog, list, 0x0189 /* LB_GETTEXT */, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buf));
    return buf;
  }
  static int Count(HWND dialog, int list) {
    return static_cast<int>(SendDlgItemMessage(dialog, list, 0x018B /* LB_GETCOUNT */, 0, 0));
  }
  static void Ok(HWND dialog) { SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }

  std::unique_ptr<platform::HeadlessDesktop> desktop_;
  std::string root_, folder_;
  char file_[512] = "";
};

// Without a title a dialog says what it does, and its current folder shows
// as this system writes it.
TEST_F(FileDialogs, TheCaptionSaysOpenOrSaveAndTheFolderShowsWithSlashes) {
  struct Case {
    bool save;
    const char* title;
    const char* caption;
  } cases[] = {{false, nullptr, "Open"}, {true, nullptr, "Save As"}, {true, "Keep the notes", "Keep the notes"}};
  for (const Case& c : cases) {
    OPENFILENAME o = Ofn();
    o.lpstrTitle = c.title;
    std::string caption, shown;
    desktop_->OnModal(0, [&](HWND dialog) {
      char text[64] = "";
      GetWindowText(dialog, text, sizeof text);
      caption = text;
      // Lets the folder line paint before its drawing is read back. The check is on the drawn
      // text, not on the control's text, which may be written differently.
      desktop_->Pump();
      for (const auto& e : desktop_->LastPaint(GetDlgItem(dialog, stc1)))
        if (e.primitive == "DrawText") shown = e.text;
      SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    if (c.save) GetSaveFileName(&o);
    else GetOpenFileName(&o);
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(shown.find('\\'), std::string::npos) << shown;
    EXPECT_EQ(shown.substr(shown.size() - std::string("/my notes").size()), "/my notes") << shown;
  }
}

TEST_F(FileDialogs, OpenListsTheFilterAndReturnsAUtf8NameWithSpaces) {
  OPENFILENAME o = Ofn();
  o.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
  std::string seen;
  desktop_->OnModal(0, [&](HWND dialog) {
    ASSERT_EQ(Count(dialog, lst1), 1);  // the .log file is filtered out
    seen = Item(dialog, lst1, 0);
    EXPECT_EQ(Item(dialog, lst2, 0), "..");
    EXPECT_EQ(Item(dialog, lst2, 1), "d\xC3\xA9j\xC3\xA0 vu");
    SetDlgItemText(dialog, edt1, seen.c_str());
    Ok(dialog);
  });
  ASSERT_TRUE(GetOpenFileName(&o));
  EXPECT_EQ(seen, "r\xC3\xA9sum\xC3\xA9 one.txt");
  std::string path = file_;
  EXPECT_EQ(path, folder_ + "\\r\xC3\xA9sum\xC3\xA9 one.txt");
  // Both offsets count bytes, not characters, so the accented letters weigh two each. The
  // extension offset points just past the dot.
  EXPECT_EQ(path.substr(o.nFileOffset), seen);
  EXPECT_EQ(path.substr(o.nFileExtension), "txt");
  EXPECT_TRUE(fs::exists(platform::HostPath(file_)));
}

TEST_F(FileDialogs, NamesWithALeadingDotShowOnlyWhenAsked) {
  fs::create_directory(root_ + "/my notes/.cache");
  std::ofstream(root_ + "/my notes/.hidden.txt") << "z";
  // Folder counts include the ".." row. The name patterns filter files but not folders, so ".*"
  // leaves one file while still showing all three folder rows.
  struct Case {
    DWORD flags;
    const char* typed;  // a pattern typed into the name field first, or null
    int files, folders;
  } cases[] = {
      {0, nullptr, 1, 2},                    // "..", "déjà vu"
      {OFN_FORCESHOWHIDDEN, nullptr, 2, 3},  // and ".hidden.txt", ".cache"
      {0, ".*", 1, 3},                       // a dot pattern shows them: ".hidden.txt" and the folders
  };
  for (const Case& k : cases) {
    OPENFILENAME o = Ofn();
    o.Flags = k.flags;
    // Starting from -1 makes the check fail if the handler never ran, which a zero could hide.
    int files = -1, folders = -1;
    desktop_->OnModal(0, [&](HWND dialog) {
      if (k.typed) {
        // OK on a pattern refills the lists and keeps the dialog open, so the counts below are
        // those of the new pattern.
        SetDlgItemText(dialog, edt1, k.typed);
        Ok(dialog);
      }
      files = Count(dialog, lst1);
      folders = Count(dialog, lst2);
      SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    EXPECT_FALSE(GetOpenFileName(&o));
    EXPECT_EQ(files, k.files) << k.flags;
    EXPECT_EQ(folders, k.folders) << k.flags;
  }
}

// A program chooser lists the files that may be run, and every folder.
TEST_F(FileDialogs, AProgramChooserListsOnlyRunnableFiles) {
  const std::string tool = root_ + "/my notes/tool";
  std::ofstream(tool) << "#!/bin/sh\n";
  // The owner's execute bit is what sets this file apart. The pattern "*" also matches the
  // fixture's two files, but those were written without that bit and must drop out.
  fs::permissions(tool, fs::perms::owner_all);
  OPENFILENAME o = Ofn();
  o.lpstrFilter = "Programs\0*\0";
  o.Flags = OFN_EXECUTABLESONLY;
  std::vector<std::string> files;
  int folders = -1;
  desktop_->OnModal(0, [&](HWND dialog) {
    for (int i = 0; i < Count(dialog, lst1); ++i) files.push_back(Item(dialog, lst1, i));
    folders = Count(dialog, lst2);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  });
  EXPECT_FALSE(GetOpenFileName(&o));
  EXPECT_EQ(files, std::vector<std::string>{"tool"});
  EXPECT_EQ(folders, 2);  // "..", "déjà vu"
}

TEST_F(FileDialogs, CancelAndATooSmallBufferAnswerFalse) {
  OPENFILENAME o = Ofn();
  desktop_->OnModal(0, [&](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
  EXPECT_FALSE(GetOpenFileName(&o));
  // Cancel and failure both answer FALSE; the extended error tells them apart, zero for a cancel
  // and a code for a real failure.
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  char small[8] = "";
  o.lpstrFile = small;
  o.nMaxFile = sizeof(small);
  desktop_->OnModal(0, [&](HWND dialog) {
    // The name alone has 19 letters, so it can't fit in 8 bytes even before the folder is put in
    // front. The buffer must come back empty rather than cut short.
    SetDlgItemText(dialog, edt1, "a long new name.txt");
    Ok(dialog);
  });
  EXPECT_FALSE(GetSaveFileName(&o));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
  EXPECT_STREQ(small, "");
}

TEST_F(FileDialogs, SaveEntersAFolderByNameAndAddsTheDefaultExtension) {
  OPENFILENAME o = Ofn();
  o.lpstrDefExt = "txt";
  o.Flags = OFN_OVERWRITEPROMPT;
  // The first OK names an existing folder, so the dialog moves into it and stays open. The second
  // names a file that has no extension, so ".txt" is added and the call returns.
  desktop_->OnModal(0, [&](HWND dialog) {
    SetDlgItemText(dialog, edt1, "d\xC3\xA9j\xC3\xA0 vu");
    Ok(dialog);
    char shown[512] = "";
    GetDlgItemText(dialog, stc1, shown, sizeof(shown));
    EXPECT_EQ(std::string(shown), folder_ + "\\d\xC3\xA9j\xC3\xA0 vu");
    SetDlgItemText(dialog, edt1, "new file");
    Ok(dialog);
  });
  ASSERT_TRUE(GetSaveFileName(&o));
  EXPECT_EQ(std::string(file_), folder_ + "\\d\xC3\xA9j\xC3\xA0 vu\\new file.txt");
}

// Hiding the name field does not empty it. A name has to be there for OK to accept, so a filler is
// set and the caller later drops it from the path.
UINT_PTR CALLBACK FolderHook(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) {
    for (int id : {stc2, stc3, edt1, lst1, cmb1}) ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
    SetDlgItemText(dialog, edt1, "Junk");
    return TRUE;
  }
  return 0;
}

TEST_F(FileDialogs, TheOldStyleTemplateServesAsAFolderChooser) {
  OPENFILENAME o = Ofn();
  o.Flags = OFN_ENABLETEMPLATE | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLEHOOK;
  o.lpTemplateName = MAKEINTRESOURCE(IDD_FILE_CREATE);
  o.lpfnHook = &FolderHook;
  bool hasCreate = false;
  desktop_->OnModal(IDD_FILE_CREATE, [&](HWND dialog) {
    hasCreate = GetDlgItem(dialog, 4) != nullptr;
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, edt1)));
    // Selecting a row by message sends the parent no notification, so the double-click is sent by
    // hand. Row 0 is "..", and row 1 is the subfolder.
    SendDlgItemMessage(dialog, lst2, 0x0186 /* LB_SETCURSEL */, 1, 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(lst2, 2 /* LBN_DBLCLK */), 0);
    Ok(dialog);
  });
  ASSERT_TRUE(GetSaveFileName(&o));
  EXPECT_TRUE(hasCreate);
  // The offset points at the "J" of the filler name. Stopping one byte earlier also drops the
  // backslash and leaves the bare folder.
  std::string chosen(file_, o.nFileOffset - 1);
  EXPECT_EQ(chosen, folder_ + "\\d\xC3\xA9j\xC3\xA0 vu");
}

// "*.*" has to match a name without a dot, as on Windows, and "?" stands for exactly one
// character, so "a?.c" takes "ab.c" but not "abc.c".
TEST(FilePatterns, MatchWithoutCaseAcrossAList) {
  struct Case {
    const char* name;
    const char* patterns;
    bool match;
  } cases[] = {{"a.TXT", "*.txt", true}, {"a.txt", "*.log;*.txt", true}, {"a.txt", "*.log", false},
               {"noext", "*.*", true},   {"ab.c", "a?.c", true},          {"abc.c", "a?.c", false}};
  for (const Case& c : cases) EXPECT_EQ(platform::MatchesFilePatterns(c.name, c.patterns), c.match) << c.name;
}

}  // namespace
